#pragma once
// Unpacking over libzip, in the calling thread: the core of every backend's zip
// extractor, and what the tools and tests that hold no platform call.
#include <filesystem>

#include "engine/zip_extractor.h"

namespace dv {

ZipResult extractZipNow(const std::filesystem::path& archive,
                        const std::filesystem::path& destination, const ZipLimits& limits = {});

// Unpacks on a later turn of the loop, in one piece: for a platform with one thread.
ZipExtractor& loopZipExtractor();

}  // namespace dv
