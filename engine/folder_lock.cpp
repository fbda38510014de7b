#include "engine/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dv {

namespace {

std::string inUse(const std::filesystem::path& dir) {
    return "the folder " + dir.string() +
           " is in use by another running copy of the game; this one stops without saving "
           "anything";
}

// Whether something other than a regular file stands at the path (a link, a folder,
// a device, a pipe): no lock can be trusted there, so no copy may take the folder.
bool notARegularFile(const std::filesystem::path& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

std::unique_ptr<FolderLock> FolderLock::acquire(const std::filesystem::path& dir,
                                                std::string* error) {
    const std::filesystem::path file = dir / kFileName;
    const auto refuse = [&](const std::string& why) -> std::unique_ptr<FolderLock> {
        *error = inUse(dir) + " (" + why + ")";
        return nullptr;
    };
    // O_NONBLOCK: opening a pipe put there must not wait for a writer.
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | flags, 0644);
    // A folder nobody can write to cannot be written by two copies either; a lock file
    // already there still takes a lock when opened for reading.
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | flags);
    if (fd < 0) {
        if (notARegularFile(file)) return refuse(std::string(kFileName) + " is not a regular file");
        return std::unique_ptr<FolderLock>(new FolderLock(-1));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(std::string(kFileName) + " is not a regular file");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        if (why != EWOULDBLOCK) return std::unique_ptr<FolderLock>(new FolderLock(-1));
        *error = inUse(dir);
        return nullptr;
    }
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace dv
