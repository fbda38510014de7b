#pragma once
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

// Extracts a zip archive into a directory. Entries that would land outside the
// destination (absolute paths, "..", symbolic links) are refused and the whole
// extraction fails. The completion runs on a later loop turn.
void extractZip(EventLoop& loop, const std::filesystem::path& archive,
                const std::filesystem::path& destination,
                std::function<void(const ZipResult&)> done);
// Synchronous core of extractZip.
ZipResult extractZipNow(const std::filesystem::path& archive,
                        const std::filesystem::path& destination);

}  // namespace dv
