#pragma once
// A platform for the backbone alone: virtual clock, a temporary documents folder, a
// device with known values, and either a recording HTTP client or libcurl.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/desktop/zip_extraction_thread.h"
#include "engine/backend/pugixml_reader.h"
#include "engine/machine.h"
#include "services/backbone/backbone.h"
#include "support/backbone_recipes.h"
#include "support/temp_dir.h"

namespace dv::test {

// Keeps every request; answers a post with `postAnswer` on a later turn, cut off at
// the caller's cap as a real transfer would be.
class RecordingHttp final : public HttpClient {
public:
    explicit RecordingHttp(EventLoop& loop) : loop_(loop) {}
    struct Sent {
        std::string url;
        std::vector<std::string> headers;
        std::string body;
        std::uint64_t maxBodyBytes = 0;
    };
    using HttpClient::download;
    using HttpClient::post;
    void post(const std::string& url, const std::vector<std::string>& headers,
              const std::string& body, std::uint64_t maxBodyBytes, Done done) override {
        posts.push_back({url, headers, body, maxBodyBytes});
        HttpResponse answer = postAnswer;
        if (answer.body.size() > maxBodyBytes) {
            answer.ok = false;
            answer.tooLarge = true;
            answer.body.clear();
            answer.error = "the answer is larger than " + std::to_string(maxBodyBytes) + " bytes";
        }
        loop_.post([done, answer] { done(answer); });
    }
    void download(const std::string& url, const std::filesystem::path&, std::uint64_t maxBodyBytes,
                  Done done) override {
        downloads.push_back(url);
        downloadCaps.push_back(maxBodyBytes);
        loop_.post([done] { done(HttpResponse{false, 404, "", "HTTP status 404"}); });
    }
    std::size_t pending() const override { return 0; }

    HttpResponse postAnswer{true, 200, "", ""};
    std::vector<Sent> posts;
    std::vector<std::uint64_t> downloadCaps;
    std::vector<std::string> downloads;

private:
    EventLoop& loop_;
};

// What the machine below needs before it is made: its folder, and where the
// recording client is kept when the network is not real.
struct BackboneFolder {
    TempDir dir;
    RecordingHttp* recording = nullptr;
};

class BackbonePlatform : public BackboneFolder, public Machine {
public:
    explicit BackbonePlatform(bool realNetwork = false);

    // A backbone on this platform with the test recipes, talking to baseUrl.
    std::unique_ptr<backbone::Backbone> makeBackbone(const std::string& baseUrl);
    backbone::BackboneSettings settings(const std::string& baseUrl) const;

    void run() { loop.settleTransfers(); }
    void wait(std::int64_t ms) { loop.advance(clock, ms); }
    bool logged(const std::string& line) const;
    std::vector<std::string> storageEntries() const;  // names in the documents folder
};

}  // namespace dv::test
