#include "engine/backend/sdl/text_layout.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace dv::sdl {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kZwnj = 0x200C, kZwj = 0x200D;

struct Range {
    char32_t lo, hi;
};

bool inRanges(char32_t c, std::initializer_list<Range> ranges) {
    for (const Range& r : ranges) {
        if (c >= r.lo && c <= r.hi) return true;
    }
    return false;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Marks that belong to the character before them: never a line break or a change
// of face in front of one.
bool isMark(char32_t c) {
    return inRanges(c, {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05C7},
                        {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
                        {0x06D6, 0x06ED}, {0x0900, 0x0903}, {0x093A, 0x094F},
                        {0x0951, 0x0957}, {0x0962, 0x0963}, {0x0981, 0x0983},
                        {0x09BC, 0x09BC}, {0x09BE, 0x09CD}, {0x09D7, 0x09D7},
                        {0x09E2, 0x09E3}, {0x0A01, 0x0A03}, {0x0A3C, 0x0A51},
                        {0x0A70, 0x0A71}, {0x0A75, 0x0A75}, {0x0E31, 0x0E31},
                        {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF},
                        {0x1DC0, 0x1DFF}, {kZwnj, kZwj}, {0x20D0, 0x20FF},
                        {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}});
}

// The joining sign of the Indic scripts: what follows it is part of the same cluster.
bool isVirama(char32_t c) { return c == 0x094D || c == 0x09CD || c == 0x0A4D; }

bool isClusterStart(std::u32string_view s, std::size_t i) {
    if (i == 0 || i >= s.size()) return true;
    return !isMark(s[i]) && !isVirama(s[i - 1]) && s[i - 1] != kZwj;
}

// Scripts written without spaces, where a line may break between any two characters.
bool isIdeographic(char32_t c) {
    return inRanges(c, {{0x2E80, 0x2FFF}, {0x3000, 0x303F}, {0x3040, 0x30FF},
                        {0x3100, 0x31FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
                        {0xF900, 0xFAFF}, {0xFF00, 0xFFEF}, {0x20000, 0x2FFFF}});
}

bool oneOf(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// Closing punctuation and small kana never start a line; opening brackets never end one.
bool mayNotStartLine(char32_t c) {
    return oneOf(c, U"、。，．：；？！）」』】〕〉》｝］’”ー・…‥ゝゞヽヾ々ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
                    U")]}.,!?:;%");
}
bool mayNotEndLine(char32_t c) { return oneOf(c, U"（「『【〔〈《｛［‘“([{"); }

bool breakBefore(std::u32string_view s, std::size_t i) {
    if (i == 0 || i >= s.size()) return false;
    const char32_t prev = s[i - 1], c = s[i];
    if (isSpace(c) || !isClusterStart(s, i)) return false;
    if (isSpace(prev)) return true;
    return (isIdeographic(prev) || isIdeographic(c)) && !mayNotStartLine(c) && !mayNotEndLine(prev);
}

// Characters that read in either direction and may be set in either face.
bool isNeutral(char32_t c) {
    return isSpace(c) || (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) ||
           (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E) || (c >= 0xA0 && c <= 0xBF) ||
           (c >= 0x2000 && c <= 0x206F && c != kZwnj && c != kZwj) || (c >= 0x2190 && c <= 0x2BFF);
}

bool isEuropeanDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isArabicDigit(char32_t c) {
    return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

bool isRightToLeft(char32_t c) {
    return inRanges(c, {{0x0590, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}});
}

// Directional classes of the bidirectional algorithm, reduced to what a
// right-to-left paragraph of plain text needs.
enum class Dir : std::uint8_t { Left, Right, European, Arabic, Neutral };

bool isNumber(Dir d) { return d == Dir::European || d == Dir::Arabic; }

// Embedding levels of a right-to-left paragraph: 1 for what reads right to left,
// 2 for runs of left-to-right text and numbers inside it.
std::vector<std::uint8_t> levelsOf(std::u32string_view s) {
    const std::size_t n = s.size();
    std::vector<Dir> dir(n, Dir::Neutral);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = s[i];
        if (isMark(c) && i > 0) {
            dir[i] = dir[i - 1];
        } else if (isEuropeanDigit(c)) {
            dir[i] = Dir::European;
        } else if (isArabicDigit(c)) {
            dir[i] = Dir::Arabic;
        } else if (isRightToLeft(c)) {
            dir[i] = Dir::Right;
        } else if (!isNeutral(c) && !isControl(c)) {
            dir[i] = Dir::Left;
        }
    }
    // A separator between two digits of a kind, and a sign beside European digits,
    // belong to the number ("29:59", "3.5", "50%").
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (dir[i] == Dir::Neutral && oneOf(s[i], U".,:/") && isNumber(dir[i - 1]) &&
            dir[i + 1] == dir[i - 1]) {
            dir[i] = dir[i - 1];
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (dir[i] != Dir::Neutral || !oneOf(s[i], U"%°$#+-\u2030\u2212")) continue;
        std::size_t j = i;
        while (j < n && dir[j] == Dir::Neutral && oneOf(s[j], U"%°$#+-\u2030\u2212")) ++j;
        const bool beside = (i > 0 && dir[i - 1] == Dir::European) ||
                            (j < n && dir[j] == Dir::European);
        for (std::size_t k = i; k < j; ++k) {
            if (beside) dir[k] = Dir::European;
        }
        i = j - 1;
    }
    // European digits after Latin text are part of it.
    Dir strong = Dir::Right;
    for (std::size_t i = 0; i < n; ++i) {
        if (dir[i] == Dir::Left || dir[i] == Dir::Right) strong = dir[i];
        if (dir[i] == Dir::European && strong == Dir::Left) dir[i] = Dir::Left;
    }
    std::vector<std::uint8_t> level(n, 1);
    for (std::size_t i = 0; i < n;) {
        if (dir[i] != Dir::Neutral) {
            level[i] = dir[i] == Dir::Right ? 1 : 2;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && dir[j] == Dir::Neutral) ++j;
        // Neutrals between two Latin runs read with them; numbers count as
        // right-to-left here, and the paragraph's direction decides the rest.
        const bool leftBoth = i > 0 && j < n && dir[i - 1] == Dir::Left && dir[j] == Dir::Left;
        for (std::size_t k = i; k < j; ++k) level[k] = leftBoth ? 2 : 1;
        i = j;
    }
    return level;
}

// One paragraph (no "\n") with its faces and levels worked out once.
class Paragraph {
public:
    Paragraph(std::u32string_view text, const GlyphSource& glyphs, const LayoutOptions& options)
        : s_(text), glyphs_(glyphs), rtl_(options.rightToLeft) {
        assignFaces();
        if (rtl_) level_ = levelsOf(s_);
    }

    std::size_t size() const { return s_.size(); }
    std::u32string_view text() const { return s_; }

    // The line [a, b) in display order.
    LayoutLine line(std::size_t a, std::size_t b) const {
        LayoutLine out;
        if (!rtl_) {
            appendRuns(a, b, false, false, out.segments);
        } else {
            // Runs of one level, last first; a left-to-right run keeps its order inside,
            // the faces within a right-to-left run come right to left.
            std::vector<std::pair<std::size_t, std::size_t>> runs;
            for (std::size_t i = a; i < b;) {
                std::size_t j = i + 1;
                while (j < b && level_[j] == level_[i]) ++j;
                runs.emplace_back(i, j);
                i = j;
            }
            for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
                const bool ltr = level_[it->first] == 2;
                appendRuns(it->first, it->second, !ltr, !ltr, out.segments);
            }
        }
        for (LayoutSegment& seg : out.segments) {
            seg.width = glyphs_.measure(seg.text, seg.fallback, seg.rightToLeft);
            out.width += seg.width;
        }
        return out;
    }

    int width(std::size_t a, std::size_t b) const { return line(a, b).width; }

private:
    void assignFaces() {
        const std::size_t n = s_.size();
        fallback_.assign(n, false);
        const auto primary = [&](char32_t c) { return glyphs_.primaryHas && glyphs_.primaryHas(c); };
        const auto secondary = [&](char32_t c) {
            return glyphs_.fallbackHas && glyphs_.fallbackHas(c);
        };
        for (std::size_t i = 0; i < n; ++i) {
            const char32_t c = s_[i];
            const bool prevFallback = i > 0 && fallback_[i - 1];
            if (i > 0 && (isMark(c) || isNeutral(c))) {
                // Stays in the face of what it follows when that face has it, so a
                // space or comma does not split a run.
                const bool prevHas = prevFallback ? secondary(c) : primary(c);
                if (prevHas || isMark(c)) {
                    fallback_[i] = prevFallback;
                    continue;
                }
            }
            fallback_[i] = !primary(c) && secondary(c);
        }
    }

    // Splits [a, b) by face; reversed puts the pieces in right-to-left order.
    void appendRuns(std::size_t a, std::size_t b, bool rightToLeft, bool reversed,
                    std::vector<LayoutSegment>& out) const {
        std::vector<LayoutSegment> pieces;
        for (std::size_t i = a; i < b;) {
            std::size_t j = i + 1;
            while (j < b && fallback_[j] == fallback_[i]) ++j;
            pieces.push_back(LayoutSegment{std::u32string(s_.substr(i, j - i)), fallback_[i],
                                           rightToLeft, 0});
            i = j;
        }
        if (reversed) std::reverse(pieces.begin(), pieces.end());
        for (LayoutSegment& p : pieces) out.push_back(std::move(p));
    }

    std::u32string_view s_;
    const GlyphSource& glyphs_;
    bool rtl_;
    std::vector<bool> fallback_;
    std::vector<std::uint8_t> level_;
};

std::size_t trimEnd(std::u32string_view s, std::size_t a, std::size_t b) {
    while (b > a && isSpace(s[b - 1])) --b;
    return b;
}

constexpr int kJoinSlack = 3;  // pixels

// Greedy filling: as many break units on a line as fit; a unit that is wider than
// the line on its own is cut between clusters.
void wrapParagraph(const Paragraph& p, int wrapWidth, TextLayout& out) {
    const std::u32string_view s = p.text();
    const std::size_t n = s.size();
    std::vector<std::size_t> unitEnds;
    for (std::size_t i = 1; i <= n; ++i) {
        if (i == n || breakBefore(s, i)) unitEnds.push_back(i);
    }
    std::size_t lineStart = 0, lineEnd = 0;  // lineEnd == lineStart: nothing placed yet
    const auto close = [&](std::size_t end) {
        out.lines.push_back(p.line(lineStart, trimEnd(s, lineStart, end)));
        lineStart = lineEnd = end;
    };
    std::size_t unitStart = 0;
    int lineWidth = 0;  // of what is placed, trailing spaces included
    for (const std::size_t unitEnd : unitEnds) {
        const std::size_t core = trimEnd(s, unitStart, unitEnd);
        const int coreWidth = p.width(unitStart, core);
        if (lineEnd > lineStart) {
            // Units measured apart differ from the line measured whole only by the
            // kerning at their joins: the whole line is measured only when that decides.
            const int estimate = lineWidth + coreWidth;
            const bool fits = estimate + kJoinSlack <= wrapWidth   ? true
                              : estimate - kJoinSlack > wrapWidth ? false
                                                                   : p.width(lineStart, core) <= wrapWidth;
            if (!fits) close(unitStart);
        }
        if (lineEnd == lineStart) {
            if (coreWidth > wrapWidth) {
                // Cut the unit into pieces that fit, at least one cluster each.
                std::size_t pieceStart = unitStart;
                while (pieceStart < core && p.width(pieceStart, core) > wrapWidth) {
                    std::size_t cut = pieceStart + 1;
                    while (cut < core && !isClusterStart(s, cut)) ++cut;
                    for (std::size_t next = cut + 1; next < core; ++next) {
                        if (!isClusterStart(s, next)) continue;
                        if (p.width(pieceStart, next) > wrapWidth) break;
                        cut = next;
                    }
                    out.brokeWords = true;
                    lineStart = pieceStart;
                    close(cut);
                    pieceStart = cut;
                }
                // A last piece of nothing but spaces does not open a line.
                lineStart = pieceStart < core ? pieceStart : unitEnd;
            }
            lineWidth = lineStart < unitEnd ? p.width(lineStart, unitEnd) : 0;
        } else {
            lineWidth += p.width(unitStart, unitEnd);
        }
        lineEnd = unitEnd;
        unitStart = unitEnd;
    }
    if (lineStart < n) close(n);
}

}  // namespace

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        bool ok = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cont & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (cont & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

TextLayout layoutText(std::u32string_view text, const GlyphSource& glyphs,
                      const LayoutOptions& options) {
    TextLayout out;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(U'\n', start);
        const bool last = end == std::u32string_view::npos;
        if (last) end = text.size();
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == U'\r') --stop;
        const Paragraph p(text.substr(start, stop - start), glyphs, options);
        if (options.wrapWidth > 0 && p.size() > 0) {
            wrapParagraph(p, options.wrapWidth, out);
        } else {
            out.lines.push_back(p.line(0, p.size()));
        }
        if (last) break;
        start = end + 1;
    }
    for (const LayoutLine& l : out.lines) out.width = std::max(out.width, l.width);
    return out;
}

std::u32string missingCharacters(std::u32string_view text, const GlyphSource& glyphs) {
    std::u32string missing;
    for (const char32_t c : text) {
        if (isControl(c) || c == kZwnj || c == kZwj) continue;
        const bool has = (glyphs.primaryHas && glyphs.primaryHas(c)) ||
                         (glyphs.fallbackHas && glyphs.fallbackHas(c));
        if (!has && missing.find(c) == std::u32string::npos) missing.push_back(c);
    }
    return missing;
}

}  // namespace dv::sdl
