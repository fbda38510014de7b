// For a platform with one thread (the page): an archive is unpacked on a later turn
// of the loop, in one piece, and the result handed over on the same turn. Packages
// are small enough for the pause not to show.
#include "engine/backend/libzip_extractor.h"
#include "engine/event_loop.h"

namespace dv {

namespace {
class LoopZipExtractor final : public ZipExtractor {
public:
    void extract(EventLoop& loop, const std::filesystem::path& archive,
                 const std::filesystem::path& destination,
                 std::function<void(const ZipResult&)> done, ZipLimits limits) override {
        loop.post([archive, destination, done = std::move(done), limits] {
            const ZipResult result = extractZipNow(archive, destination, limits);
            if (done) done(result);
        });
    }
};
}  // namespace

ZipExtractor& loopZipExtractor() {
    static LoopZipExtractor extractor;
    return extractor;
}

}  // namespace dv
