#pragma once
// The server's HTTP side, on libmicrohttpd: a few event threads watch every
// connection with epoll, so idle or slow clients cost a socket and a little memory
// but no thread; requests that may wait (for a commit, for the database) run on a
// worker pool while their connection is suspended. Bodies over the cap are refused
// before they are read. Slow work that must not take the workers from reports
// (password checks) has a small pool of its own, and an answer that must wait
// (after a wrong password) waits on a timer, not on a thread.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/publish/server/connection_watch.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace dv::publish::server {

struct HttpRequest {
    std::string method, path;                 // the path percent-decoded, without the query
    std::map<std::string, std::string> query;  // decoded
    std::map<std::string, std::string> headers;  // names in lower case
    std::map<std::string, std::string> cookies;
    std::string body;
    std::string clientAddress;
    std::string header(const std::string& lowerName) const;
};

struct HttpResponse {
    HttpResponse() = default;
    HttpResponse(int status_, std::string body_) : status(status_), body(std::move(body_)) {}
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Bytes that outlive every response (cached packages): sent without a copy.
    const std::string* persistent = nullptr;
    // Held back this long after it is ready, without holding a thread.
    int delayMs = 0;
    HttpResponse& with(std::string name, std::string value);
};

// Where a request is answered.
enum class Lane {
    Event,   // on the event thread at once (cached static files)
    Worker,  // on the worker pool
    Slow,    // on the small pool of its own
};

struct HttpOptions {
    std::string address = "127.0.0.1";
    int port = 0;
    int eventThreads = 2;
    int workers = 32;
    std::size_t maxQueued = 4096;  // waiting for a worker; beyond, 503 at once
    int slowWorkers = 2;
    std::size_t maxSlowQueued = 32;
    std::size_t maxBodyBytes = 8192;
    int idleTimeoutSeconds = 10;
    int requestDeadlineSeconds = 5;  // from the request line to the end of the body
    std::size_t maxConnections = 4000;
    unsigned connectionsPerAddress = 64;  // 0 for no cap
    std::string tlsCertificate, tlsPrivateKey;  // PEM text; both empty for plain http
    // The front's own complaints (libmicrohttpd's, limits it lowered): a fixed text
    // naming the kind, and the line.
    std::function<void(const std::string& kind, const std::string& line)> log;
};

class HttpFront {
public:
    using Route = std::function<HttpResponse(const HttpRequest&)>;
    // `lane` says where each request is answered. Throws std::runtime_error when it
    // cannot listen.
    HttpFront(HttpOptions options, std::function<Lane(const HttpRequest&)> lane, Route route);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    int port() const { return port_; }
    // Stops taking connections and closes those waiting for a request, lets every
    // request under way finish (within `graceMs`) and closes each as it is answered.
    void stop(int graceMs = 10000);

    // Event-thread entry points (public for the C callbacks only).
    struct Exchange;
    int onRequest(MHD_Connection* connection, const char* url, const char* method,
                  const char* uploadData, std::size_t* uploadSize, void** state);
    void onCompleted(MHD_Connection* connection, void** state);
    ConnectionWatch& watch() { return watch_; }
    void log(const std::string& kind, const std::string& line) const;

private:
    struct Pool {
        std::deque<Exchange*> queue;
        std::size_t most = 0;
        std::vector<std::thread> threads;
    };
    void work(Pool& pool);
    bool dispatch(Exchange* exchange, Pool& pool);
    void finish(Exchange* exchange);
    void tick();
    int send(MHD_Connection* connection, const HttpResponse& response) const;

    HttpOptions options_;
    std::function<Lane(const HttpRequest&)> lane_;
    Route route_;
    ConnectionWatch watch_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_, idle_, tickWake_;
    Pool workers_, slow_;
    std::multimap<long long, Exchange*> held_;  // answers waiting for their time
    std::thread ticker_;
    bool stopping_ = false;            // the pools end
    std::atomic<bool> draining_{false};  // no new requests; close after each answer
    std::atomic<long> open_{0};  // exchanges begun and not yet completed
};

}  // namespace dv::publish::server
