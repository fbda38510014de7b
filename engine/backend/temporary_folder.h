#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes: the data folder of a run that must leave nothing behind.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/files.h"

namespace dv {

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        Files::ensureDir(base);  // a browser's file system may start without one
        std::string pattern = (base / "dustvale-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace dv
