#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dv {

class EventLoop;

struct ZipResult {
    bool ok = false;
    std::string error;
    std::vector<std::string> files;  // extracted entries, relative to the destination
};

// How much an archive may inflate to. Beyond either bound the archive is refused
// as a decompression bomb: the whole content at most `maxTotalBytes`, and at most
// `maxRatio` times the archive's own size (an archive of a few kilobytes may always
// inflate to `smallArchiveBytes`).
// An archive of more than `maxEntries` entries (files and folders), of more than
// `maxFiles` files, or with an entry name longer than `maxNameBytes` or deeper than
// `maxDepth` parts ("a/b/c" has three) is refused from its listing, before anything
// is written: making the folders of a name costs in proportion to its length.
struct ZipLimits {
    std::uint64_t maxTotalBytes = 512ull << 20;
    std::uint64_t maxRatio = 100;
    std::uint64_t smallArchiveBytes = 1ull << 20;
    std::uint64_t maxEntries = 10000;
    std::uint64_t maxFiles = 10000;
    std::uint64_t maxNameBytes = 1024;
    std::uint64_t maxDepth = 32;
};

// Extracts zip archives; the platform's backend provides it (the platform's `zip`).
class ZipExtractor {
public:
    virtual ~ZipExtractor() = default;
    // Extracts the archive into a directory. Entries that would land outside the
    // destination (absolute paths, "..", symbolic links in the archive or already in
    // the destination) are refused, as is an archive beyond the limits, and the whole
    // extraction fails, leaving nothing it wrote. The loop goes on meanwhile; the
    // completion runs on the loop, on a later turn.
    virtual void extract(EventLoop& loop, const std::filesystem::path& archive,
                         const std::filesystem::path& destination,
                         std::function<void(const ZipResult&)> done, ZipLimits limits) = 0;
};

// An extractor that unpacks nothing: every archive fails, on a later turn.
ZipExtractor& noZipExtractor();

}  // namespace dv
