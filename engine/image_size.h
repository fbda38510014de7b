#pragma once
// Pixel size of a PNG or JPEG picture, read from its header without decoding it.
// The header is walked the way the decoders walk it, so the size found here is the
// size a decoder would allocate for: a picture can be judged before it is decoded.
#include <filesystem>
#include <optional>
#include <string_view>

namespace dv {

struct PixelSize {
    int width = 0, height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

enum class PictureFormat { Png, Jpeg };

struct PictureHeader {
    PictureFormat format = PictureFormat::Png;
    PixelSize size;  // both sides at least 1
    friend bool operator==(const PictureHeader&, const PictureHeader&) = default;
};

// nullopt when the bytes are neither a PNG nor a JPEG whose frame header can be
// reached, or when the declared size is below 1 (or beyond what a decoder takes) on
// either side. A JPEG's frame header may come after large metadata segments, so
// pass the whole file.
std::optional<PictureHeader> parsePictureHeader(std::string_view bytes);
// The same from a file, reading only as far as the frame header.
std::optional<PictureHeader> readPictureHeader(const std::filesystem::path& file);

// What a JPEG decoder takes beyond the size: the sample precision and the number of
// components of its frame, whether an Adobe segment marks its colours as stored
// inverted (how CMYK pictures are written), and how many scans follow the frame
// (counted no further than `scanLimit` + 1). nullopt when the bytes are no JPEG
// whose frame header can be reached.
struct JpegShape {
    int precision = 0;
    int components = 0;
    bool adobe = false;
    int scans = 0;
};
std::optional<JpegShape> readJpegShape(std::string_view bytes, int scanLimit);

std::optional<PixelSize> imagePixelSize(const std::filesystem::path& file);

}  // namespace dv
