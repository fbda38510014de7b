/*
 * Makes HTTP requests through the page's own fetch. A request's callback is kept under a number
 * and the request handed to dvjs_fetch; the page answers through dv_http_done, which finds the
 * client by its number and lets it turn the answer into a response, storing a download on disk
 * first. Callbacks are posted to the event loop, so they never run inside the call that made or
 * answered the request. A second client refuses everything in the same deferred way.
 */
#include "engine/backend/web/fetch_http_client.h"

#include <emscripten/emscripten.h>

#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "engine/backend/web/js_bridge.h"
#include "engine/json_text.h"
#include "engine/event_loop.h"
#include "engine/files.h"

namespace dv::web {
namespace fs = std::filesystem;
namespace {

class FetchHttpClient;
// The clients alive, by the number the page is given, so an answer arriving after
// its client has gone is dropped instead of reaching freed memory.
std::map<int, FetchHttpClient*>& liveClients() {
    // Holds plain pointers and owns nothing: each client enters itself when built and leaves when
    // destroyed.
    static std::map<int, FetchHttpClient*> clients;
    return clients;
}

class FetchHttpClient final : public HttpClient {
public:
    FetchHttpClient(EventLoop& loop, HttpTimeouts timeouts) : loop_(loop), timeouts_(timeouts) {
        // Numbers are counted up and not reused, so a late answer for a client that has gone
        // cannot reach a newer one.
        static int nextId = 1;
        id_ = nextId++;
        liveClients()[id_] = this;
    }
    // Requests still unanswered go with the client, and their callbacks are destroyed without
    // being called.
    ~FetchHttpClient() override { liveClients().erase(id_); }

    using HttpClient::download;
    using HttpClient::post;

    void post(const std::string& url, const std::vector<std::string>& headers,
              const std::string& body, std::uint64_t maxBodyBytes, Done done) override {
        std::string json = "[";
        for (const std::string& h : headers) {
            // A size above 1 means something follows the opening bracket, so a comma is due.
            // Headers A and B become ["A","B"], and no headers become [].
            if (json.size() > 1) json += ',';
            json += jsonString(h);
        }
        json += "]";
        start(Pending{std::move(done), {}, maxBodyBytes}, "POST", url, json, body);
    }

    void download(const std::string& url, const fs::path& dest, std::uint64_t maxBodyBytes,
                  Done done) override {
        start(Pending{std::move(done), dest, maxBodyBytes}, "GET", url, "[]", "");
    }

    // Counts requests the page has not answered; one whose callback is already posted to the loop
    // no longer counts.
    std::size_t pending() const override { return pending_.size(); }

    // The answer as the desktop's client gives it: a body beyond the cap is dropped
    // whole, a status outside 2xx is a failure, a download lands in place only whole.
    void finish(int request, long status, bool tooLarge, std::string body, std::string error) {
        const auto it = pending_.find(request);
        // An unknown number, or a second answer to the same request, is ignored, so a callback is
        // posted at most once.
        if (it == pending_.end()) return;
        Pending p = std::move(it->second);
        pending_.erase(it);
        HttpResponse r;
        r.status = status;
        // The order decides which reason is reported: the size cap first, then the page's own
        // error, then the status. A request that got no HTTP answer has status 0 and so shows the
        // page's text, not "HTTP status 0".
        if (tooLarge) {
            r.tooLarge = true;
            body.clear();
            r.error = "the answer is larger than " + std::to_string(p.maxBytes) + " bytes";
        } else if (!error.empty()) {
            r.error = std::move(error);
        } else if (status < 200 || status >= 300) {
            r.error = "HTTP status " + std::to_string(status);
        }
        // A destination marks a download, which is stored only if nothing has failed so far. A
        // post passes its body on even with a status such as 404, so the caller can read the
        // server's explanation.
        if (!p.dest.empty()) {
            if (r.error.empty()) r.error = storeDownload(p.dest, body);
        } else {
            r.body = std::move(body);
        }
        // Decided after the storing, so a file that could not be written also makes the request
        // fail.
        r.ok = r.error.empty();
        // The posted work holds the callback and the response but not the client, which may be
        // gone by the time it runs.
        loop_.post([done = std::move(p.done), r = std::move(r)] { done(r); });
    }

private:
    struct Pending {
        Done done;
        fs::path dest;  // empty for a post
        std::uint64_t maxBytes = kDefaultMaxBodyBytes;
    };

    void start(Pending p, const char* method, const std::string& url, const std::string& headers,
               const std::string& body) {
        const int request = nextRequest_++;
        // Filed before the page is called, so that an answer finds its entry however soon it
        // comes.
        pending_.emplace(request, std::move(p));
        // Read back from the map, since p has been moved from.
        const std::uint64_t maxBytes = pending_.at(request).maxBytes;
        dvjs_fetch(id_, request, method, url.c_str(), headers.c_str(), body.data(),
                   static_cast<int>(body.size()), static_cast<int>(timeouts_.totalMs),
                   static_cast<double>(maxBytes));
    }

    // Written beside dest first, renamed into place when complete; "" or what failed.
    static std::string storeDownload(const fs::path& dest, const std::string& body) {
        if (dest.has_parent_path()) Files::ensureDir(dest.parent_path());
        const fs::path temp = partialDownloadFor(dest);
        std::error_code ec;
        {
            // The inner scope closes the stream before the rename below.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(body.data(), static_cast<std::streamsize>(body.size()));
            // A failed open or write leaves the stream in a failed state, so this one check covers
            // those as well as the flush.
            if (!out.flush()) {
                fs::remove(temp, ec);
                return "cannot write " + dest.filename().string();
            }
        }
        fs::rename(temp, dest, ec);
        if (!ec) return "";
        fs::remove(temp, ec);
        return "cannot store " + dest.filename().string() + ": " + ec.message();
    }

    EventLoop& loop_;
    HttpTimeouts timeouts_;
    int id_ = 0;
    int nextRequest_ = 1;
    std::map<int, Pending> pending_;
};

class OfflineHttpClient final : public HttpClient {
public:
    explicit OfflineHttpClient(EventLoop& loop) : loop_(loop) {}
    using HttpClient::download;
    using HttpClient::post;
    void post(const std::string&, const std::vector<std::string>&, const std::string&,
              std::uint64_t, Done done) override {
        refuse(std::move(done));
    }
    void download(const std::string&, const fs::path&, std::uint64_t, Done done) override {
        refuse(std::move(done));
    }
    std::size_t pending() const override { return 0; }

private:
    void refuse(Done done) {
        // Posted instead of called at once, so the caller has returned from its request before it
        // hears of the failure.
        loop_.post([done = std::move(done)] {
            HttpResponse r;
            r.error = "Couldn't connect to server";
            done(r);
        });
    }
    EventLoop& loop_;
};

}  // namespace

std::unique_ptr<HttpClient> makeFetchHttpClient(EventLoop& loop, HttpTimeouts timeouts) {
    return std::make_unique<FetchHttpClient>(loop, timeouts);
}

std::unique_ptr<HttpClient> makeOfflineHttpClient(EventLoop& loop) {
    return std::make_unique<OfflineHttpClient>(loop);
}

}  // namespace dv::web

// The page's answer to dvjs_fetch: the status (0: no HTTP answer, error says why) and
// the body, or tooLarge when it passed the cap.
extern "C" EMSCRIPTEN_KEEPALIVE void dv_http_done(int client, int request, int status,
                                                  int tooLarge, const char* body, int bodyLength,
                                                  const char* error) {
    const auto& clients = dv::web::liveClients();
    const auto it = clients.find(client);
    if (it == clients.end()) return;
    // The body is copied by its length, so zero bytes inside it survive.
    it->second->finish(request, status, tooLarge != 0,
                       std::string(body, static_cast<std::size_t>(bodyLength)), error ? error : "");
}
