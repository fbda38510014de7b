#include "engine/backend/sdl/language_faces.h"

#include <array>
#include <string>

namespace dv::sdl {
namespace {

// Debian's Noto families (fonts-noto-core, fonts-noto-cjk). The four CJK faces live
// in one collection file; fontconfig hands back the index of the regional one.
constexpr std::array kFaces = {
    LanguageFace{"en", "en", "Noto Sans", "Latn"},
    LanguageFace{"zhs", "zh_Hans", "Noto Sans CJK SC", "Hani"},
    LanguageFace{"ja", "ja", "Noto Sans CJK JP", "Hani"},
    LanguageFace{"hi", "hi", "Noto Sans Devanagari", "Deva"},
    LanguageFace{"ko", "ko", "Noto Sans CJK KR", "Hang"},
    LanguageFace{"ido", "id", "Noto Sans", "Latn"},
    // The UI cut: the same letters with the line height of the Latin faces, so
    // wrapped texts are not shrunk to fit its taller lines.
    LanguageFace{"ar", "ar", "Noto Sans Arabic UI", "Arab", true},
    LanguageFace{"bn", "bn", "Noto Sans Bengali", "Beng"},
    LanguageFace{"pa", "pa", "Noto Sans Gurmukhi", "Guru"},
    LanguageFace{"vi", "vi", "Noto Sans", "Latn"},
    LanguageFace{"zht", "zh_Hant", "Noto Sans CJK TC", "Hani"},
    LanguageFace{"th", "th", "Noto Sans Thai", "Thai"},
    LanguageFace{"tl", "fil", "Noto Sans", "Latn"},
    LanguageFace{"ru", "ru", "Noto Sans", "Cyrl"},
    LanguageFace{"pt", "pt", "Noto Sans", "Latn"},
};

}  // namespace

// The table is a constant of static lifetime, so the span stays valid throughout the program.
std::span<const LanguageFace> languageFaces() { return kFaces; }

void registerLanguageFaces(FontLibrary& fonts) {
    for (const LanguageFace& f : kFaces) {
        // The library is keyed by the message-table code, not the locale: "zhs" is registered with
        // locale "zh_Hans". Face takes its values in another order than LanguageFace, with the
        // locale last, so a field added to either must be matched here.
        fonts.registerLanguage(std::string(f.lang),
                               FontLibrary::Face{std::string(f.family), std::string(f.script),
                                                 f.rightToLeft, std::string(f.locale)});
    }
}

}  // namespace dv::sdl
