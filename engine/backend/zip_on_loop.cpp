// The page has one thread: an archive is unpacked on a later turn of the loop, in one
// piece, and the result handed over on the same turn. Packages are small enough for
// the pause not to show.
#include <memory>

#include "engine/event_loop.h"
#include "engine/zip_extractor.h"

namespace dv {

void extractZip(EventLoop& loop, const std::filesystem::path& archive,
                const std::filesystem::path& destination,
                std::function<void(const ZipResult&)> done, ZipLimits limits) {
    loop.post([archive, destination, done = std::move(done), limits] {
        const ZipResult result = extractZipNow(archive, destination, limits);
        if (done) done(result);
    });
}

}  // namespace dv
