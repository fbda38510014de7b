/*
 * Maps caption modes to setting names and back; the reverse lookup compares against the forward
 * one, so each spelling lives in one place.
 */
#include "engine/caption_mode.h"

namespace dv {

const char* captionModeName(CaptionMode mode) {
    switch (mode) {
        case CaptionMode::Always: return "always";
        case CaptionMode::OnHover: return "hover";
        case CaptionMode::Off: return "off";
    }
    return "always";
}

std::optional<CaptionMode> captionModeNamed(std::string_view name) {
    // A mode left out here has no way back from its name.
    for (const CaptionMode m : {CaptionMode::Always, CaptionMode::OnHover, CaptionMode::Off}) {
        if (name == captionModeName(m)) return m;
    }
    return std::nullopt;
}

}  // namespace dv
