#include "engine/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dv {

std::unique_ptr<FolderLock> FolderLock::acquire(const std::filesystem::path& dir,
                                                std::string* error) {
    const std::filesystem::path file = dir / kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    // A folder nobody can write to cannot be written by two copies either; a lock file
    // already there still takes a lock when opened for reading.
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::unique_ptr<FolderLock>(new FolderLock(-1));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        if (why != EWOULDBLOCK) return std::unique_ptr<FolderLock>(new FolderLock(-1));
        *error = "the folder " + dir.string() +
                 " is in use by another running copy of the game; this one stops without "
                 "saving anything";
        return nullptr;
    }
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace dv
