#pragma once
// Builds a content package archive from a folder named after the package, and
// refuses one the game would refuse: a bad id, a broken index, a missing picture,
// an archive over the size cap, or one the game's unpacking limits would stop.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace dv::publish {

struct BuiltPackage {
    std::string id;
    std::string bytes;
};

// Writes the archive to `out`; nullopt with the reason in *why (and no file left).
std::optional<BuiltPackage> buildPackage(const std::filesystem::path& dir,
                                         const std::filesystem::path& out,
                                         std::uint64_t maxPackageBytes, std::string* why);

}  // namespace dv::publish
