#pragma once
#include <optional>
#include <string_view>

namespace dv {

// How the spots' captions show: drawn over every view, only beside the pointer,
// or not at all.
enum class CaptionMode { Always, OnHover, Off };

// "always", "hover", "off": the names of the setting display.captions.
const char* captionModeName(CaptionMode mode);
std::optional<CaptionMode> captionModeNamed(std::string_view name);

}  // namespace dv
