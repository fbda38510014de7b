#pragma once
// Builds a content package archive from a folder named after the package, and
// refuses one the game would refuse: a bad id, a broken index, a missing picture,
// an archive over the size cap, or one the game's unpacking limits would stop.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "services/backbone/backbone_settings.h"

namespace dv::publish {

struct BuiltPackage {
    std::string id;
    std::string bytes;
};

// Writes the archive to `out`, within the limits the game takes packages with (its
// size, entries, index and files caps); nullopt with the reason in *why (and no file left).
std::optional<BuiltPackage> buildPackage(const std::filesystem::path& dir,
                                         const std::filesystem::path& out,
                                         const backbone::BackboneSettings& limits, std::string* why);

}  // namespace dv::publish
