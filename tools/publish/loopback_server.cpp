#include "loopback_server.h"

#include <httplib.h>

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
    for (const auto& [name, value] : r.headers) req.headers[lower(name)] = value;
    return req;
}

// Sends `body` in full, or cuts it as the fault says: the declared length stays the
// whole body's, so the client sees a connection closed with data outstanding.
void respond(httplib::Response& res, int status, std::string body, Fault fault) {
    res.status = status;
    if (fault == Fault::None) {
        res.set_content(std::move(body), "application/octet-stream");
        return;
    }
    const std::size_t sent = fault == Fault::Drop ? 0 : body.size() / 2;
    auto shared = std::make_shared<std::string>(std::move(body));
    res.set_content_provider(
        shared->size(), "application/octet-stream",
        [shared, sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset < sent) sink.write(shared->data() + offset, sent - offset);
            return false;  // abort: httplib closes the connection
        });
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler, int port)
    : handler_(std::move(handler)), server_(std::make_unique<httplib::Server>()) {
    const auto route = [this](const httplib::Request& r, httplib::Response& res) {
        int status = 200;
        std::string body;
        Fault fault = Fault::None;
        answer(toRequest(r), status, body, fault);
        respond(res, status, std::move(body), fault);
    };
    server_->Get(".*", route);
    server_->Post(".*", route);
    server_->set_keep_alive_max_count(1);
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                      : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) throw std::runtime_error("cannot listen on 127.0.0.1");
    listener_ = std::thread([this] {
        server_->listen_after_bind();
        listenerEnded_ = true;
    });
}

LoopbackServer::~LoopbackServer() {
    stop();
    // httplib forgets a stop that comes before its accept loop runs, and asserts on a
    // second one, so the socket is closed exactly once, after the loop has started
    // (or the listener has given up on its own).
    while (!server_->is_running() && !listenerEnded_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
    listener_.join();
}

void LoopbackServer::answer(const Request& request, int& status, std::string& body,
                            Fault& fault) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }
    Reply reply = handler_(request);
    pause(reply.delayMs);
    status = reply.status;
    body = std::move(reply.body);
    fault = reply.fault;
}

void LoopbackServer::pause(int ms) {
    if (ms <= 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackServer::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_.wait(lock, [this] { return stopping_; });
}

void LoopbackServer::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
}

}  // namespace dv::publish
