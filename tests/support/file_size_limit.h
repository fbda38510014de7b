#pragma once
// While it lives, no file this process writes may grow beyond a few bytes, so a write
// fails half-way as on a full disk; works even as root.
#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace dv::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = bytes;
        applied_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool applied() const { return applied_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool applied_ = false;
};

}  // namespace dv::test
