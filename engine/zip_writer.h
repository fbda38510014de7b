#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace dv {

struct ZipEntry {
    std::string name;     // path inside the archive; a trailing '/' makes a folder
    std::string bytes;    // contents, or the link target for a symbolic link
    bool symlink = false;
};

// Writes a zip archive of the entries, in order, replacing any file at path. Used by
// tests and tools that build content packages. False (with a reason) on failure.
// With no entries no file is written at all (libzip never writes an empty archive).
bool writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries,
              std::string* error = nullptr);

}  // namespace dv
