#pragma once
// Pixel size of a PNG or JPEG file, read from its header without decoding it.
#include <filesystem>
#include <optional>

namespace dv {

struct PixelSize {
    int width = 0, height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// nullopt when the file cannot be read or is neither a PNG nor a baseline or
// progressive JPEG.
std::optional<PixelSize> imagePixelSize(const std::filesystem::path& file);

}  // namespace dv
