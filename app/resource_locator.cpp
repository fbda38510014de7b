/*
 * Derives the resource folder from the executable's own path, so the working folder does not
 * matter while that path is known.
 */
#include "app/resource_locator.h"

#include <system_error>

#ifndef DUSTVALE_INSTALL_RESOURCE_DIR
#define DUSTVALE_INSTALL_RESOURCE_DIR "share/dustvale"
#endif

namespace dv {

namespace fs = std::filesystem;

std::vector<fs::path> resourceCandidates(const fs::path& executable) {
    const fs::path dir = executable.parent_path();
    // /opt/dv/bin/dustvale gives /opt/dv/bin/resources, then /opt/dv/share/dustvale.
    return {dir / "resources", dir.parent_path() / DUSTVALE_INSTALL_RESOURCE_DIR};
}

fs::path findResources(const fs::path& executable) {
    for (const auto& candidate : resourceCandidates(executable)) {
        std::error_code ec;
        // An error counts as "not there" and the next candidate is tried.
        if (fs::is_directory(candidate, ec)) return candidate;
    }
    return {};
}

fs::path currentExecutable() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

}  // namespace dv
