#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_limits.h"

namespace dv::sdl {

// Code points of UTF-8 text; a malformed byte becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

// What the layout needs to know about the two faces a text is set in: the
// language's own face and the fallback that supplies the characters it lacks.
struct GlyphSource {
    std::function<bool(char32_t)> primaryHas;
    std::function<bool(char32_t)> fallbackHas;  // may be empty: no fallback face
    // Advance width of a run set in one face, in pixels.
    std::function<int(std::u32string_view run, bool fallback, bool rightToLeft)> measure;
};

struct LayoutOptions {
    int wrapWidth = 0;         // 0: lines break only at "\n"
    bool rightToLeft = false;  // the paragraph direction of the language
    std::string locale;        // ICU locale id of the language; empty: the root rules
    TextLimits limits;         // what is cut before layout
};

// A run drawn in one face and one direction. A right-to-left run keeps its logical
// order; the shaper lays it out from the right.
struct LayoutSegment {
    std::u32string text;
    bool fallback = false;
    bool rightToLeft = false;
    int width = 0;
};

struct LayoutLine {
    std::vector<LayoutSegment> segments;  // in visual order, left to right
    int width = 0;
};

struct TextLayout {
    std::vector<LayoutLine> lines;
    int width = 0;            // of the widest line
    bool brokeWords = false;  // a word wider than the wrap width had to be cut
};

// Breaks the text into lines at "\n" and where the line breaking rules of Unicode
// allow (between words, found by dictionary in Thai; between CJK characters but not
// before closing punctuation); a word that cannot fit is cut between clusters. Each
// cluster gets the face that has it, and every line is ordered for display by the
// bidirectional algorithm: numbers and Latin words inside a right-to-left paragraph
// read left to right, the rest right to left. The text is first held to
// options.limits (boundedText); the work then grows with its length times the log
// of the longest word's length.
TextLayout layoutText(std::u32string_view text, const GlyphSource& glyphs,
                      const LayoutOptions& options);

// The text cut to at most limits.maxChars code points, with the code points of a
// cluster beyond limits.maxClusterChars left out.
std::u32string boundedText(std::u32string_view text, const TextLimits& limits,
                           const std::string& locale);

// Characters of text that neither face has (line breaks and other controls aside).
std::u32string missingCharacters(std::u32string_view text, const GlyphSource& glyphs);

}  // namespace dv::sdl
