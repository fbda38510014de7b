#pragma once
// A folder of the fuzz run's own for targets that need files, emptied between
// inputs and removed at exit. In memory where the machine has /dev/shm.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace dv::fuzz {

class ScratchDir {
public:
    ScratchDir() {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm"
                                                          : std::filesystem::temp_directory_path(ec);
        std::string pattern = (base / "dustvale-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    // Everything inside removed, the folder itself kept.
    void empty() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }

private:
    std::filesystem::path path_;
};

}  // namespace dv::fuzz
