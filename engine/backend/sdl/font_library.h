#pragma once
#include <map>
#include <string>
#include <utility>

#include "engine/logger.h"

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;  // as SDL_ttf declares it

namespace dv::sdl {

// The system font: files found through fontconfig, opened lazily per (file, size)
// and kept. The family defaults to DejaVu Sans (then Noto Sans); a language whose
// script needs another family, direction or shaping script gets it via setLanguage.
class FontLibrary {
public:
    explicit FontLibrary(const Logger* log = nullptr);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // How texts of one language are set. family is a fontconfig pattern such as
    // "Noto Sans Arabic"; script an ISO 15924 tag ("Arab"), empty for automatic;
    // rightToLeft selects right-to-left shaping.
    struct Face {
        std::string family;
        std::string script;
        bool rightToLeft = false;
    };
    void setFace(const Face& face);
    // Picks the face registered for lang (see registerLanguage), or the default.
    void setLanguage(const std::string& lang);
    void registerLanguage(const std::string& lang, Face face);
    const Face& face() const { return face_; }

    // Font at a whole point size (1 point = 1 virtual pixel); null when no font file
    // can be found or opened (logged once).
    TTF_Font* font(int size, bool bold);
    // The file fontconfig resolves for the current family; empty when none.
    std::string fileFor(bool bold);
    // Identifies the current face in cache keys.
    const std::string& faceKey() const { return faceKey_; }

private:
    void apply(TTF_Font* f, bool synthesizeBold) const;

    const Logger* log_;
    Face face_;
    std::string faceKey_;
    std::map<std::string, Face> languages_;
    struct Resolved {
        std::string file;
        bool synthesizeBold = false;  // the family has no bold face
    };
    const Resolved& resolved(bool bold);

    std::map<std::pair<std::string, bool>, Resolved> files_;  // (family, bold)
    std::map<std::string, TTF_Font*> open_;  // by file, size, style and face
    bool failedLogged_ = false;
    bool ttfReady_ = false;
};

}  // namespace dv::sdl
