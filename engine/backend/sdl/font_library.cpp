#include "engine/backend/sdl/font_library.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <utility>

namespace dv::sdl {
namespace {

// Family list in fontconfig syntax: the first installed one wins.
constexpr const char* kDefaultFamily = "DejaVu Sans,Noto Sans";

struct Match {
    std::string file;
    int weight = FC_WEIGHT_REGULAR;
};

Match matchFont(const std::string& family, bool bold) {
    Match m;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return m;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    if (found) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
            m.file = reinterpret_cast<const char*>(file);
        }
        int weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(found, FC_WEIGHT, 0, &weight) == FcResultMatch) m.weight = weight;
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return m;
}

std::string keyOf(const FontLibrary::Face& f) {
    return f.family + "|" + f.script + (f.rightToLeft ? "|rtl" : "|ltr");
}

}  // namespace

FontLibrary::FontLibrary(const Logger* log) : log_(log) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_ && log_) log_->line(std::string("FONTS: cannot start SDL_ttf: ") + TTF_GetError());
    setFace(Face{kDefaultFamily, "", false});
}

FontLibrary::~FontLibrary() {
    for (auto& [key, font] : open_) TTF_CloseFont(font);
    if (ttfReady_) TTF_Quit();
}

void FontLibrary::setFace(const Face& face) {
    face_ = face;
    if (face_.family.empty()) face_.family = kDefaultFamily;
    faceKey_ = keyOf(face_);
}

void FontLibrary::registerLanguage(const std::string& lang, Face face) {
    languages_[lang] = std::move(face);
}

void FontLibrary::setLanguage(const std::string& lang) {
    const auto it = languages_.find(lang);
    setFace(it != languages_.end() ? it->second : Face{kDefaultFamily, "", false});
}

const FontLibrary::Resolved& FontLibrary::resolved(bool bold) {
    const auto key = std::make_pair(face_.family, bold);
    if (const auto it = files_.find(key); it != files_.end()) return it->second;
    const Match m = matchFont(face_.family, bold);
    Resolved r;
    r.file = m.file;
    r.synthesizeBold = bold && m.weight < FC_WEIGHT_DEMIBOLD;
    return files_.emplace(key, std::move(r)).first->second;
}

std::string FontLibrary::fileFor(bool bold) { return resolved(bold).file; }

void FontLibrary::apply(TTF_Font* f, bool synthesizeBold) const {
    TTF_SetFontStyle(f, synthesizeBold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    if (face_.rightToLeft) TTF_SetFontDirection(f, TTF_DIRECTION_RTL);
    if (face_.script.size() == 4) TTF_SetFontScriptName(f, face_.script.c_str());
}

TTF_Font* FontLibrary::font(int size, bool bold) {
    if (!ttfReady_ || size <= 0) return nullptr;
    const Resolved& r = resolved(bold);
    const std::string key =
        r.file + "|" + std::to_string(size) + (r.synthesizeBold ? "|b|" : "|n|") + faceKey_;
    if (const auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* f = r.file.empty() ? nullptr : TTF_OpenFont(r.file.c_str(), size);
    if (!f) {
        if (!failedLogged_ && log_) {
            log_->line("FONTS: no usable font for \"" + face_.family + "\"" +
                       (r.file.empty() ? std::string() : ": " + std::string(TTF_GetError())));
        }
        failedLogged_ = true;
        return nullptr;
    }
    apply(f, r.synthesizeBold);
    open_.emplace(key, f);
    return f;
}

}  // namespace dv::sdl
