#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/logger.h"

namespace dv::sdl {

struct SheetEntry {
    std::filesystem::path picture;
    std::string caption;
};

// One PNG of thumbnails, a quarter of the screen's size each, `columns` to a row,
// with each caption under its picture and the title on top. A picture that cannot
// be read leaves its cell dark (logged). False when the sheet cannot be written.
bool writeContactSheet(const std::vector<SheetEntry>& entries, const std::string& title,
                       const std::filesystem::path& out, int columns = 8,
                       const Logger* log = nullptr);

}  // namespace dv::sdl
