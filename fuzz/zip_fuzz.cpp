// Any archive, unpacked under the limits the game unpacks packages with, either
// extracts inside the destination or fails leaving nothing there; nothing ever lands
// beside it.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/backend/libzip_extractor.h"
#include "engine/files.h"
#include "engine/zip_extractor.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "services/backbone/backbone_settings.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const dv::fuzz::ScratchDir scratch;
    scratch.empty();
    const fs::path archive = scratch.path() / "package.zip";
    const fs::path out = scratch.path() / "out";
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    static const dv::ZipLimits limits = dv::backbone::packageZipLimits({});
    const dv::ZipResult result = dv::extractZipNow(archive, out, limits);
    // Only the archive and the destination, whatever happened.
    for (const std::string& name : dv::Files::list(scratch.path()))
        FUZZ_CHECK(name == "package.zip" || name == "out");
    if (!result.ok) {
        FUZZ_CHECK(!result.error.empty());
        FUZZ_CHECK(dv::Files::list(out).empty());
        return 0;
    }
    const fs::path root = fs::weakly_canonical(out);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        FUZZ_CHECK(!it->is_symlink());
        const fs::path at = fs::weakly_canonical(it->path());
        FUZZ_CHECK(at.string().rfind(root.string() + "/", 0) == 0);
    }
    for (const std::string& file : result.files) FUZZ_CHECK(fs::is_regular_file(out / file));
    return 0;
}
