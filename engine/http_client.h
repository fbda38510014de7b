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
};

// Asynchronous HTTP on the event loop (libcurl multi, polled every loop turn).
// Completions always arrive on a later turn, never inside post() or download().
class HttpClient {
public:
    virtual ~HttpClient() = default;
    using Done = std::function<void(const HttpResponse&)>;
    virtual void post(const std::string& url, const std::vector<std::string>& headers,
                      const std::string& body, Done done) = 0;
    // Writes the body to a temporary file and renames it to dest on success only.
    virtual void download(const std::string& url, const std::filesystem::path& dest,
                          Done done) = 0;
    virtual std::size_t pending() const = 0;
};

struct HttpTimeouts {
    long connectMs = 10000;
    long totalMs = 30000;
};

std::unique_ptr<HttpClient> makeCurlHttpClient(EventLoop& loop, HttpTimeouts timeouts = {});

}  // namespace dv
