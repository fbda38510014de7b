#pragma once
// An exclusive claim on a folder for the life of one process, so two copies of the
// game never play on one documents folder at once. The claim is a lock on a file in
// the folder; the system lifts it when the process ends, however it ends.
#include <filesystem>
#include <memory>
#include <string>

namespace dv {

class FolderLock {
public:
    static constexpr const char* kFileName = "dustvale.lock";

    // nullptr with *error set when another process holds the folder, or when anything
    // but a regular file stands at the lock's path (a link, a folder, a pipe): a lock
    // there proves nothing, so no copy takes the folder. A folder where no lock file
    // can be made or locked (read-only, say) gives a claim that holds nothing: no copy
    // can write there anyway.
    static std::unique_ptr<FolderLock> acquire(const std::filesystem::path& dir,
                                               std::string* error);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;  // -1: nothing held
};

}  // namespace dv
