/*
 * Serves HTTP to programs under test from threads inside the test process. One thread accepts
 * connections and gives each its own worker, which reads a single request, records it, asks the
 * handler for a reply, sends it and closes. The record is shared under a mutex, while a stop flag
 * set by the destructor ends the accept loop and cuts reply delays short.
 */
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace dv::test {

namespace {

// Bounds how long the accept loop or a delayed reply goes without looking at the stop flag.
constexpr int kPollMs = 20;
constexpr int kReadTimeoutMs = 5000;

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    const auto e = s.find_last_not_of(" \t\r");
    // For "  12 " b is 2 and e is 3, which gives "12"; a blank value gives "".
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Reads more bytes into buffer; false on close, error or time-out.
bool readSome(int fd, std::string& buffer) {
    pollfd p{fd, POLLIN, 0};
    // The time-out applies to each wait for bytes, not to the request as a whole.
    if (::poll(&p, 1, kReadTimeoutMs) <= 0) return false;
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
}

// Fills `req` from the connection; false when the peer closes or stalls before the request is
// complete, or when the request line lacks its two spaces.
bool parseRequest(int fd, LoopbackHttpServer::Request& req) {
    std::string data;
    std::size_t headerEnd;
    // Searches the whole buffer after each read, so an end mark split between two reads is still
    // found.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
        if (!readSome(fd, data)) return false;
    std::vector<std::string> lines;
    // For "GET /a HTTP/1.1", "Host: x" and the blank line, headerEnd is 24: the lines start at 0
    // and 17, and the next start, 26, ends the loop. At least one line is always stored, so
    // front() below is valid.
    for (std::size_t start = 0; start <= headerEnd;) {
        const std::size_t end = std::min(data.find("\r\n", start), headerEnd);
        lines.push_back(data.substr(start, end - start));
        start = end + 2;
    }
    const std::string& requestLine = lines.front();
    const auto sp1 = requestLine.find(' ');
    // Without a first space, sp1 + 1 wraps to 0 and this search finds nothing either; the check
    // below catches both cases.
    const auto sp2 = requestLine.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
    req.method = requestLine.substr(0, sp1);
    req.path = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Names are stored in lower case because HTTP ignores their case. A repeated header keeps
        // its last value, and a line without a colon is skipped.
        const auto colon = lines[i].find(':');
        if (colon != std::string::npos)
            req.headers[lower(lines[i].substr(0, colon))] = trim(lines[i].substr(colon + 1));
    }
    std::size_t length = 0;
    if (const auto it = req.headers.find("content-length"); it != req.headers.end())
        length = std::stoul(it->second);
    // Part of the body may have arrived in the same read as the headers.
    req.body = data.substr(headerEnd + 4);
    while (req.body.size() < length)
        if (!readSome(fd, req.body)) return false;
    // Drops bytes beyond the stated length; without a Content-Length the body ends up empty.
    req.body.resize(length);
    return true;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

void sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may take just part of the data, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that
        // would end the test process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back, so servers running
    // side by side don't clash.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // A constructor that throws gets no destructor call, so the socket is closed here on failure.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("cannot listen on the loopback interface");
    }
    port_ = ntohs(addr.sin_port);
    // Started last, once the socket is listening and the port is known.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop_ = true;
    // The accept thread goes first because it alone adds workers; after that the list no longer
    // changes and can be walked without a lock.
    acceptor_.join();
    for (std::thread& w : workers_) w.join();
    ::close(listenFd_);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Returns a copy made under the lock, since workers may still be adding requests.
std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::acceptLoop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // Polls instead of blocking in accept, so a stop is noticed within about 20 ms.
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackHttpServer::sleepUnlessStopped(int ms) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A delay of 0 skips the loop; 5 ms sleeps in 5 ms steps, 1000 ms in steps of 20.
    while (!stop_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, kPollMs)));
}

// A request that can't be read is neither recorded nor answered; the connection is just closed.
void LoopbackHttpServer::serve(int fd) {
    Request req;
    if (parseRequest(fd, req)) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the reply is made, so a client that has its answer finds its request
            // in requests().
            requests_.push_back(req);
        }
        // Called without the lock, so a slow handler doesn't hold up other connections. Handlers
        // can therefore run at the same time and must guard what they change.
        const Reply reply = handler_(req);
        sleepUnlessStopped(reply.delayMs);
        if (!stop_) {
            sendAll(fd, "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                            "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                            "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" +
                            reply.body);
        }
    }
    ::close(fd);
}

}  // namespace dv::test
