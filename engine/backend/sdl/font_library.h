#pragma once
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "engine/logger.h"

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;  // as SDL_ttf declares it

namespace dv::sdl {

// The system fonts: files found through fontconfig, opened lazily per (file, face
// index, size, style) and kept. Each language may have a face of its own (family,
// shaping script, direction); texts without a registered language use the default
// face. Characters a face lacks (Latin letters, digits or punctuation in a Thai or
// Arabic face) are drawn with the fallback family.
class FontLibrary {
public:
    explicit FontLibrary(const Logger* log = nullptr);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // How texts of one language are set. family is a fontconfig pattern such as
    // "Noto Sans Arabic"; script an ISO 15924 tag ("Arab"), empty for none;
    // rightToLeft selects right-to-left shaping and line order; locale is the ICU
    // locale id whose line breaking rules apply (empty: the root rules).
    struct Face {
        std::string family;
        std::string script;
        bool rightToLeft = false;
        std::string locale;
    };
    void registerLanguage(const std::string& lang, Face face);
    // The face registered for lang, or the default face.
    const Face& faceFor(const std::string& lang) const;
    const Face& defaultFace() const { return default_; }
    const Face& fallbackFace() const { return fallback_; }

    // Font of a face at a whole point size (1 point = 1 virtual pixel); null when no
    // font file can be found or opened (logged once per family).
    TTF_Font* font(const Face& face, int size, bool bold);
    TTF_Font* fallbackFont(int size, bool bold) { return font(fallback_, size, bold); }
    // The file fontconfig resolves for a face, and the family that file holds (which
    // differs from the face's when the family is not installed); empty when none.
    std::string fileFor(const Face& face, bool bold);
    std::string familyFor(const Face& face, bool bold);

private:
    struct Resolved {
        std::string file;
        std::string family;
        int index = 0;                // face within a collection (.ttc)
        bool synthesizeBold = false;  // the family has no bold face
    };
    const Resolved& resolved(const std::string& family, bool bold);

    const Logger* log_;
    Face default_;
    Face fallback_;
    std::map<std::string, Face> languages_;
    std::map<std::pair<std::string, bool>, Resolved> files_;  // (family, bold)
    std::map<std::tuple<std::string, int, int, bool>, TTF_Font*> open_;
    std::map<std::string, bool> failedLogged_;  // by family
    bool ttfReady_ = false;
};

}  // namespace dv::sdl
