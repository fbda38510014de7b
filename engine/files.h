#pragma once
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
    // Writes a temporary file beside p, flushes it, then renames it over p, so p is
    // either the old or the new content, never a partial one.
    static bool writeAtomic(const std::filesystem::path& p, std::string_view data);
    // Files and whole folders; false when nothing was there or it could not be removed.
    static bool remove(const std::filesystem::path& p);
    static bool rename(const std::filesystem::path& from, const std::filesystem::path& to);
    static std::vector<std::string> list(const std::filesystem::path& dir);  // names, sorted
    static bool ensureDir(const std::filesystem::path& dir);

private:
    std::filesystem::path resources_, documents_, caches_;
};

}  // namespace dv
