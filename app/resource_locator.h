#pragma once
#include <filesystem>
#include <vector>

namespace dv {

// Where the resources may be, beside the running program: `resources/` next to it in
// a build tree, `../share/dustvale` after installation. Nearest first.
std::vector<std::filesystem::path> resourceCandidates(const std::filesystem::path& executable);
// The first candidate that exists, or empty.
std::filesystem::path findResources(const std::filesystem::path& executable);
// The running program, from /proc/self/exe.
std::filesystem::path currentExecutable();

}  // namespace dv
