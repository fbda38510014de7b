/*
 * Finds font files through fontconfig and opens them with SDL_ttf, caching both steps. A language
 * leads to a face, the face's family and boldness to a resolved file, and the file with its size
 * to an open font. Resolved files and open fonts stay cached for the life of the library, which
 * owns the fonts and closes them in its destructor, so callers must neither close them nor keep
 * them longer.
 */
#include "engine/backend/sdl/font_library.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <utility>

namespace dv::sdl {
namespace {

// Family lists in fontconfig syntax: the first installed one wins.
constexpr const char* kDefaultFamily = "DejaVu Sans,Noto Sans";
// Latin, Cyrillic, Greek, digits and the common punctuation.
constexpr const char* kFallbackFamily = "Noto Sans,DejaVu Sans";

// An empty file means that nothing was found.
struct Match {
    std::string file;
    std::string family;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
};

Match matchFont(const std::string& family, bool bold) {
    Match m;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return m;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // fontconfig expects both substitutions before matching: the first applies the configured
    // rules, the second fills in what the pattern leaves unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    if (found) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to the found pattern, so it is copied before that pattern is
            // destroyed.
            m.file = reinterpret_cast<const char*>(file);
        }
        FcChar8* name = nullptr;
        if (FcPatternGetString(found, FC_FAMILY, 0, &name) == FcResultMatch && name) {
            m.family = reinterpret_cast<const char*>(name);
        }
        // The CJK faces share one collection file; the index picks the regional face.
        int index = 0;
        if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) m.index = index;
        int weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(found, FC_WEIGHT, 0, &weight) == FcResultMatch) m.weight = weight;
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return m;
}

}  // namespace

FontLibrary::FontLibrary(const Logger* log)
    : log_(log), default_{kDefaultFamily, "", false, ""}, fallback_{kFallbackFamily, "", false, ""} {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_ && log_) log_->line(std::string("FONTS: cannot start SDL_ttf: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
    // Fonts have to be closed while SDL_ttf is still running, hence before TTF_Quit.
    for (auto& [key, font] : open_) TTF_CloseFont(font);
    if (ttfReady_) TTF_Quit();
}

void FontLibrary::registerLanguage(const std::string& lang, Face face) {
    // A language registered without a family still gets the default one, while its other settings
    // are kept.
    if (face.family.empty()) face.family = kDefaultFamily;
    languages_[lang] = std::move(face);
}

const FontLibrary::Face& FontLibrary::faceFor(const std::string& lang) const {
    const auto it = languages_.find(lang);
    return it != languages_.end() ? it->second : default_;
}

const FontLibrary::Resolved& FontLibrary::resolved(const std::string& family, bool bold) {
    const auto key = std::make_pair(family, bold);
    // Failed matches are stored too, so a missing family is not searched for again.
    if (const auto it = files_.find(key); it != files_.end()) return it->second;
    const Match m = matchFont(family, bold);
    Resolved r;
    r.file = m.file;
    r.family = m.family;
    r.index = m.index;
    // fontconfig returns the nearest font, which may lack a bold cut. A request for bold answered
    // with a regular weight sets this flag, and the strokes are thickened by SDL_ttf instead.
    r.synthesizeBold = bold && m.weight < FC_WEIGHT_DEMIBOLD;
    return files_.emplace(key, std::move(r)).first->second;
}

std::string FontLibrary::fileFor(const Face& face, bool bold) {
    return resolved(face.family, bold).file;
}

std::string FontLibrary::familyFor(const Face& face, bool bold) {
    return resolved(face.family, bold).family;
}

TTF_Font* FontLibrary::font(const Face& face, int size, bool bold) {
    if (!ttfReady_ || size <= 0) return nullptr;
    const Resolved& r = resolved(face.family, bold);
    // Keyed by file rather than family, so two families that resolve to the same file share one
    // open font. The bold flag belongs in the key because the style is set on the font itself.
    const auto key = std::make_tuple(r.file, r.index, size, r.synthesizeBold);
    if (const auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* f = r.file.empty() ? nullptr : TTF_OpenFontIndex(r.file.c_str(), size, r.index);
    if (!f) {
        // Failures are logged once per family, whatever the size or weight; opening is still tried
        // again on later calls.
        bool& logged = failedLogged_[face.family];
        if (!logged && log_) {
            log_->line("FONTS: no usable font for \"" + face.family + "\"" +
                       (r.file.empty() ? std::string() : ": " + std::string(TTF_GetError())));
        }
        logged = true;
        return nullptr;
    }
    TTF_SetFontStyle(f, r.synthesizeBold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    open_.emplace(key, f);
    return f;
}

}  // namespace dv::sdl
