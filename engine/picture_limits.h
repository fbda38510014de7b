#pragma once
// How large a picture may be before it is decoded. Pictures that come from outside
// the game's own resources (packages from the server, anything in the data folder)
// declare their size in a header that anyone can write; a decoder believes it and
// allocates for it. So the declared size is read first and held to these limits,
// and only a picture within them reaches a decoder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/image_size.h"

namespace dv {

class Settings;

struct PictureLimits {
    // Far above what the game shows (news pictures of 800 x 450, icons of 500 x 300,
    // twice that for sharp screens), far below what would strain the memory or the
    // frame: a picture at the pixel budget takes 16 MiB once decoded, and the screen
    // that shows it first is built and drawn in under 100 ms.
    int maxWidth = 4096;
    int maxHeight = 4096;
    std::int64_t maxPixels = std::int64_t{2048} * 2048;
    // A progressive JPEG refines its picture scan by scan, each one a pass over every
    // pixel however few bytes it takes: ordinary encoders write about ten. A JPEG of
    // more scans is refused before decoding.
    int maxScans = 16;
    // Whatever else makes a decoder slow, it gives up on a picture after this long
    // (a picture at the pixel budget decodes in a few tens of milliseconds).
    int maxDecodeMs = 500;

    // "" when a picture of this size may be decoded, else why not.
    std::string refusal(const PixelSize& size) const;
    // The same for what a JPEG's frame and scans declare: the decoder takes 8-bit
    // samples of one (grey), three (colour) or four (CMYK) components.
    std::string jpegRefusal(const JpegShape& shape) const;
    // The largest file a picture within the limits can take: eight bytes a pixel
    // (16-bit RGBA stored without compression) and a megabyte of metadata.
    std::uint64_t maxFileBytes() const;
};

// From the settings pictures.max_width, pictures.max_height (1 to 65535),
// pictures.max_pixels (1 to 268435456), pictures.max_jpeg_scans (1 to 10000) and
// pictures.max_decode_ms (1 to 60000), the defaults for those unset. nullopt with
// *error naming the setting when one is not a whole number in its range.
std::optional<PictureLimits> readPictureLimits(const Settings& settings, std::string* error);
// The same, or the defaults when any value is unusable (a session does not start
// with one, so this only matters to code run without a session).
PictureLimits pictureLimits(const Settings& settings);

// The header of a picture that may be decoded under the limits; nullopt with *why
// otherwise: "its size cannot be read" (not a PNG or JPEG, a size below 1, a
// missing file), "it declares W x H pixels, more than ...", or for a JPEG what its
// frame or scans hold that the decoder would not take or that costs too much.
std::optional<PictureHeader> checkPicture(const std::filesystem::path& file,
                                          const PictureLimits& limits, std::string* why);
std::optional<PictureHeader> checkPictureBytes(std::string_view bytes, const PictureLimits& limits,
                                          std::string* why);

}  // namespace dv
