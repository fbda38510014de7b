/*
 * Runs an HTTP server on libmicrohttpd in which event threads do the network work and a pool of
 * workers runs the slower routes. onRequest collects a request over several calls, then answers it
 * at once if quick_ accepts it, or else suspends the connection and queues its Exchange. A worker
 * fills in the response and resumes the connection, which makes the library call onRequest again
 * to send it. mutex_ guards the queue and the stopping flag, while open_ counts requests not yet
 * completed so that stop can wait for them.
 */
#include "tools/publish/server/http_front.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace dv::publish::server {

// Holds one request from the first onRequest call until onCompleted deletes it. The library
// carries the pointer between calls, and the queue only borrows it.
struct HttpFront::Exchange {
    MHD_Connection* connection = nullptr;
    HttpRequest request;
    std::optional<HttpResponse> response;
    bool tooLarge = false;
    bool dispatched = false;
};

namespace {

std::string lower(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
    // above 127 can be where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

MHD_Result collect(void* target, MHD_ValueKind, const char* key, const char* value) {
    auto& map = *static_cast<std::map<std::string, std::string>*>(target);
    // When a key is repeated, the last value wins. A key without a value is stored with an empty
    // one.
    if (key) map[key] = value ? value : "";
    return MHD_YES;
}

MHD_Result collectHeader(void* target, MHD_ValueKind, const char* key, const char* value) {
    auto& map = *static_cast<std::map<std::string, std::string>*>(target);
    // Header names are case-insensitive, so they are stored in lower case, the form that
    // HttpRequest::header expects.
    if (key) map[lower(key)] = value ? value : "";
    return MHD_YES;
}

std::string clientAddress(MHD_Connection* connection) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return "";
    char text[INET6_ADDRSTRLEN] = "";
    const sockaddr* a = info->client_addr;
    if (a->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    else if (a->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
    return text;
}

MHD_Result send(MHD_Connection* connection, const HttpResponse& r) {
    // A persistent body is sent without a copy, so its bytes must stay alive until the library has
    // finished with them. An ordinary body is copied, because the response may be a temporary that
    // ends with this call.
    MHD_Response* response =
        r.persistent ? MHD_create_response_from_buffer(r.persistent->size(), const_cast<char*>(r.persistent->data()),
                                                       MHD_RESPMEM_PERSISTENT)
                     : MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()),
                                                       MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    for (const auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
    // Gives up only this function's reference; a queued response is kept by the library until it
    // is sent.
    MHD_destroy_response(response);
    return queued;
}

HttpResponse plain(int status, std::string text) {
    HttpResponse r{status, std::move(text)};
    r.with("Content-Type", "text/plain; charset=utf-8");
    return r;
}

MHD_Result requestThunk(void* cls, MHD_Connection* connection, const char* url, const char* method,
                        const char*, const char* uploadData, std::size_t* uploadSize, void** state) {
    return static_cast<HttpFront*>(cls)->onRequest(connection, url, method, uploadData, uploadSize, state)
               ? MHD_YES
               : MHD_NO;
}

void completedThunk(void* cls, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    static_cast<HttpFront*>(cls)->onCompleted(state);
}

// A listening address for libmicrohttpd, IPv4 or IPv6.
struct ListenAddress {
    sockaddr_storage storage{};
    bool ipv6 = false;
};

ListenAddress listenAddress(const std::string& address, int port) {
    ListenAddress out;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
    // IPv4 is tried first, then IPv6, so ::1 falls to the second branch. Host names are not
    // resolved and end in the exception. The port is stored in network byte order.
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        out.ipv6 = true;
    } else {
        throw std::runtime_error("listen.address " + address + " is not an IPv4 or IPv6 address");
    }
    return out;
}

}  // namespace

std::string HttpRequest::header(const std::string& lowerName) const {
    const auto found = headers.find(lowerName);
    return found == headers.end() ? "" : found->second;
}

HttpResponse& HttpResponse::with(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

HttpFront::HttpFront(HttpOptions options, std::function<bool(const HttpRequest&)> quick, Route route)
    : options_(std::move(options)), quick_(std::move(quick)), route_(std::move(route)) {
    ListenAddress address = listenAddress(options_.address, options_.port);
    // Suspend and resume must be allowed here, or dispatch could not park a connection while a
    // worker prepares its answer.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                     MHD_USE_TURBO | MHD_USE_ERROR_LOG;
    if (address.ipv6) flags |= MHD_USE_IPv6;
    const bool tls = !options_.tlsCertificate.empty();
    if (tls) {
        if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES)
            throw std::runtime_error("this libmicrohttpd has no TLS; run behind a TLS proxy instead");
        flags |= MHD_USE_TLS;
    }
    // The workers start before the daemon, so they are ready when the first request arrives.
    for (int i = 0; i < options_.workers; ++i) workers_.emplace_back([this] { work(); });
    std::vector<MHD_OptionItem> items = {
        {MHD_OPTION_SOCK_ADDR, 0, &address.storage},
        {MHD_OPTION_THREAD_POOL_SIZE, options_.eventThreads, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, options_.idleTimeoutSeconds, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(options_.maxConnections), nullptr},
        {MHD_OPTION_LISTEN_BACKLOG_SIZE, 4096, nullptr},
    };
    if (tls) {
        items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(options_.tlsCertificate.c_str())});
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(options_.tlsPrivateKey.c_str())});
    }
    // The library reads the array up to this entry, so it must stay last, after the optional TLS
    // items.
    items.push_back({MHD_OPTION_END, 0, nullptr});
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &requestThunk, this,
                               MHD_OPTION_NOTIFY_COMPLETED, &completedThunk, this,
                               MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
    if (!daemon_) {
        // The destructor does not run when a constructor throws, and destroying a thread that was
        // not joined ends the process. The workers are therefore stopped here first.
        stop(0);
        throw std::runtime_error("cannot listen on " + options_.address + " port " + std::to_string(options_.port));
    }
    // Asks for the port actually bound, which differs from the configured one when that is 0 and
    // the system picks a free port.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : options_.port;
}

HttpFront::~HttpFront() { stop(0); }

// The order matters: first refuse new connections, then give open requests up to graceMs to
// finish, then let the workers empty the queue and join them, and only then stop the daemon. Every
// suspended connection has to be resumed before the daemon stops, and the workers do that. A later
// call, such as the destructor's, finds no daemon and no workers left.
void HttpFront::stop(int graceMs) {
    if (daemon_) {
        MHD_quiesce_daemon(daemon_);  // no new connections; those open go on
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait_until(lock, until, [this] { return queue_.empty() && open_ == 0; });
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    if (daemon_) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

int HttpFront::onRequest(MHD_Connection* connection, const char* url, const char* method,
                         const char* uploadData, std::size_t* uploadSize, void** state) {
    auto* exchange = static_cast<Exchange*>(*state);
    // The library's first call for a request brings only the line and headers. The Exchange made
    // here marks later calls as continuations.
    if (!exchange) {
        exchange = new Exchange;
        ++open_;
        *state = exchange;
        exchange->connection = connection;
        HttpRequest& r = exchange->request;
        r.method = method;
        r.path = url;
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &collect, &r.query);
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectHeader, &r.headers);
        MHD_get_connection_values(connection, MHD_COOKIE_KIND, &collect, &r.cookies);
        r.clientAddress = clientAddress(connection);
        const std::string length = r.header("content-length");
        // The length check keeps stoull from overflowing, and the leading 0 keeps it from throwing
        // on text: "abc" is read as 0. A wrong or absent length is still caught by the count of
        // received bytes below.
        if (!length.empty() && (length.size() > 12 || std::stoull("0" + length) > options_.maxBodyBytes))
            exchange->tooLarge = true;
        return 1;
    }
    if (*uploadSize != 0) {
        // An oversized body is still read to its end but thrown away, and the 413 follows once the
        // upload is over. A body of exactly maxBodyBytes is accepted.
        if (!exchange->tooLarge) {
            if (exchange->request.body.size() + *uploadSize > options_.maxBodyBytes) {
                exchange->tooLarge = true;
                exchange->request.body.clear();
            } else {
                exchange->request.body.append(uploadData, *uploadSize);
            }
        }
        *uploadSize = 0;
        return 1;
    }
    // This is the call after a worker resumed the connection. It must come before the dispatch
    // below, or the finished request would be queued again.
    if (exchange->response) return send(connection, *exchange->response) == MHD_YES;
    if (exchange->tooLarge) return send(connection, plain(413, "request body too large\n")) == MHD_YES;
    // Such requests run their route on the event thread, where a slow one would hold up the other
    // connections that thread serves.
    if (quick_(exchange->request)) {
        try {
            return send(connection, route_(exchange->request)) == MHD_YES;
        } catch (const std::exception&) {
            return send(connection, plain(500, "internal error\n")) == MHD_YES;
        }
    }
    if (!dispatch(exchange)) return send(connection, plain(503, "busy\n")) == MHD_YES;
    return 1;
}

bool HttpFront::dispatch(Exchange* exchange) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || queue_.size() >= options_.maxQueued) return false;
    // Suspending comes before queueing, and both happen under the lock, so no worker can resume
    // the connection before it is suspended.
    MHD_suspend_connection(exchange->connection);
    exchange->dispatched = true;
    queue_.push_back(exchange);
    wake_.notify_one();
    return true;
}

void HttpFront::work() {
    while (true) {
        Exchange* exchange = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Checks the queue, not the flag, so requests already queued are still answered after
            // stopping_ is set.
            if (queue_.empty()) return;
            exchange = queue_.front();
            queue_.pop_front();
        }
        try {
            exchange->response = route_(exchange->request);
        } catch (const std::exception&) {
            exchange->response = plain(500, "internal error\n");
        }
        // The response must be complete before this call. Afterwards an event thread may send it
        // and delete the exchange at any time, so the worker must not touch it again.
        MHD_resume_connection(exchange->connection);
    }
}

void HttpFront::onCompleted(void** state) {
    delete static_cast<Exchange*>(*state);
    *state = nullptr;
    if (--open_ == 0) {
        // Taking the lock before notifying closes a gap: without it, the signal could fall between
        // stop's check of open_ and its sleep, and stop would then wait out the whole grace
        // period.
        const std::lock_guard<std::mutex> lock(mutex_);
        idle_.notify_all();
    }
}

}  // namespace dv::publish::server
