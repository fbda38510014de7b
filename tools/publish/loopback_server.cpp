#include "loopback_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace dv::publish {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

LoopbackServer::Request toRequest(const httplib::Request& r) {
    LoopbackServer::Request req{r.method, r.path, r.body, {}};
    // HTTP header names ignore case, so lower-case keys let handlers look them up directly. When a
    // name is repeated, the last value stays.
    for (const auto& [name, value] : r.headers) req.headers[lower(name)] = value;
    return req;
}

// Junk for the bodies made as they go out: printable, so a log that shows some of
// it stays readable.
void fillJunk(char* out, std::size_t size, std::uint64_t offset) {
    // The offset carries the alphabet on across pieces: a second 16384-byte piece starts at 'e',
    // just where the first left off.
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>('a' + (offset + i) % 26);
}

// The answer may be read by the page that asked only when its origin is allowed.
bool allowCors(const LoopbackServer::OriginCheck& allow, const httplib::Request& r,
               httplib::Response& res) {
    if (!allow || !r.has_header("Origin")) return false;
    const std::string origin = r.get_header_value("Origin");
    if (!allow(origin)) return false;
    res.set_header("Access-Control-Allow-Origin", origin);
    // Tells caches that the answer depends on the asking origin, so a copy made for one is not
    // reused for another.
    res.set_header("Vary", "Origin");
    return true;
}

}  // namespace

bool loopbackOrigin(std::string_view origin) {
    for (const std::string_view host : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        if (!origin.starts_with(host)) continue;
        const std::string_view rest = origin.substr(host.size());
        if (rest.empty()) return true;
        if (rest[0] != ':' || rest.size() == 1 || rest.size() > 6) return false;
        return std::all_of(rest.begin() + 1, rest.end(),
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    }
    return false;
}

LoopbackServer::LoopbackServer(Handler handler, int port, OriginCheck allowOrigin)
    : handler_(std::move(handler)), server_(std::make_unique<httplib::Server>()) {
    const auto route = [this, allowOrigin](const httplib::Request& r, httplib::Response& res) {
        allowCors(allowOrigin, r, res);
        respond(answer(toRequest(r)), &res);
    };
    server_->Get(".*", route);
    server_->Post(".*", route);
    // A browser asks first before a request it may not send unasked.
    server_->Options(".*", [allowOrigin](const httplib::Request& r, httplib::Response& res) {
        if (!allowCors(allowOrigin, r, res)) {
            res.status = 403;
            return;
        }
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST");
        res.set_header("Access-Control-Allow-Headers", "Content-Type, Accept-Language");
        res.set_header("Access-Control-Max-Age", "600");
    });
    server_->set_keep_alive_max_count(1);
    // SO_REUSEADDR alone: httplib's default also sets SO_REUSEPORT, which lets a second
    // server bind the same busy port and take half of the first one's requests.
    server_->set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                      : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) throw std::runtime_error("cannot listen on 127.0.0.1");
    listener_ = std::thread([this] {
        server_->listen_after_bind();
        listenerEnded_ = true;
    });
}

LoopbackServer::~LoopbackServer() {
    // Raised first so that delayed and streaming replies finish early; otherwise the join below
    // would have to wait for them.
    stop();
    // httplib forgets a stop that comes before its accept loop runs, and asserts on a
    // second one, so the socket is closed exactly once, after the loop has started
    // (or the listener has given up on its own).
    while (!server_->is_running() && !listenerEnded_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
    listener_.join();
}

LoopbackServer::Reply LoopbackServer::answer(const Request& request) {
    {
        // Held for the recording only. The handler may take long or call requests(), and pause()
        // locks the same mutex, so keeping it would deadlock. Handlers can therefore run at the
        // same time on several threads.
        const std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }
    Reply reply = handler_(request);
    pause(reply.delayMs);
    return reply;
}

// Sends the body in full, or as the fault says. A cut body keeps the whole body's
// declared length, so the client sees a connection closed with data outstanding.
void LoopbackServer::respond(Reply reply, void* response) {
    httplib::Response& res = *static_cast<httplib::Response*>(response);
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    const char* type = "application/octet-stream";
    // Shared because httplib calls the content providers after respond() has returned; each lambda
    // keeps the body alive.
    auto body = std::make_shared<std::string>(std::move(reply.body));
    switch (reply.fault) {
        case Fault::None: res.set_content(std::move(*body), type); return;
        case Fault::Drop:
        case Fault::Truncated: {
            // Half is rounded down: 11 bytes send 5, and a one-byte body sends none, just like
            // Drop.
            const std::size_t sent = reply.fault == Fault::Drop ? 0 : body->size() / 2;
            res.set_content_provider(
                body->size(), type, [body, sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset < sent) sink.write(body->data() + offset, sent - offset);
                    return false;  // abort: httplib closes the connection
                });
            return;
        }
        case Fault::Endless:
            res.set_chunked_content_provider(type, [this](std::size_t offset, httplib::DataSink& sink) {
                char chunk[16 * 1024];
                fillJunk(chunk, sizeof chunk, offset);
                // Ends when the server stops or when a write fails because the client has gone.
                return !stopping() && sink.write(chunk, sizeof chunk);
            });
            return;
        case Fault::Huge:
            res.set_content_provider(
                reply.hugeBytes, type, [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    char chunk[16 * 1024];
                    // length is what remains of the declared size, so the last piece fits exactly.
                    // Memory use stays at one chunk however large hugeBytes is.
                    const std::size_t n = std::min(length, sizeof chunk);
                    fillJunk(chunk, n, offset);
                    return !stopping() && sink.write(chunk, n);
                });
            return;
        case Fault::Slow:
            res.set_content_provider(
                body->size(), type,
                [this, body, piece = std::max<std::size_t>(reply.slowBytes, 1),
                 pauseMs = reply.slowPauseMs](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    // No pause before the first piece. With the defaults a 40-byte body goes out
                    // as 16, 16 and 8 bytes with two pauses, about 100 ms in all.
                    if (offset > 0 && !pause(pauseMs)) return false;
                    return sink.write(body->data() + offset, std::min(length, piece));
                });
            return;
    }
}

bool LoopbackServer::pause(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The mutex is released while waiting. The predicate ignores spurious wake-ups and returns at
    // once if the server has already stopped.
    if (ms > 0) stopped_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
    return !stopping_;
}

bool LoopbackServer::stopping() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
}

std::string LoopbackServer::url(const std::string& path) const {
    // The path is appended as it is, so it needs its leading slash.
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller can read it while server threads go on recording.
    return requests_;
}

void LoopbackServer::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A stop() that came earlier is not missed: the flag is tested before sleeping.
    stopped_.wait(lock, [this] { return stopping_; });
}

void LoopbackServer::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that a waiter cannot test the flag, miss the notification and
        // then sleep. Calling stop() again does no harm, which the destructor relies on after an
        // explicit stop.
        stopping_ = true;
    }
    stopped_.notify_all();
}

}  // namespace dv::publish
