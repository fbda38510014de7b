#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dv {

class EventLoop;

struct HttpResponse {
    bool ok = false;        // transfer completed and status is 2xx
    long status = 0;        // 0 when no HTTP answer arrived
    std::string body;       // for post
    std::string error;      // empty when ok
    bool tooLarge = false;  // cut off at the caller's byte cap (then never ok)
};

// The cap of a transfer whose caller names none. Every answer is bounded: a server
// that sends without end must not fill the memory or the disk.
inline constexpr std::uint64_t kDefaultMaxBodyBytes = 64ull << 20;

// Asynchronous HTTP on the event loop (libcurl multi, polled every loop turn).
// Completions always arrive on a later turn, never inside post() or download().
//
// maxBodyBytes bounds the answer while it arrives: a body declared or growing beyond
// it ends the transfer there, as a failure with tooLarge set, keeping no byte of it
// (a post's body is then empty; a download leaves no file). Redirects are never
// followed: a 3xx answer is a failure like any other status outside 2xx.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    using Done = std::function<void(const HttpResponse&)>;
    virtual void post(const std::string& url, const std::vector<std::string>& headers,
                      const std::string& body, std::uint64_t maxBodyBytes, Done done) = 0;
    // Writes the body to a temporary file beside dest (partialDownloadFor) and renames
    // it to dest on success only.
    virtual void download(const std::string& url, const std::filesystem::path& dest,
                          std::uint64_t maxBodyBytes, Done done) = 0;
    virtual std::size_t pending() const = 0;

    void post(const std::string& url, const std::vector<std::string>& headers,
              const std::string& body, Done done) {
        post(url, headers, body, kDefaultMaxBodyBytes, std::move(done));
    }
    void download(const std::string& url, const std::filesystem::path& dest, Done done) {
        download(url, dest, kDefaultMaxBodyBytes, std::move(done));
    }
};

// The temporary file a download into dest writes first: hidden, beside dest, named
// after it with a random part, so two downloads never share one.
std::filesystem::path partialDownloadFor(const std::filesystem::path& dest);
// Whether a file name is that of such a temporary file.
bool isPartialDownloadName(const std::string& name);
// Removes every such temporary file in dir: what downloads cut off by a killed
// process left. Only for a caller that knows no download into dir is running.
void removePartialDownloads(const std::filesystem::path& dir);

struct HttpTimeouts {
    long connectMs = 10000;
    long totalMs = 30000;
};

std::unique_ptr<HttpClient> makeCurlHttpClient(EventLoop& loop, HttpTimeouts timeouts = {});

}  // namespace dv
