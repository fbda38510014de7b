#pragma once
#include <span>
#include <string_view>

#include "engine/backend/sdl/font_library.h"

namespace dv::sdl {

// The face every message-table language is drawn with.
struct LanguageFace {
    std::string_view lang;    // message-table code
    std::string_view locale;  // ICU locale id, for line breaking
    std::string_view family;  // fontconfig family
    std::string_view script;  // ISO 15924 tag the shaper is given
    bool rightToLeft = false;
};

std::span<const LanguageFace> languageFaces();

// Registers every entry of languageFaces() with the library.
void registerLanguageFaces(FontLibrary& fonts);

}  // namespace dv::sdl
