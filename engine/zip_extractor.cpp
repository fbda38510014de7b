/*
 * Stands in for an extractor where there is none, reporting failure for each request without
 * touching the disk.
 */
#include "engine/zip_extractor.h"

#include "engine/event_loop.h"

namespace dv {

namespace {
class NoZipExtractor final : public ZipExtractor {
public:
    void extract(EventLoop& loop, const std::filesystem::path&, const std::filesystem::path&,
                 std::function<void(const ZipResult&)> done, ZipLimits) override {
        // Posting keeps the completion from running inside extract, before the caller has
        // finished.
        loop.post([done = std::move(done)] {
            if (done) done(ZipResult{false, "this platform unpacks no archives", {}});
        });
    }
};
}  // namespace

ZipExtractor& noZipExtractor() {
    static NoZipExtractor extractor;
    return extractor;
}

}  // namespace dv
