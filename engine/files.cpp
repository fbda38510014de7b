/*
 * Finds the per-user data and cache folders and does whole-file work on disk, turning system
 * errors into false, nullopt or a shorter list. Saving is the involved path: the data goes to a
 * uniquely named temporary in the target's own folder, is synced if asked, and is then renamed
 * over the target. The temporary's name prefix is shared with the clean-up routine, which finds
 * leftovers by it, so the two must change together. Apart from the three stored paths, the
 * operations keep no state between calls.
 */
#include "engine/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace dv {

namespace fs = std::filesystem;

namespace {

// A variable that is unset, empty or relative is ignored: with "data" in it and HOME=/home/u, the
// fallback ".local/share" gives /home/u/.local/share/dustvale. Without HOME the path starts at the
// current directory. Nothing is created here.
fs::path xdgDir(const char* variable, const char* homeFallback) {
    const char* xdg = std::getenv(variable);
    if (xdg != nullptr && *xdg == '/') return fs::path(xdg) / "dustvale";
    const char* home = std::getenv("HOME");
    const fs::path base = (home != nullptr && *home != '\0') ? fs::path(home) : fs::path(".");
    return base / homeFallback / "dustvale";
}

// A name nobody else uses at the same moment: the target's name, the process id and
// a random suffix, so two writers of the same file never share a temporary.
std::string temporaryPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }

// Every save asks for one: the kernel's entropy is a single cheap call, where
// std::random_device probes the processor on each construction (tens of
// microseconds on a virtual machine, most of a tap's cost).
std::uint64_t randomSuffix() {
    std::uint64_t value = 0;
    if (::getentropy(&value, sizeof value) == 0) return value;
    std::random_device entropy;
    return std::uint64_t{entropy()} << 32 | entropy();
}

// It stays in the target's folder because a rename cannot cross file systems. For save.txt and
// process 412 the name looks like .save.txt.412.9f3c.tmp; std::hex comes after the process id, so
// only the suffix is hexadecimal.
fs::path temporaryBeside(const fs::path& target) {
    std::ostringstream name;
    name << temporaryPrefix(target) << ::getpid() << '.' << std::hex << randomSuffix() << ".tmp";
    return target.parent_path() / name.str();
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        // write may take less than it was offered: if 4 of 10 bytes went out, the next turn offers
        // the other 6.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the rename itself durable; a failure here does not undo a completed write.
void syncDirectory(const fs::path& dir) {
    // A bare file name has an empty parent path, which stands for the current directory.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Files::Files(fs::path resources, fs::path documents, fs::path caches)
    : resources_(std::move(resources)), documents_(std::move(documents)),
      caches_(std::move(caches)) {}

fs::path Files::defaultDocumentsDir() { return xdgDir("XDG_DATA_HOME", ".local/share"); }

fs::path Files::defaultCachesDir() { return xdgDir("XDG_CACHE_HOME", ".cache"); }

std::optional<std::string> Files::read(const fs::path& p) {
    std::error_code ec;
    // Folders and devices are turned away before opening; a link to a regular file passes. An
    // empty file yields an empty string, not nullopt.
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

bool Files::writeAtomic(const fs::path& p, std::string_view data, bool durable) {
    if (p.filename().empty()) return false;
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);  // one look, not two: every tap saves
    if (fs::exists(status) && !fs::is_regular_file(status)) return false;
    const fs::path temp = temporaryBeside(p);
    // O_EXCL makes the open fail if the name is already taken, so an existing file is never
    // truncated or shared.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The sync has to come before the rename; otherwise a power cut could leave the new name on
    // data that never reached the disk.
    const bool written = writeAll(fd, data) && (!durable || ::fsync(fd) == 0);
    // Closed even after a failed write, so the descriptor does not leak; close can itself report a
    // late write error.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), p.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The new content is already in place here, so the outcome of this sync does not change the
    // result.
    if (durable) syncDirectory(p.parent_path());
    return true;
}

void Files::removeStaleTemporaries(const fs::path& p) {
    const std::string prefix = temporaryPrefix(p);
    for (const std::string& name : list(p.parent_path().empty() ? fs::path(".") : p.parent_path())) {
        // The 4 is the length of ".tmp"; the strict comparison demands at least one character
        // between prefix and ending.
        if (name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".tmp")) {
            std::error_code ec;
            fs::remove(p.parent_path() / name, ec);
        }
    }
}

bool Files::remove(const fs::path& p) {
    std::error_code ec;
    const auto removed = fs::remove_all(p, ec);
    // remove_all counts what it deleted: 0 means nothing was there, and the largest value signals
    // an error.
    return !ec && removed != static_cast<std::uintmax_t>(-1) && removed > 0;
}

bool Files::rename(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

std::vector<std::string> Files::list(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, and an error midway ends it with the
    // names found so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Files::isFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool Files::ensureDir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // create_directories returns false for a folder that already exists, so its result is not
    // used; the error code and a second look decide.
    return !ec && fs::is_directory(dir, ec);
}

bool Files::canRead(const fs::path& p) { return static_cast<bool>(std::ifstream(p, std::ios::binary)); }

std::optional<std::uintmax_t> Files::regularFileSize(const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    // file_size may also succeed on things other than regular files, hence the type check.
    if (ec || !fs::is_regular_file(p, ec)) return std::nullopt;
    return size;
}

bool Files::isPlainFile(const fs::path& p) {
    std::error_code ec;
    // symlink_status looks at the link itself, where is_regular_file would follow it.
    return fs::symlink_status(p, ec).type() == fs::file_type::regular && !ec;
}

bool Files::copy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // Without copy options an existing target counts as an error, so nothing is overwritten.
    return fs::copy_file(from, to, ec) && !ec;
}

}  // namespace dv
