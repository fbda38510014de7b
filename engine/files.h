#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dv {

// The three directories of the application and whole-file operations on them.
// Nothing throws: failures return false / nullopt.
class Files {
public:
    Files(std::filesystem::path resources, std::filesystem::path documents,
          std::filesystem::path caches);

    // XDG defaults: $XDG_DATA_HOME/dustvale and $XDG_CACHE_HOME/dustvale (falling back
    // to ~/.local/share and ~/.cache).
    static std::filesystem::path defaultDocumentsDir();
    static std::filesystem::path defaultCachesDir();

    const std::filesystem::path& resourceDir() const { return resources_; }
    const std::filesystem::path& documentsDir() const { return documents_; }
    const std::filesystem::path& cachesDir() const { return caches_; }
    std::filesystem::path resource(const std::string& name) const { return resources_ / name; }

    static std::optional<std::string> read(const std::filesystem::path& p);
    // Writes a temporary file of its own beside p, then renames it over p, so p is
    // either the old or the new content, never a partial one, and two writers never
    // share a temporary. `durable` also syncs it to the disk first (a kill of the
    // process alone never loses a completed write either way). Refuses, and leaves
    // alone, a p that exists and is not a regular file (a folder, a device).
    // On failure only the temporary file is removed.
    static bool writeAtomic(const std::filesystem::path& p, std::string_view data,
                            bool durable = true);
    // Removes the temporary files that writeAtomic left beside p when a process was
    // killed mid-write. Only for a writer that knows no other one is at work on p.
    static void removeStaleTemporaries(const std::filesystem::path& p);
    // Files and whole folders; false when nothing was there or it could not be removed.
    static bool remove(const std::filesystem::path& p);
    static bool rename(const std::filesystem::path& from, const std::filesystem::path& to);
    static std::vector<std::string> list(const std::filesystem::path& dir);  // names, sorted
    static bool ensureDir(const std::filesystem::path& dir);
    static bool isFolder(const std::filesystem::path& p);  // a folder, or a link to one
    // Whether p opens for reading.
    static bool canRead(const std::filesystem::path& p);
    // The size of p when it is a regular file; nullopt for anything else.
    static std::optional<std::uintmax_t> regularFileSize(const std::filesystem::path& p);
    // A regular file that is not reached through a link.
    static bool isPlainFile(const std::filesystem::path& p);
    // Copies a file; false (and `to` left alone) when it cannot.
    static bool copy(const std::filesystem::path& from, const std::filesystem::path& to);

private:
    std::filesystem::path resources_, documents_, caches_;
};

}  // namespace dv
