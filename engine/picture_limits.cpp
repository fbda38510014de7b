#include "engine/picture_limits.h"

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
    if (std::string refusal = limits.refusal(header->size); !refusal.empty()) {
        if (why) *why = std::move(refusal);
        return std::nullopt;
    }
    return header;
}

}  // namespace

std::string PictureLimits::refusal(const PixelSize& size) const {
    const std::int64_t w = size.width, h = size.height;
    if (w < 1 || h < 1) return "its size cannot be read";
    if (w > maxWidth || h > maxHeight)
        return "it declares " + sizeText(w, h) + " pixels, more than " +
               sizeText(maxWidth, maxHeight);
    if (w * h > maxPixels)
        return "it declares " + sizeText(w, h) + " pixels, more than " +
               std::to_string(maxPixels) + " in all";
    return "";
}

std::uint64_t PictureLimits::maxFileBytes() const {
    return static_cast<std::uint64_t>(maxPixels) * 8 + (std::uint64_t{1} << 20);
}

std::optional<PictureLimits> readPictureLimits(const Settings& settings, std::string* error) {
    PictureLimits limits;
    std::int64_t w = limits.maxWidth, h = limits.maxHeight, pixels = limits.maxPixels;
    if (!readSettingInRange(settings, "pictures.max_width", kLargestSide, w, error) ||
        !readSettingInRange(settings, "pictures.max_height", kLargestSide, h, error) ||
        !readSettingInRange(settings, "pictures.max_pixels", kLargestBudget, pixels, error))
        return std::nullopt;
    limits.maxWidth = static_cast<int>(w);
    limits.maxHeight = static_cast<int>(h);
    limits.maxPixels = pixels;
    return limits;
}

PictureLimits pictureLimits(const Settings& settings) {
    return readPictureLimits(settings, nullptr).value_or(PictureLimits{});
}

std::optional<PictureHeader> checkPicture(const std::filesystem::path& file,
                                          const PictureLimits& limits, std::string* why) {
    return judged(readPictureHeader(file), limits, why);
}

std::optional<PictureHeader> checkPictureBytes(std::string_view bytes, const PictureLimits& limits,
                                          std::string* why) {
    return judged(parsePictureHeader(bytes), limits, why);
}

}  // namespace dv
