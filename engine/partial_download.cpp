// Names of the temporary files downloads write before they are complete.
#include <random>
#include <sstream>
#include <system_error>

#include "engine/files.h"
#include "engine/http_client.h"

namespace dv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".part";

}  // namespace

fs::path partialDownloadFor(const fs::path& dest) {
    std::random_device entropy;
    std::ostringstream name;
    name << '.' << dest.filename().string() << '.' << std::hex << entropy() << kSuffix;
    return dest.parent_path() / name.str();
}

bool isPartialDownloadName(const std::string& name) {
    // "." + a name of at least one character + "." + random part + ".part"
    return name.size() > 1 + 1 + 1 + 1 + kSuffix.size() && name.front() == '.' &&
           name.ends_with(kSuffix);
}

void removePartialDownloads(const fs::path& dir) {
    for (const std::string& name : Files::list(dir)) {
        if (!isPartialDownloadName(name)) continue;
        std::error_code ec;
        // Only files: a folder of that name is nothing a download made.
        if (fs::is_regular_file(fs::symlink_status(dir / name, ec)))
            fs::remove(dir / name, ec);
    }
}

}  // namespace dv
