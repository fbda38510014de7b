#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <system_error>

#include "engine/event_loop.h"
#include "engine/http_client.h"

namespace dv {

namespace fs = std::filesystem;

namespace {

struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;          // response body of a post
    std::FILE* file = nullptr; // temporary file of a download
    fs::path temp, dest;
    HttpClient::Done done;
    std::uint64_t maxBytes = 0;  // the caller's cap on the answer's body
    std::uint64_t received = 0;
    bool tooLarge = false;

    ~Transfer() {
        if (file) {  // never finished: the partial download goes too
            std::fclose(file);
            std::error_code ec;
            fs::remove(temp, ec);
        }
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

// Counts the bytes against the cap; a chunk that would pass it is not kept, and the
// short count returned makes libcurl end the transfer with a write error.
bool withinCap(Transfer& t, std::size_t bytes) {
    if (bytes > t.maxBytes - t.received) {
        t.tooLarge = true;
        return false;
    }
    t.received += bytes;
    return true;
}

std::size_t appendToString(char* data, std::size_t size, std::size_t count, void* user) {
    Transfer& t = *static_cast<Transfer*>(user);
    if (!withinCap(t, size * count)) return 0;
    t.body.append(data, size * count);
    return size * count;
}

std::size_t appendToFile(char* data, std::size_t size, std::size_t count, void* user) {
    Transfer& t = *static_cast<Transfer*>(user);
    if (!withinCap(t, size * count)) return 0;
    return std::fwrite(data, size, count, t.file) * size;
}

// Everything the loop's poller touches. The poller keeps only a weak reference, so a
// client destroyed before the loop leaves a poller that simply reports idle.
struct State {
    EventLoop& loop;
    HttpTimeouts timeouts;
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> running;
    std::size_t queuedFailures = 0;
    bool closed = false;

    State(EventLoop& l, HttpTimeouts t) : loop(l), timeouts(t), multi(curl_multi_init()) {}

    void close() {
        for (auto& [easy, t] : running) curl_multi_remove_handle(multi, easy);
        running.clear();
        if (multi) curl_multi_cleanup(multi);
        multi = nullptr;
        closed = true;
    }
};

HttpResponse finish(Transfer& t, CURLcode code) {
    HttpResponse r;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.body = std::move(t.body);
    const bool okStatus = r.status >= 200 && r.status < 300;
    // A length declared beyond the cap is refused before any byte of the body.
    if (code == CURLE_FILESIZE_EXCEEDED) t.tooLarge = true;
    if (t.tooLarge) {
        r.tooLarge = true;
        r.body.clear();
        r.error = "the answer is larger than " + std::to_string(t.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        r.error = curl_easy_strerror(code);
    } else if (!okStatus) {
        r.error = "HTTP status " + std::to_string(r.status);
    }
    if (t.file) {
        const bool flushed = std::fclose(t.file) == 0;
        t.file = nullptr;
        std::error_code ec;
        if (r.error.empty() && !flushed) r.error = "cannot write " + t.dest.filename().string();
        if (r.error.empty()) {
            fs::rename(t.temp, t.dest, ec);
            if (ec) r.error = "cannot store " + t.dest.filename().string() + ": " + ec.message();
        }
        if (!r.error.empty()) fs::remove(t.temp, ec);
    }
    r.ok = r.error.empty();
    return r;
}

bool poll(const std::weak_ptr<State>& weak) {
    const auto state = weak.lock();
    if (!state || state->closed) return false;
    if (state->running.empty()) return false;
    int stillRunning = 0;
    curl_multi_perform(state->multi, &stillRunning);

    // Take every finished transfer out first: a completion may start new transfers
    // or destroy the client.
    std::vector<std::pair<std::unique_ptr<Transfer>, HttpResponse>> finished;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(state->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        const auto it = state->running.find(msg->easy_handle);
        if (it == state->running.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        state->running.erase(it);
        curl_multi_remove_handle(state->multi, t->easy);
        HttpResponse response = finish(*t, msg->data.result);
        finished.emplace_back(std::move(t), std::move(response));
    }
    for (auto& [t, response] : finished) {
        if (state->closed) break;
        if (t->done) t->done(response);
    }
    return !state->closed && !state->running.empty();
}

class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient(EventLoop& loop, HttpTimeouts timeouts)
        : globalInit_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK),
          state_(std::make_shared<State>(loop, timeouts)) {
        loop.addPoller([weak = std::weak_ptr<State>(state_)] { return poll(weak); });
    }

    ~CurlHttpClient() override {
        state_->close();
        state_.reset();
        if (globalInit_) curl_global_cleanup();
    }

    using HttpClient::download;
    using HttpClient::post;

    void post(const std::string& url, const std::vector<std::string>& headers,
              const std::string& body, std::uint64_t maxBodyBytes, Done done) override {
        auto t = std::make_unique<Transfer>();
        t->done = std::move(done);
        if (!prepare(*t, url, maxBodyBytes))
            return failLater(std::move(t->done), "cannot start the request");
        for (const std::string& h : headers) t->headers = curl_slist_append(t->headers, h.c_str());
        curl_easy_setopt(t->easy, CURLOPT_HTTPHEADER, t->headers);
        curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(t->easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
        curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, appendToString);
        start(std::move(t));
    }

    void download(const std::string& url, const fs::path& dest, std::uint64_t maxBodyBytes,
                  Done done) override {
        auto t = std::make_unique<Transfer>();
        t->done = std::move(done);
        if (!prepare(*t, url, maxBodyBytes))
            return failLater(std::move(t->done), "cannot start the request");
        t->dest = dest;
        t->temp = partialDownloadFor(dest);
        t->file = std::fopen(t->temp.c_str(), "wbx");
        if (!t->file)
            return failLater(std::move(t->done), "cannot create a file beside " + dest.string());
        curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, appendToFile);
        start(std::move(t));
    }

    std::size_t pending() const override {
        return state_->running.size() + state_->queuedFailures;
    }

private:
    bool prepare(Transfer& t, const std::string& url, std::uint64_t maxBodyBytes) {
        if (!state_->multi || url.empty()) return false;
        t.easy = curl_easy_init();
        if (!t.easy) return false;
        t.maxBytes = maxBodyBytes;
        curl_easy_setopt(t.easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect could lead from https to plain http, or to any host: the address
        // the caller checked is the only one spoken to.
        curl_easy_setopt(t.easy, CURLOPT_FOLLOWLOCATION, 0L);
        const auto declaredCap = static_cast<curl_off_t>(
            std::min<std::uint64_t>(maxBodyBytes, std::numeric_limits<curl_off_t>::max()));
        curl_easy_setopt(t.easy, CURLOPT_MAXFILESIZE_LARGE, declaredCap);
        curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT_MS, state_->timeouts.connectMs);
        curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, state_->timeouts.totalMs);
        curl_easy_setopt(t.easy, CURLOPT_USERAGENT, "dustvale");
        curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
        return true;
    }

    void start(std::unique_ptr<Transfer> t) {
        CURL* easy = t->easy;
        if (curl_multi_add_handle(state_->multi, easy) != CURLM_OK) {
            Done done = std::move(t->done);
            t.reset();  // removes a download's partial file
            return failLater(std::move(done), "cannot start the request");
        }
        state_->running.emplace(easy, std::move(t));
    }

    // Completions never run inside post() or download(), failures included.
    void failLater(Done done, std::string error) {
        ++state_->queuedFailures;
        state_->loop.post([weak = std::weak_ptr<State>(state_), done = std::move(done),
                           error = std::move(error)] {
            const auto state = weak.lock();
            if (!state || state->closed) return;
            --state->queuedFailures;
            HttpResponse r;
            r.error = error;
            if (done) done(r);
        });
    }

    bool globalInit_;
    std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<HttpClient> makeCurlHttpClient(EventLoop& loop, HttpTimeouts timeouts) {
    return std::make_unique<CurlHttpClient>(loop, timeouts);
}

}  // namespace dv
