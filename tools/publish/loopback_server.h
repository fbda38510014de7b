#pragma once
// An HTTP/1.1 server on the loopback interface, on cpp-httplib: the publisher's
// local server and the tests' fake web server share it. Every request is answered
// by a handler on a server thread; a reply can ask for a fault (a delay, a dropped
// connection, a cut body) so clients can be tried against a misbehaving server.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <functional>

namespace httplib {
class Server;
}

namespace dv::publish {

enum class Fault {
    None,
    Drop,       // headers go out, then the connection closes before any body byte
    Truncated,  // half of the body goes out, then the connection closes
    Endless,    // a chunked body of junk that never ends until the client hangs up
    Huge,       // a body of `hugeBytes` junk bytes, declared in full, made as it goes out
    Slow,       // the body in pieces of `slowBytes`, `slowPauseMs` apart
};

// Origins of pages served from this machine: http on 127.0.0.1, localhost or [::1],
// on any port.
bool loopbackOrigin(std::string_view origin);

class LoopbackServer {
public:
    struct Request {
        std::string method, path, body;
        std::map<std::string, std::string> headers;  // names in lower case
    };
    struct Reply {
        int status = 200;
        std::string body;
        int delayMs = 0;  // wait before answering, to provoke time-outs
        Fault fault = Fault::None;
        std::map<std::string, std::string> headers{};  // extra ones: a redirect's Location
        std::uint64_t hugeBytes = 1ull << 30;
        std::size_t slowBytes = 16;
        int slowPauseMs = 50;
    };
    using Handler = std::function<Reply(const Request&)>;
    // Whether a page of this origin ("http://127.0.0.1:8018") may read the answers.
    using OriginCheck = std::function<bool(const std::string& origin)>;

    // Listens on 127.0.0.1; port 0 takes a free one. Throws when it cannot listen.
    // With an origin check, a request from a browser page whose origin passes gets the
    // CORS headers that let the page read the answer (and a preflight is answered);
    // other origins get none, so their pages cannot read it.
    explicit LoopbackServer(Handler handler, int port = 0, OriginCheck allowOrigin = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;
    std::vector<Request> requests() const;
    // Blocks until stop() is called from another thread.
    void wait();
    // Ends pending delays and wait(); the server closes when the object goes away.
    void stop();

private:
    Reply answer(const Request& request);
    void respond(Reply reply, void* response);  // an httplib::Response
    // Sleeps up to ms, returning early once the server stops; false once it stops.
    bool pause(int ms);
    bool stopping() const;

    Handler handler_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread listener_;
    std::atomic<bool> listenerEnded_{false};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::vector<Request> requests_;
};

}  // namespace dv::publish
