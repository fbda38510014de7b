// Extraction off the event thread: the archive is unpacked on a worker thread while
// the loop goes on, and the result is handed back on a loop turn.
#include <atomic>
#include <memory>
#include <thread>

#include "engine/backend/desktop/zip_extraction_thread.h"
#include "engine/backend/libzip_extractor.h"
#include "engine/event_loop.h"

namespace dv {

namespace fs = std::filesystem;

namespace {

// One extraction on its worker thread. The loop's poller owns it; going away joins
// the thread, so the worker never outlives what it writes into.
class Extraction {
public:
    Extraction(fs::path archive, fs::path destination, ZipLimits limits)
        : worker_([this, archive = std::move(archive), destination = std::move(destination),
                   limits] {
              result_ = extractZipNow(archive, destination, limits);
              finished_.store(true, std::memory_order_release);
          }) {}
    ~Extraction() { worker_.join(); }
    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;

    bool finished() const { return finished_.load(std::memory_order_acquire); }
    const ZipResult& result() const { return result_; }

private:
    ZipResult result_;
    std::atomic<bool> finished_{false};
    std::thread worker_;  // last: starts once the result has a place to go
};

}  // namespace

class ThreadedZipExtractor final : public ZipExtractor {
public:
    void extract(EventLoop& loop, const fs::path& archive, const fs::path& destination,
                 std::function<void(const ZipResult&)> done, ZipLimits limits) override;
};

void ThreadedZipExtractor::extract(EventLoop& loop, const fs::path& archive,
                                   const fs::path& destination,
                                   std::function<void(const ZipResult&)> done, ZipLimits limits) {
    auto job = std::make_shared<std::unique_ptr<Extraction>>(
        std::make_unique<Extraction>(archive, destination, limits));
    auto callback = std::make_shared<std::function<void(const ZipResult&)>>(std::move(done));
    loop.addTransientPoller([job, callback] {
        if (!*job) return false;
        if (!(*job)->finished()) return true;
        const std::unique_ptr<Extraction> finished = std::move(*job);
        auto fn = std::move(*callback);
        if (fn) fn(finished->result());
        return false;
    });
}

ZipExtractor& threadedZipExtractor() {
    static ThreadedZipExtractor extractor;
    return extractor;
}

}  // namespace dv
