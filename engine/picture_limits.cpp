/*
 * Decides from a picture's declared properties whether it may be decoded. Both check functions
 * first pass the header through judged for its size; a JPEG then goes on to judgedJpeg, which
 * looks at its frame and scans, while a PNG is settled by its size. The refusal methods answer
 * with an empty text for acceptance, and any other text ends up in why beside a nullopt. The
 * limits come from the settings or from the defaults in PictureLimits.
 */
#include "engine/picture_limits.h"

#include "engine/files.h"
#include "engine/settings.h"
#include "engine/setting_range.h"

namespace dv {
namespace {

constexpr std::int64_t kLargestSide = 65535;
constexpr std::int64_t kLargestBudget = std::int64_t{1} << 28;

std::string sizeText(std::int64_t w, std::int64_t h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

std::optional<PictureHeader> judged(const std::optional<PictureHeader>& header,
                                    const PictureLimits& limits, std::string* why) {
    if (!header) {
        if (why) *why = "its size cannot be read";
        return std::nullopt;
    }
    // An empty text means accepted. A null why is allowed throughout: the caller then gets only
    // the verdict.
    if (std::string refusal = limits.refusal(header->size); !refusal.empty()) {
        if (why) *why = std::move(refusal);
        return std::nullopt;
    }
    return header;
}

// A JPEG within the size limits is walked to the end of its scans too.
std::optional<PictureHeader> judgedJpeg(const std::optional<PictureHeader>& header,
                                        std::string_view bytes, const PictureLimits& limits,
                                        std::string* why) {
    // A header already refused passes through as nullopt, so the reason judged left in why
    // survives.
    if (!header || header->format != PictureFormat::Jpeg) return header;
    const auto shape = readJpegShape(bytes, limits.maxScans);
    std::string refusal = shape ? limits.jpegRefusal(*shape) : "its frame cannot be read";
    if (refusal.empty()) return header;
    if (why) *why = std::move(refusal);
    return std::nullopt;
}

}  // namespace

std::string PictureLimits::refusal(const PixelSize& size) const {
    const std::int64_t w = size.width, h = size.height;
    if (w < 1 || h < 1) return "its size cannot be read";
    if (w > maxWidth || h > maxHeight)
        return "it declares " + sizeText(w, h) + " pixels, more than " +
               sizeText(maxWidth, maxHeight);
    // Both sides can pass and the area still fail: by default 4096 x 1024 is exactly the budget of
    // 4194304, 4096 x 1025 is over. The 64-bit product cannot overflow, as both sides come from
    // int.
    if (w * h > maxPixels)
        return "it declares " + sizeText(w, h) + " pixels, more than " +
               std::to_string(maxPixels) + " in all";
    return "";
}

std::string PictureLimits::jpegRefusal(const JpegShape& shape) const {
    if (shape.precision != 8)
        return "it is a " + std::to_string(shape.precision) +
               "-bit JPEG, which cannot be decoded";
    if (shape.components != 1 && shape.components != 3 && shape.components != 4)
        return "it is a JPEG of " + std::to_string(shape.components) +
               " colour components, which cannot be decoded";
    // The count stops at maxScans + 1, so with the default 16 a JPEG of 500 scans arrives here as
    // 17; the text can therefore only say "more than".
    if (shape.scans > maxScans)
        return "it is a JPEG of more than " + std::to_string(maxScans) + " scans";
    return "";
}

std::uint64_t PictureLimits::maxFileBytes() const {
    // By default 4194304 * 8 + 1048576 = 34603008 bytes. The cast comes before the multiplication
    // to keep it in 64 bits.
    return static_cast<std::uint64_t>(maxPixels) * 8 + (std::uint64_t{1} << 20);
}

std::optional<PictureLimits> readPictureLimits(const Settings& settings, std::string* error) {
    PictureLimits limits;
    std::int64_t w = limits.maxWidth, h = limits.maxHeight, pixels = limits.maxPixels;
    std::int64_t scans = limits.maxScans, decodeMs = limits.maxDecodeMs;
    // The first setting that fails ends the reading, so error concerns that one, and no partly
    // filled limits are returned.
    if (!readSettingInRange(settings, "pictures.max_width", kLargestSide, w, error) ||
        !readSettingInRange(settings, "pictures.max_height", kLargestSide, h, error) ||
        !readSettingInRange(settings, "pictures.max_pixels", kLargestBudget, pixels, error) ||
        !readSettingInRange(settings, "pictures.max_jpeg_scans", 10000, scans, error) ||
        !readSettingInRange(settings, "pictures.max_decode_ms", 60000, decodeMs, error))
        return std::nullopt;
    // The upper bounds passed above, 65535 at most for these four, make the narrowing to int
    // lossless.
    limits.maxScans = static_cast<int>(scans);
    limits.maxDecodeMs = static_cast<int>(decodeMs);
    limits.maxWidth = static_cast<int>(w);
    limits.maxHeight = static_cast<int>(h);
    limits.maxPixels = pixels;
    return limits;
}

PictureLimits pictureLimits(const Settings& settings) {
    // One unusable setting discards the other four as well: the result is all defaults, never a
    // mix.
    return readPictureLimits(settings, nullptr).value_or(PictureLimits{});
}

std::optional<PictureHeader> checkPicture(const std::filesystem::path& file,
                                          const PictureLimits& limits, std::string* why) {
    const auto header = judged(readPictureHeader(file), limits, why);
    if (!header || header->format != PictureFormat::Jpeg) return header;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // Checked before the read below, which takes the whole file into memory because the scans lie
    // beyond the frame header.
    if (ec || size > limits.maxFileBytes()) {
        if (why) *why = "its file is larger than any picture allowed";
        return std::nullopt;
    }
    const auto bytes = Files::read(file);
    if (!bytes) {
        if (why) *why = "it cannot be read";
        return std::nullopt;
    }
    return judgedJpeg(header, *bytes, limits, why);
}

std::optional<PictureHeader> checkPictureBytes(std::string_view bytes, const PictureLimits& limits,
                                          std::string* why) {
    // No limit on the byte count here, since the caller already holds the bytes.
    return judgedJpeg(judged(parsePictureHeader(bytes), limits, why), bytes, limits, why);
}

}  // namespace dv
