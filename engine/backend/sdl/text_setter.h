#pragma once
#include <string>
#include <string_view>

#include "engine/stage.h"
#include "engine/backend/sdl/font_library.h"
#include "engine/backend/sdl/text_layout.h"

struct SDL_Surface;

namespace dv::sdl {

struct TextRequest {
    std::string_view text;
    const FontLibrary::Face* face = nullptr;  // null: the default face
    int size = 20;
    bool bold = false;
    int wrapWidth = 0;  // 0: lines break only at "\n"
    TextAlign align = TextAlign::Center;  // of the lines within the text's width
};

// Sets texts in a language's face with SDL_ttf's HarfBuzz shaping: the library's
// fallback face supplies the characters the language's face lacks, right-to-left
// paragraphs are ordered for display, and sizes can be shrunk until a text fits.
class TextSetter {
public:
    explicit TextSetter(FontLibrary& fonts) : fonts_(fonts) {}
    // What is cut off a text before it is laid out.
    void setLimits(const TextLimits& limits) { limits_ = limits; }

    struct Extent {
        int width = 0, height = 0;
        bool brokeWords = false;  // a word had to be cut to fit the wrap width
        bool ok = false;          // false: no font to measure with
    };
    Extent measure(const TextRequest& request);
    // White glyphs on a transparent surface, to be tinted when drawn; null when the
    // text is empty or no font can be opened. The caller frees it.
    SDL_Surface* render(const TextRequest& request);
    static void freeSurface(SDL_Surface* surface);  // for callers without SDL's headers

    static constexpr int kSmallestSize = 6;
    // The largest whole size up to request.size at which the text, wrapped at
    // request.wrapWidth, is no taller than boxHeight; one that cuts no word when a
    // size of at least 60% of the asked one allows.
    int sizeToFitBox(TextRequest request, int boxHeight);
    // The largest whole size up to request.size at which every line is at most
    // maxWidth wide.
    int sizeToFitWidth(TextRequest request, int maxWidth);

    // Characters of text that neither the face nor the fallback has.
    std::u32string missingGlyphs(std::string_view text, const FontLibrary::Face& face,
                                 bool bold = false);

private:
    struct Fonts {
        TTF_Font* primary = nullptr;
        TTF_Font* fallback = nullptr;
        const FontLibrary::Face* face = nullptr;
    };
    Fonts fontsFor(const TextRequest& request);
    GlyphSource glyphSource(const Fonts& fonts) const;
    TextLayout layout(const TextRequest& request, const Fonts& fonts);
    struct Metrics {
        int ascent = 0, height = 0, lineSkip = 0;
    };
    static Metrics metricsOf(const TextLayout& layout, const Fonts& fonts);

    FontLibrary& fonts_;
    TextLimits limits_;
};

}  // namespace dv::sdl
