#include "engine/backend/sdl/language_faces.h"

#include <array>
#include <string>

namespace dv::sdl {
namespace {

// Debian's Noto families (fonts-noto-core, fonts-noto-cjk). The four CJK faces live
// in one collection file; fontconfig hands back the index of the regional one.
constexpr std::array kFaces = {
    LanguageFace{"en", "Noto Sans", "Latn"},
    LanguageFace{"zhs", "Noto Sans CJK SC", "Hani"},
    LanguageFace{"ja", "Noto Sans CJK JP", "Hani"},
    LanguageFace{"hi", "Noto Sans Devanagari", "Deva"},
    LanguageFace{"ko", "Noto Sans CJK KR", "Hang"},
    LanguageFace{"ido", "Noto Sans", "Latn"},
    LanguageFace{"ar", "Noto Sans Arabic", "Arab", true},
    LanguageFace{"bn", "Noto Sans Bengali", "Beng"},
    LanguageFace{"pa", "Noto Sans Gurmukhi", "Guru"},
    LanguageFace{"vi", "Noto Sans", "Latn"},
    LanguageFace{"zht", "Noto Sans CJK TC", "Hani"},
    LanguageFace{"th", "Noto Sans Thai", "Thai"},
    LanguageFace{"tl", "Noto Sans", "Latn"},
    LanguageFace{"ru", "Noto Sans", "Cyrl"},
    LanguageFace{"pt", "Noto Sans", "Latn"},
};

}  // namespace

std::span<const LanguageFace> languageFaces() { return kFaces; }

void registerLanguageFaces(FontLibrary& fonts) {
    for (const LanguageFace& f : kFaces) {
        fonts.registerLanguage(std::string(f.lang),
                               FontLibrary::Face{std::string(f.family), std::string(f.script),
                                                 f.rightToLeft});
    }
}

}  // namespace dv::sdl
