#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dv::test {

// A tiny HTTP/1.1 server on 127.0.0.1 and an ephemeral port, for tests of code that
// talks to a web server. Every connection carries one request and is answered by the
// handler, which runs on a server thread. Stopping never waits longer than a short
// poll interval, whatever the handler's delays.
class LoopbackHttpServer {
public:
    struct Request {
        std::string method, path, body;
        std::map<std::string, std::string> headers;  // names in lower case
    };
    struct Reply {
        int status = 200;
        std::string body;
        int delayMs = 0;  // wait before answering, to provoke time-outs
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;
    std::vector<Request> requests() const;

private:
    void acceptLoop();
    void serve(int fd);
    void sleepUnlessStopped(int ms) const;

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::vector<std::thread> workers_;  // touched by the acceptor thread only
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

}  // namespace dv::test
