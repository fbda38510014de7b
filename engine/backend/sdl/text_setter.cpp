/*
 * Turns a text request into either pixel dimensions or a finished surface. Measuring and rendering
 * take the same path: pick a primary and a fallback font, lay the text out through callbacks that
 * ask those fonts for coverage and run widths, then derive one set of line metrics for the whole
 * text. The size searches repeat that measurement on a copy of the request. Direction and script
 * are state kept on the font itself, so they are set again before each run is measured or drawn.
 */
#include "engine/backend/sdl/text_setter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace dv::sdl {
namespace {

// What the shaper is told a run is written in. Runs of the language's face take its
// script; numbers inside a right-to-left text and the fallback's runs are Latin or
// common characters.
const char* scriptOf(const LayoutSegment& seg, const FontLibrary::Face& face) {
    if (seg.fallback) return "Latn";
    // A run against the face's own direction, such as a number inside right-to-left text, is
    // tagged as common script.
    if (seg.rightToLeft != face.rightToLeft) return "Zyyy";
    // Script tags have four letters; a face with a name of another length falls back to the common
    // tag.
    return face.script.size() == 4 ? face.script.c_str() : "Zyyy";
}

// Must run before each sizing or rendering call, since the font keeps the settings of the previous
// run. Measuring and drawing both go through here, so a run is shaped alike in both.
void prepare(TTF_Font* font, const LayoutSegment& seg, const FontLibrary::Face& face) {
    TTF_SetFontDirection(font, seg.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, scriptOf(seg, face));
}

// Glyphs are white everywhere, so pieces are combined by keeping the stronger cover.
void blitCover(SDL_Surface* piece, SDL_Surface* target, int left, int top) {
    // The loop below reads whole 32-bit pixels with alpha in the top byte, so a piece in another
    // format is converted first; the copy is freed at the end, while the piece stays the caller's.
    SDL_Surface* src = piece->format->format == SDL_PIXELFORMAT_ARGB8888
                           ? piece
                           : SDL_ConvertSurfaceFormat(piece, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!src) return;
    SDL_LockSurface(src);
    SDL_LockSurface(target);
    for (int y = 0; y < src->h; ++y) {
        const int ty = top + y;
        // Pieces may reach past the target's edges; rows and columns outside it are skipped.
        if (ty < 0 || ty >= target->h) continue;
        const auto* from =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + ty * target->pitch);
        for (int x = 0; x < src->w; ++x) {
            const int tx = left + x;
            if (tx < 0 || tx >= target->w) continue;
            const Uint32 a = from[x] >> 24;
            // Taking the larger alpha keeps overlaps intact: cover 40 over an existing 200 leaves
            // 200, so the empty margin of one piece can't erase its neighbour.
            if (a > (to[tx] >> 24)) to[tx] = (a << 24) | 0x00FFFFFFu;
        }
    }
    SDL_UnlockSurface(target);
    SDL_UnlockSurface(src);
    if (src != piece) SDL_FreeSurface(src);
}

// Left edge of a line inside the text's width: for width 100 and a line of 60, that is 0, 40 or 20
// for left, right and center.
int lineLeft(TextAlign align, int width, int lineWidth) {
    switch (align) {
        case TextAlign::Left: return 0;
        case TextAlign::Right: return width - lineWidth;
        case TextAlign::Center: break;
    }
    return (width - lineWidth) / 2;
}

}  // namespace

TextSetter::Fonts TextSetter::fontsFor(const TextRequest& request) {
    Fonts f;
    f.face = request.face ? request.face : &fonts_.defaultFace();
    f.primary = fonts_.font(*f.face, request.size, request.bold);
    f.fallback = fonts_.fallbackFont(request.size, request.bold);
    // If only the fallback opened it becomes the primary, so a null primary afterwards means that
    // there is no font at all.
    if (!f.primary) std::swap(f.primary, f.fallback);
    // One font in both roles would add nothing as a fallback.
    if (f.fallback == f.primary) f.fallback = nullptr;
    return f;
}

// The callbacks hold plain pointers to the fonts and the face, so the result must not outlive
// them.
GlyphSource TextSetter::glyphSource(const Fonts& fonts) const {
    GlyphSource g;
    TTF_Font* primary = fonts.primary;
    TTF_Font* fallback = fonts.fallback;
    const FontLibrary::Face& face = *fonts.face;
    g.primaryHas = [primary](char32_t c) { return TTF_GlyphIsProvided32(primary, c) != 0; };
    if (fallback) {
        g.fallbackHas = [fallback](char32_t c) { return TTF_GlyphIsProvided32(fallback, c) != 0; };
    }
    g.measure = [primary, fallback, &face](std::u32string_view run, bool useFallback, bool rtl) {
        TTF_Font* font = useFallback && fallback ? fallback : primary;
        const LayoutSegment seg{std::u32string(run), useFallback, rtl, 0};
        prepare(font, seg, face);
        int w = 0;
        TTF_SizeUTF8(font, encodeUtf8(run).c_str(), &w, nullptr);
        return w;
    };
    return g;
}

TextLayout TextSetter::layout(const TextRequest& request, const Fonts& fonts) {
    LayoutOptions options;
    options.wrapWidth = std::max(0, request.wrapWidth);
    options.rightToLeft = fonts.face->rightToLeft;
    options.locale = fonts.face->locale;
    options.limits = limits_;
    return layoutText(decodeUtf8(request.text), glyphSource(fonts), options);
}

// The fallback's metrics count only when a segment uses it. With ascent and descent of 18 and 5
// for the primary and 20 and 4 for the fallback, the height is 20 + 5 = 25.
TextSetter::Metrics TextSetter::metricsOf(const TextLayout& layout, const Fonts& fonts) {
    bool usesFallback = false;
    for (const LayoutLine& line : layout.lines) {
        for (const LayoutSegment& seg : line.segments) usesFallback |= seg.fallback;
    }
    Metrics m;
    int descent = 0;
    for (TTF_Font* f : {fonts.primary, usesFallback ? fonts.fallback : nullptr}) {
        if (!f) continue;
        m.ascent = std::max(m.ascent, TTF_FontAscent(f));
        // SDL_ttf reports the descent as a negative number below the baseline.
        descent = std::max(descent, -TTF_FontDescent(f));
        m.lineSkip = std::max(m.lineSkip, TTF_FontLineSkip(f));
    }
    m.height = m.ascent + descent;
    // Lines advance by at least the full height, so neighbouring lines don't overlap by these
    // metrics.
    m.lineSkip = std::max(m.lineSkip, m.height);
    return m;
}

TextSetter::Extent TextSetter::measure(const TextRequest& request) {
    Extent e;
    const Fonts fonts = fontsFor(request);
    if (!fonts.primary) return e;
    const TextLayout l = layout(request, fonts);
    const Metrics m = metricsOf(l, fonts);
    e.ok = true;
    e.width = l.width;
    e.height = m.height + m.lineSkip * static_cast<int>(l.lines.size() - 1);
    e.brokeWords = l.brokeWords;
    return e;
}

SDL_Surface* TextSetter::render(const TextRequest& request) {
    if (request.text.empty()) return nullptr;
    const Fonts fonts = fontsFor(request);
    if (!fonts.primary) return nullptr;
    const TextLayout l = layout(request, fonts);
    const Metrics m = metricsOf(l, fonts);
    // At least one pixel each way, so that a text without width still gets a surface.
    const int w = std::max(1, l.width);
    const int h = std::max(1, m.height + m.lineSkip * static_cast<int>(l.lines.size() - 1));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Transparent white, so scaling never darkens the glyphs' edges.
    SDL_FillRect(out, nullptr, 0x00FFFFFFu);
    const SDL_Color white{255, 255, 255, 255};
    int top = 0;
    for (const LayoutLine& line : l.lines) {
        int x = lineLeft(request.align, w, line.width);
        for (const LayoutSegment& seg : line.segments) {
            TTF_Font* font = seg.fallback && fonts.fallback ? fonts.fallback : fonts.primary;
            prepare(font, seg, *fonts.face);
            const std::string utf8 = encodeUtf8(seg.text);
            if (SDL_Surface* piece = TTF_RenderUTF8_Blended(font, utf8.c_str(), white)) {
                // Puts all faces on one baseline: with a line ascent of 20, a font of ascent 18
                // starts 2 pixels lower.
                blitCover(piece, out, x, top + m.ascent - TTF_FontAscent(font));
                SDL_FreeSurface(piece);
            }
            // Advances by the width from the layout even if the piece failed to render, so later
            // segments keep their place.
            x += seg.width;
        }
        top += m.lineSkip;
    }
    return out;
}

void TextSetter::freeSurface(SDL_Surface* surface) { SDL_FreeSurface(surface); }

int TextSetter::sizeToFitBox(TextRequest request, int boxHeight) {
    const int asked = std::max(kSmallestSize, request.size);
    const auto fits = [&](int size, bool mayCut) {
        request.size = size;
        const Extent e = measure(request);
        // Without a font nothing can be measured; counting that as a fit ends the search at the
        // asked size.
        return !e.ok || (e.height <= boxHeight && (mayCut || !e.brokeWords));
    };
    // Largest size in [lo, hi] that fits, or 0; fitting is taken as monotonic in size.
    const auto largest = [&](int lo, int hi, bool mayCut) {
        int found = 0;
        while (lo <= hi) {
            // Rounds up, so the upper half is tried first. From 12 to 19 it tries 16; if that
            // fits, 18, then 17 if 18 fails, and 16 stands if 17 fails too.
            const int mid = lo + (hi - lo + 1) / 2;
            if (fits(mid, mayCut)) {
                found = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return found;
    };
    if (fits(asked, false)) return asked;
    // For an asked size of 20 this searches 12 to 19 without cut words; only then does the next
    // step allow cuts, from 6 to 19.
    if (const int s = largest(std::max(kSmallestSize, asked * 6 / 10), asked - 1, false)) return s;
    if (const int s = largest(kSmallestSize, asked - 1, true)) return s;
    // Returned even though the text is still too tall at this size.
    return kSmallestSize;
}

int TextSetter::sizeToFitWidth(TextRequest request, int maxWidth) {
    // The result starts at the smallest size, which is what comes back when no size is narrow
    // enough.
    int lo = kSmallestSize, hi = std::max(kSmallestSize, request.size), found = kSmallestSize;
    request.size = hi;
    const Extent first = measure(request);
    if (!first.ok || first.width <= maxWidth) return hi;
    hi -= 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        request.size = mid;
        if (measure(request).width <= maxWidth) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

std::u32string TextSetter::missingGlyphs(std::string_view text, const FontLibrary::Face& face,
                                         bool bold) {
    TextRequest request;
    request.face = &face;
    request.bold = bold;
    Fonts fonts = fontsFor(request);
    GlyphSource g;
    // The face itself must be there: the fallback alone does not count as the face.
    if (fonts.primary && fonts_.font(face, request.size, bold) == fonts.primary) {
        g = glyphSource(fonts);
    }
    return missingCharacters(decodeUtf8(text), g);
}

}  // namespace dv::sdl
