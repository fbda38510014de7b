#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/backend.h"

namespace dv {

struct CommandLine {
    BackendOptions backend;
    bool demo = false;
    bool hotspots = false;
    std::filesystem::path galleryDir;  // set: write the gallery there and exit
    bool resourcesGiven = false;
    // Set when the program should end at once (help, version, a usage error).
    std::optional<int> exitStatus;
};

// Reads the program's options. Help and version are printed here; a usage error is
// explained on standard error and gives exit status 2.
CommandLine parseCommandLine(int argc, char** argv);

}  // namespace dv
