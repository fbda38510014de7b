#pragma once
// The server's HTTP side, on libmicrohttpd: a few event threads watch every
// connection with epoll, so idle or slow clients cost a socket and a little memory
// but no thread; requests that may wait (for a commit, for the database) run on a
// worker pool while their connection is suspended. Bodies over the cap are refused
// before they are read.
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
    HttpResponse& with(std::string name, std::string value);
};

struct HttpOptions {
    std::string address = "127.0.0.1";
    int port = 0;
    int eventThreads = 2;
    int workers = 32;
    std::size_t maxQueued = 4096;  // waiting for a worker; beyond, 503 at once
    std::size_t maxBodyBytes = 8192;
    int idleTimeoutSeconds = 10;
    std::size_t maxConnections = 20000;
    std::string tlsCertificate, tlsPrivateKey;  // PEM text; both empty for plain http
};

class HttpFront {
public:
    using Route = std::function<HttpResponse(const HttpRequest&)>;
    // `quick` requests are answered on the event thread (cached static files);
    // every other one goes through the worker pool. Throws std::runtime_error when
    // it cannot listen.
    HttpFront(HttpOptions options, std::function<bool(const HttpRequest&)> quick, Route route);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    int port() const { return port_; }
    // Stops taking connections, lets every request under way finish (within
    // `graceMs`), then closes.
    void stop(int graceMs = 10000);

    // Event-thread entry points (public for the C callbacks only).
    struct Exchange;
    int onRequest(MHD_Connection* connection, const char* url, const char* method,
                  const char* uploadData, std::size_t* uploadSize, void** state);
    void onCompleted(void** state);

private:
    void work();
    bool dispatch(Exchange* exchange);

    HttpOptions options_;
    std::function<bool(const HttpRequest&)> quick_;
    Route route_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Exchange*> queue_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    std::atomic<long> open_{0};  // exchanges begun and not yet completed
};

}  // namespace dv::publish::server
