/*
 * Runs an HTTP server on libmicrohttpd, whose event threads gather each request into an Exchange
 * and then ask lane_ where to answer it. Pool requests are suspended and queued; a worker stores
 * the response and resumes the connection, which makes libmicrohttpd call onRequest again to send
 * it. mutex_ guards the queues, held_ and stopping_, while the ticker thread releases delayed
 * answers and sweeps deadlines through watch_. Shutdown depends on order: drain, end the pools and
 * the ticker, resume what is still held, and stop the daemon last.
 */
#include "tools/publish/server/http_front.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace dv::publish::server {

// One request's state, created by the first onRequest call and deleted in onCompleted. Once queued
// it belongs to the pool, then perhaps to held_, until its connection is resumed.
struct HttpFront::Exchange {
    MHD_Connection* connection = nullptr;
    HttpRequest request;
    // Empty until a worker has answered; a value tells onRequest that it is being called after a
    // resume.
    std::optional<HttpResponse> response;
    bool tooLarge = false;
};

namespace {

// Only forward-secret key exchanges, only AEAD ciphers, TLS 1.2 and 1.3, and the
// server's order over the client's.
constexpr const char* kTlsPriorities =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-CIPHER-ALL:+AES-256-GCM:+CHACHA20-POLY1305:+AES-128-GCM:"
    "-MAC-ALL:+AEAD:-KX-ALL:+ECDHE-ECDSA:+ECDHE-RSA:%SERVER_PRECEDENCE";
// Descriptors kept for the database, the log, epoll and the listening socket.
constexpr long long kReservedDescriptors = 256;
// The longest the ticker sleeps between sweeps, and the longest round of waiting in stop.
constexpr int kTickMs = 100;

// A steady clock, so setting the system time neither cuts short nor stretches a deadline or a held
// answer.
long long steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can
    // be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A key without a value, as in "?a", arrives with a null value and is stored as "". For a repeated
// key the last one wins: "?a=1&a=2" leaves "2".
MHD_Result collect(void* target, MHD_ValueKind, const char* key, const char* value) {
    auto& map = *static_cast<std::map<std::string, std::string>*>(target);
    if (key) map[key] = value ? value : "";
    return MHD_YES;
}

// Header names are case-insensitive, so they are stored in lower case for HttpRequest::header to
// find: "Content-Length" becomes "content-length".
MHD_Result collectHeader(void* target, MHD_ValueKind, const char* key, const char* value) {
    auto& map = *static_cast<std::map<std::string, std::string>*>(target);
    if (key) map[lower(key)] = value ? value : "";
    return MHD_YES;
}

// Gives "" when the address is unknown or is neither IPv4 nor IPv6.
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

// Fetches the entry that connectionThunk stored for this socket; null if none was stored.
ConnectionWatch::Entry* watched(MHD_Connection* connection) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<ConnectionWatch::Entry*>(info->socket_context) : nullptr;
}

HttpResponse plain(int status, std::string text) {
    HttpResponse r{status, std::move(text)};
    r.with("Content-Type", "text/plain; charset=utf-8");
    return r;
}

// libmicrohttpd calls back with plain C functions; cls carries the HttpFront. MHD_NO makes it
// close the connection.
MHD_Result requestThunk(void* cls, MHD_Connection* connection, const char* url, const char* method,
                        const char*, const char* uploadData, std::size_t* uploadSize, void** state) {
    return static_cast<HttpFront*>(cls)->onRequest(connection, url, method, uploadData, uploadSize, state)
               ? MHD_YES
               : MHD_NO;
}

void completedThunk(void* cls, MHD_Connection* connection, void** state, MHD_RequestTerminationCode) {
    static_cast<HttpFront*>(cls)->onCompleted(connection, state);
}

// The watch entry belongs to the socket, not to a request: it is opened once and serves the
// requests that follow on a kept-alive connection until the close.
void connectionThunk(void* cls, MHD_Connection* connection, void** socketContext,
                     MHD_ConnectionNotificationCode code) {
    ConnectionWatch& watch = static_cast<HttpFront*>(cls)->watch();
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        *socketContext = info ? watch.opened(info->connect_fd, steadyMs()) : nullptr;
    } else {
        watch.closed(static_cast<ConnectionWatch::Entry*>(*socketContext));
        *socketContext = nullptr;
    }
}

// Called before the headers are read, so the time they take counts towards the deadline. The
// returned null becomes the request's initial state, by which onRequest knows its first call.
void* requestLineThunk(void* cls, const char*, MHD_Connection* connection) {
    static_cast<HttpFront*>(cls)->watch().requestLineRead(watched(connection), steadyMs());
    return nullptr;
}

void loggerThunk(void* cls, const char* format, va_list args) {
    char line[512];
    // A message longer than the buffer is cut to 511 characters.
    std::vsnprintf(line, sizeof line, format, args);
    const auto trimmed = [](std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    };
    // The format names the kind, its blanks marked: the same complaint about any
    // client is one kind.
    std::string kind = "http: ";
    // Turns a format into its kind: "port %u: %s\n" gives "http: port …: …", whatever the values
    // were.
    for (const char* c = format; *c; ++c) {
        if (*c != '%') {
            kind += *c;
            continue;
        }
        while (c[1] && !std::isalpha(static_cast<unsigned char>(c[1]))) ++c;
        // Moves onto the conversion letter. If the format ends after the '%', staying put lets the
        // loop's own step land on the terminator and not past it.
        if (c[1]) ++c;
        kind += "\u2026";
    }
    kind = trimmed(kind);
    if (kind.ends_with('.')) kind.pop_back();
    static_cast<const HttpFront*>(cls)->log(kind, "http: " + trimmed(line));
}

// The connections the descriptor limit leaves room for, raising the soft limit to
// the hard one first.
std::size_t connectionsAllowed() {
    rlimit limit{};
    // Zero means that the limit is unknown; the constructor then leaves maxConnections as
    // configured.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY) return static_cast<std::size_t>(-1);
    // Signed, so a small limit can't wrap round: 1024 leaves 768, while 200 gives -56 and ends up
    // as the minimum of 16.
    const long long room = static_cast<long long>(limit.rlim_cur) - kReservedDescriptors;
    return static_cast<std::size_t>(std::max<long long>(16, room));
}

// A listening address for libmicrohttpd, IPv4 or IPv6.
struct ListenAddress {
    // Large enough for either family, and zeroed so that fields not set below, such as the IPv6
    // scope, stay 0.
    sockaddr_storage storage{};
    bool ipv6 = false;
};

// Takes numeric addresses only, IPv4 tried first; a host name such as "localhost" matches neither
// form and throws.
ListenAddress listenAddress(const std::string& address, int port) {
    ListenAddress out;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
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

// An absent header and an empty one both give "".
std::string HttpRequest::header(const std::string& lowerName) const {
    const auto found = headers.find(lowerName);
    return found == headers.end() ? "" : found->second;
}

// Appends without replacing, so a name may be repeated, as several Set-Cookie headers need.
HttpResponse& HttpResponse::with(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

// watch_ is built from options_, so options_ must stay declared before it. The pools and the
// ticker start before the daemon, so the first request already finds its workers.
HttpFront::HttpFront(HttpOptions options, std::function<Lane(const HttpRequest&)> lane, Route route)
    : options_(std::move(options)),
      lane_(std::move(lane)),
      route_(std::move(route)),
      watch_(options_.idleTimeoutSeconds * 1000LL, options_.requestDeadlineSeconds * 1000LL) {
    ListenAddress address = listenAddress(options_.address, options_.port);
    // dispatch depends on MHD_ALLOW_SUSPEND_RESUME: without it a connection can't be parked while
    // a worker answers.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                     MHD_USE_TURBO | MHD_USE_ERROR_LOG;
    if (address.ipv6) flags |= MHD_USE_IPv6;
    const bool tls = !options_.tlsCertificate.empty();
    if (tls) {
        if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES)
            throw std::runtime_error("this libmicrohttpd has no TLS; run behind a TLS proxy instead");
        flags |= MHD_USE_TLS;
    }
    // With 4000 configured and a descriptor limit of 1024, the server goes on with 768 connections
    // and logs it.
    if (const std::size_t room = connectionsAllowed(); room && options_.maxConnections > room) {
        log("connections lowered", "limits.max_idle_connections lowered to " + std::to_string(room) +
                                       ": the process may not open more descriptors");
        options_.maxConnections = room;
    }
    // The caps count waiting requests, not those being answered: 32 workers and a cap of 4096
    // allow 4128 in the pool at once.
    workers_.most = options_.maxQueued;
    slow_.most = options_.maxSlowQueued;
    for (int i = 0; i < options_.workers; ++i) workers_.threads.emplace_back([this] { work(workers_); });
    for (int i = 0; i < options_.slowWorkers; ++i) slow_.threads.emplace_back([this] { work(slow_); });
    ticker_ = std::thread([this] { tick(); });
    std::vector<MHD_OptionItem> items = {
        {MHD_OPTION_SOCK_ADDR, 0, &address.storage},
        {MHD_OPTION_THREAD_POOL_SIZE, options_.eventThreads, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, options_.idleTimeoutSeconds, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(options_.maxConnections), nullptr},
        {MHD_OPTION_LISTEN_BACKLOG_SIZE, 4096, nullptr},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&connectionThunk), this},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&requestLineThunk), this},
    };
    if (options_.connectionsPerAddress > 0)
        items.push_back({MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<intptr_t>(options_.connectionsPerAddress),
                         nullptr});
    if (tls) {
        items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(options_.tlsCertificate.c_str())});
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(options_.tlsPrivateKey.c_str())});
        items.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(kTlsPriorities)});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});
    // The logger goes first, or libmicrohttpd writes what comes before it to stderr.
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &requestThunk, this,
                               MHD_OPTION_EXTERNAL_LOGGER, &loggerThunk, this,
                               MHD_OPTION_NOTIFY_COMPLETED, &completedThunk, this,
                               MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
    if (!daemon_) {
        // The destructor doesn't run when a constructor throws, and destroying a std::thread that
        // is still joinable ends the process, so the threads are joined here.
        stop(0);
        throw std::runtime_error("cannot listen on " + options_.address + " port " + std::to_string(options_.port));
    }
    // With port 0 the system picks a free port; this reads back which one.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : options_.port;
}

HttpFront::~HttpFront() { stop(0); }

void HttpFront::log(const std::string& kind, const std::string& line) const {
    if (options_.log) options_.log(kind, line);
}

// May be called again, as the destructor does: with daemon_ null and the thread lists empty,
// nothing is left to do.
void HttpFront::stop(int graceMs) {
    if (daemon_) {
        // Set before waiting, so that new requests on open connections get 503 and answers carry
        // "Connection: close".
        draining_ = true;
        MHD_quiesce_daemon(daemon_);  // no new connections; those open go on
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
        std::unique_lock<std::mutex> lock(mutex_);
        // Connections that finish their answer come back idle: each round closes them.
        const auto drained = [this] { return workers_.queue.empty() && slow_.queue.empty() && open_ == 0; };
        const auto round = [until] {
            return std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(kTickMs));
        };
        // Waits in rounds of at most kTickMs: a grace of 250 ms gives rounds ending near 100, 200
        // and 250. The lock is let go while idle connections are closed, so workers can carry on.
        while (!idle_.wait_until(lock, round(), drained) && std::chrono::steady_clock::now() < until) {
            lock.unlock();
            watch_.closeIdle();
            lock.lock();
        }
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under mutex_, so a thread that has just checked it and is about to wait can't miss
        // the wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    tickWake_.notify_all();
    for (Pool* pool : {&workers_, &slow_}) {
        // Workers empty their queues before they end, so this can take longer than graceMs if
        // handlers are slow.
        for (std::thread& t : pool->threads) t.join();
        pool->threads.clear();
    }
    if (ticker_.joinable()) ticker_.join();
    // No lock needed: the threads that touch held_ have been joined. libmicrohttpd wants suspended
    // connections resumed before the daemon is stopped.
    for (const auto& [when, exchange] : held_) MHD_resume_connection(exchange->connection);
    held_.clear();
    // Comes after the joins because workers and the ticker still resume connections that the
    // daemon owns.
    if (daemon_) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

// Returns 0 when nothing could be queued, which closes the connection. Persistent bytes are read
// after this returns, so they must stay alive and unchanged; an ordinary body is copied, since
// callers often pass a temporary.
int HttpFront::send(MHD_Connection* connection, const HttpResponse& r) const {
    MHD_Response* response =
        r.persistent ? MHD_create_response_from_buffer(r.persistent->size(), const_cast<char*>(r.persistent->data()),
                                                       MHD_RESPMEM_PERSISTENT)
                     : MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()),
                                                       MHD_RESPMEM_MUST_COPY);
    if (!response) return 0;
    for (const auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    // A stopping server answers what is under way and takes no further request.
    if (draining_) MHD_add_response_header(response, "Connection", "close");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
    // Drops this function's own reference; a queued response keeps another until it has been sent.
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

// Called several times for one request: first with the headers, then with each piece of the body,
// then with *uploadSize at 0, and once more after a resume if a pool answered.
int HttpFront::onRequest(MHD_Connection* connection, const char* url, const char* method,
                         const char* uploadData, std::size_t* uploadSize, void** state) {
    auto* exchange = static_cast<Exchange*>(*state);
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
        if (draining_) return send(connection, plain(503, "stopping\n").with("Retry-After", "5"));
        // Refused from its headers alone: answered before any of the body is read and
        // instead of "100 Continue"; the connection closes rather than read the rest.
        const std::string length = r.header("content-length");
        // At most 12 digits fit easily in 64 bits, so std::stoull can't overflow. The leading "0"
        // keeps it from throwing on text: "abc" is read as 0, and the body is still counted as it
        // arrives.
        if (!length.empty() && (length.size() > 12 || std::stoull("0" + length) > options_.maxBodyBytes)) {
            exchange->tooLarge = true;
            return send(connection, plain(413, "request body too large\n").with("Connection", "close"));
        }
        return 1;
    }
    if (*uploadSize != 0) {
        if (!exchange->tooLarge) {
            // Catches bodies without a declared length, such as chunked ones. With a cap of 8192,
            // 8000 bytes held and 200 more are too many, while exactly 8192 pass.
            if (exchange->request.body.size() + *uploadSize > options_.maxBodyBytes) {
                exchange->tooLarge = true;
                exchange->request.body.clear();
            } else {
                exchange->request.body.append(uploadData, *uploadSize);
            }
        }
        *uploadSize = 0;
        // *uploadSize at 0 marks the piece as consumed, even when it was dropped; otherwise
        // libmicrohttpd would offer it again.
        return 1;
    }
    // Must come before the lane is chosen, or a resumed request would be routed a second time.
    if (exchange->response) return send(connection, *exchange->response);
    watch_.requestRead(watched(connection));
    if (exchange->tooLarge)
        return send(connection, plain(413, "request body too large\n").with("Connection", "close"));
    const Lane lane = lane_(exchange->request);
    // Runs on the event thread, so a slow route here holds up the other connections of that
    // thread. delayMs has no effect in this lane, as only finish looks at it.
    if (lane == Lane::Event) {
        try {
            return send(connection, route_(exchange->request));
        } catch (const std::exception&) {
            return send(connection, plain(500, "internal error\n"));
        }
    }
    // Once dispatch succeeds a worker may already be using the exchange, so it isn't touched again
    // here. Returning 1 without a response is allowed because the connection is suspended.
    if (!dispatch(exchange, lane == Lane::Slow ? slow_ : workers_))
        return send(connection, plain(503, "busy\n").with("Retry-After", "1"));
    return 1;
}

bool HttpFront::dispatch(Exchange* exchange, Pool& pool) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || pool.queue.size() >= pool.most) return false;
    // Suspending and queueing happen under one lock, so no worker can resume the connection before
    // it is suspended.
    MHD_suspend_connection(exchange->connection);
    pool.queue.push_back(exchange);
    // Both pools wait on wake_, so waking a single thread might pick one from the other pool and
    // leave this request waiting.
    wake_.notify_all();
    return true;
}

void HttpFront::work(Pool& pool) {
    while (true) {
        Exchange* exchange = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !pool.queue.empty(); });
            // Stopping alone doesn't end a worker: it leaves once its queue is empty too, so
            // requests already accepted get their answers.
            if (pool.queue.empty()) return;
            exchange = pool.queue.front();
            pool.queue.pop_front();
        }
        try {
            // No lock is held, so routes run side by side on several threads and must allow that.
            // The exchange itself is this worker's alone until it is resumed.
            exchange->response = route_(exchange->request);
        } catch (const std::exception&) {
            exchange->response = plain(500, "internal error\n");
        }
        finish(exchange);
    }
}

void HttpFront::finish(Exchange* exchange) {
    // Read before resuming: after that the event thread may send the answer and delete the
    // exchange at once.
    const int delay = exchange->response->delayMs;
    if (delay <= 0) {
        MHD_resume_connection(exchange->connection);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_) {
            // Keyed by the time it is due. The ticker is woken to work out its sleep again, since
            // this answer may be due before its next sweep.
            held_.emplace(steadyMs() + delay, exchange);
            tickWake_.notify_all();
            return;
        }
    }
    // The ticker may have ended already, so while stopping the answer goes out without its delay.
    MHD_resume_connection(exchange->connection);
}

// Resumes held answers when their time comes and enforces the connections' deadlines.
void HttpFront::tick() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        long long next = steadyMs() + kTickMs;
        if (!held_.empty()) next = std::min(next, held_.begin()->first);
        // Sleeps until the sweep or the first held answer, whichever is sooner: at 1000, with an
        // answer due at 1040, it waits 40 ms. An overdue answer still gives a wait of 1 ms.
        tickWake_.wait_for(lock, std::chrono::milliseconds(std::max<long long>(1, next - steadyMs())));
        const long long now = steadyMs();
        while (!held_.empty() && held_.begin()->first <= now) {
            MHD_resume_connection(held_.begin()->second->connection);
            held_.erase(held_.begin());
        }
        // The sweep runs unlocked so that it doesn't hold up dispatch and the workers; stopping_
        // is checked again once the lock is back.
        lock.unlock();
        watch_.sweep(now);
        lock.lock();
    }
}

// Runs however the request ended, whether answered, timed out or dropped by the client, so this is
// where the exchange is freed.
void HttpFront::onCompleted(MHD_Connection* connection, void** state) {
    watch_.answered(watched(connection), steadyMs());
    // Also called for a request that ended before its headers did: no exchange yet.
    if (!*state) return;
    delete static_cast<Exchange*>(*state);
    *state = nullptr;
    if (--open_ == 0) {
        // Taking the lock keeps the notice from falling between stop's check of open_ and its
        // wait, where it would be lost.
        const std::lock_guard<std::mutex> lock(mutex_);
        idle_.notify_all();
    }
}

}  // namespace dv::publish::server
