#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include "engine/backend/libzip_extractor.h"
#include "engine/log_text.h"

namespace dv {

namespace fs = std::filesystem;

namespace {

struct ArchiveCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using EntryFile = std::unique_ptr<zip_file_t, FileCloser>;

struct Entry {
    zip_uint64_t index;
    std::string name;
    bool folder;
};

ZipResult failure(std::string error) {
    ZipResult r;
    r.error = std::move(error);
    return r;
}

// Why an entry name would land outside the destination or is beyond the limits of
// a name, or "" when it is fine. Both separators count: a name written on Windows
// may use either.
std::string unsafeName(const std::string& name, const ZipLimits& limits) {
    if (name.empty()) return "empty entry name";
    if (name.size() > limits.maxNameBytes)
        return "name longer than " + std::to_string(limits.maxNameBytes) + " bytes";
    if (name.front() == '/' || name.front() == '\\') return "absolute path";
    if (name.size() >= 2 && name[1] == ':') return "drive path";
    std::uint64_t depth = 0;
    std::size_t start = 0;
    while (start < name.size()) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (end - start == 2 && name.compare(start, 2, "..") == 0)
            return "parent folder component";
        if (++depth > limits.maxDepth)
            return "more than " + std::to_string(limits.maxDepth) + " folders deep";
        start = end + 1;
    }
    return "";
}

bool isSymlink(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
    // Only Unix-style attributes carry a file type in the upper half.
    return opsys != ZIP_OPSYS_DOS && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Reads the whole directory of the archive and refuses it before anything is written.
std::string collectEntries(zip_t* za, const ZipLimits& limits, std::vector<Entry>& entries) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count > 0 && static_cast<std::uint64_t>(count) > limits.maxEntries)
        return "refused archive: it holds more than " + std::to_string(limits.maxEntries) +
               " entries";
    std::uint64_t files = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(za, index, 0);
        if (raw == nullptr) return "unreadable entry name";
        const std::string name(raw);
        if (const std::string why = unsafeName(name, limits); !why.empty())
            return "refused entry " + loggedName(name) + ": " + why;
        if (isSymlink(za, index)) return "refused entry " + loggedName(name) + ": symbolic link";
        const bool folder = name.back() == '/' || name.back() == '\\';
        if (!folder && ++files > limits.maxFiles)
            return "refused archive: it holds more than " + std::to_string(limits.maxFiles) +
                   " files";
        entries.push_back({index, name, folder});
    }
    return "";
}

// What the whole archive may inflate to under the limits.
std::uint64_t inflationBudget(const fs::path& archive, const ZipLimits& limits) {
    std::error_code ec;
    const std::uint64_t size = fs::file_size(archive, ec);
    const std::uint64_t byRatio =
        ec || size > limits.maxTotalBytes / std::max<std::uint64_t>(limits.maxRatio, 1)
            ? limits.maxTotalBytes
            : size * limits.maxRatio;
    return std::min(limits.maxTotalBytes, std::max(byRatio, limits.smallArchiveBytes));
}

// The sizes the archive declares, checked before anything is written. The bytes
// really inflated are counted again while extracting, as a declared size can lie.
std::string checkDeclaredSizes(zip_t* za, const std::vector<Entry>& entries,
                               std::uint64_t budget) {
    std::uint64_t total = 0;
    for (const Entry& e : entries) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, e.index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
        total += std::min<std::uint64_t>(st.size, budget + 1);
        if (total > budget) return "refused archive: it inflates beyond its size limit";
    }
    return "";
}

// A link already present in the destination (left there by anything) would carry
// the entry outside it: every part of the path below the destination must be a real
// folder or, for the last one, absent or a plain file.
std::string linkInTheWay(const fs::path& root, const fs::path& target, const std::string& name) {
    fs::path at = root;
    for (const fs::path& part : target.lexically_relative(root)) {
        at /= part;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(at, ec)))
            return "refused entry " + loggedName(name) + ": a link in the destination is in the way";
    }
    return "";
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string extractFile(zip_t* za, const Entry& e, const fs::path& target,
                        std::vector<fs::path>& written, std::uint64_t& budget) {
    EntryFile in(zip_fopen_index(za, e.index, 0));
    if (!in) return "cannot open entry " + loggedName(e.name) + ": " + zip_strerror(za);
    // O_NOFOLLOW: a link put in place since the check is not followed either.
    const int fd =
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + loggedName(e.name);
    written.push_back(target);
    char buffer[64 * 1024];
    std::string why;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            why = "cannot read entry " + loggedName(e.name) + ": " + zip_file_strerror(in.get());
            break;
        }
        if (n == 0) break;
        if (static_cast<std::uint64_t>(n) > budget) {
            why = "refused archive: it inflates beyond its size limit";
            break;
        }
        budget -= static_cast<std::uint64_t>(n);
        if (!writeAll(fd, buffer, static_cast<std::size_t>(n))) {
            why = "cannot write " + loggedName(e.name);
            break;
        }
    }
    if (::close(fd) != 0 && why.empty()) why = "cannot write " + loggedName(e.name);
    return why;
}

// Undoes a half-done extraction: the files written so far, then the folders made
// for them (each the top of a tree that only this extraction wrote into).
void rollBack(const std::vector<fs::path>& written, const std::vector<fs::path>& madeDirs) {
    std::error_code ec;
    for (const fs::path& p : written) fs::remove(p, ec);
    for (auto it = madeDirs.rbegin(); it != madeDirs.rend(); ++it) fs::remove_all(*it, ec);
}

// Creates dir and any missing parents, walking down from the top one part at a
// time, so the work grows with the name's length, not with its square. Only the
// topmost folder made is remembered: everything below it is this extraction's own.
bool makeDirs(const fs::path& dir, std::vector<fs::path>& madeDirs) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    fs::path at;
    bool made = false;
    for (const fs::path& part : dir) {
        at /= part;
        if (!made && fs::is_directory(at, ec)) continue;
        const bool created = fs::create_directory(at, ec);
        if (!created && !fs::is_directory(at, ec)) return false;
        if (created && !made) {
            madeDirs.push_back(at);
            made = true;
        }
    }
    return true;
}

}  // namespace

ZipResult extractZipNow(const fs::path& archive, const fs::path& destination,
                        const ZipLimits& limits) {
    int code = 0;
    Archive za(zip_open(archive.c_str(), ZIP_RDONLY, &code));
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        ZipResult r = failure("cannot open " + archive.filename().string() + ": " +
                              zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return r;
    }
    std::vector<Entry> entries;
    if (std::string why = collectEntries(za.get(), limits, entries); !why.empty())
        return failure(std::move(why));
    std::uint64_t budget = inflationBudget(archive, limits);
    if (std::string why = checkDeclaredSizes(za.get(), entries, budget); !why.empty())
        return failure(std::move(why));

    std::vector<fs::path> written, madeDirs;
    ZipResult result;
    const fs::path root = destination.lexically_normal();
    // The destination itself may be made, not the folder it goes in: a data folder
    // removed while the game runs is not made again behind the lock's back.
    std::error_code ec;
    if (!fs::is_directory(root.parent_path(), ec))
        return failure("the folder to unpack into is gone");
    if (!makeDirs(root, madeDirs)) return failure("cannot create the destination folder");
    for (const Entry& e : entries) {
        const fs::path target = (root / e.name).lexically_normal();
        const fs::path folder = e.folder ? target : target.parent_path();
        std::string why = linkInTheWay(root, target, e.name);
        if (why.empty() && !makeDirs(folder, madeDirs)) why = "cannot create folder for " + loggedName(e.name);
        if (why.empty() && !e.folder) why = extractFile(za.get(), e, target, written, budget);
        if (!why.empty()) {
            rollBack(written, madeDirs);
            return failure(std::move(why));
        }
        if (!e.folder) result.files.push_back(e.name);
    }
    result.ok = true;
    return result;
}

}  // namespace dv
