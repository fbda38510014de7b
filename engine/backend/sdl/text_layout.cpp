#include "engine/backend/sdl/text_layout.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "engine/backend/sdl/unicode_text.h"

namespace dv::sdl {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Covers the C0 range, DEL and the C1 range, so line breaks and tabs are not reported as missing
// characters.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// A run of one face and one embedding level, in logical order.
struct Run {
    // Half-open indexes into the paragraph's text, not into the line.
    std::size_t begin, end;
    bool fallback;
    std::uint8_t level;
};

// One paragraph (no "\n") with its clusters, break opportunities, faces and levels
// worked out once.
class Paragraph {
public:
    // The text and the glyph source are kept by reference and must outlive the paragraph. Faces
    // are assigned last because that step reads the cluster starts in bounds_.
    Paragraph(std::u32string_view text, const GlyphSource& glyphs, const LayoutOptions& options)
        : s_(text),
          glyphs_(glyphs),
          bounds_(findBoundaries(text, options.locale)),
          level_(bidiLevels(text, options.rightToLeft)) {
        assignFaces();
    }

    std::size_t size() const { return s_.size(); }
    std::u32string_view text() const { return s_; }
    bool clusterStart(std::size_t i) const { return bounds_.cluster[i]; }
    bool lineStart(std::size_t i) const { return bounds_.line[i]; }

    // The line [a, b) in display order: runs of one level and face, reordered by
    // their levels; a right-to-left run keeps its logical order for the shaper.
    LayoutLine line(std::size_t a, std::size_t b) const {
        // Levels were settled on the whole paragraph, so a line cut out of it keeps the directions
        // its context gave; only the order of the runs is decided per line.
        const std::vector<Run> runs = runsOf(a, b);
        std::vector<std::uint8_t> levels;
        levels.reserve(runs.size());
        for (const Run& r : runs) levels.push_back(r.level);
        LayoutLine out;
        for (const int k : visualOrder(levels)) {
            LayoutSegment seg = segment(runs[static_cast<std::size_t>(k)]);
            // A run made only of bidi controls has nothing left to draw once they are stripped.
            if (seg.text.empty()) continue;
            out.width += seg.width;
            out.segments.push_back(std::move(seg));
        }
        return out;
    }

    // The same width line() gives, without ordering the runs.
    int width(std::size_t a, std::size_t b) const {
        int w = 0;
        // Summing in logical order is enough, since reordering runs does not change the total.
        for (const Run& r : runsOf(a, b)) w += segment(r).width;
        return w;
    }

private:
    void assignFaces() {
        const std::size_t n = s_.size();
        fallback_.assign(n, false);
        // An unset callback counts as a face without glyphs; calling an empty std::function would
        // throw.
        const auto primary = [&](char32_t c) { return glyphs_.primaryHas && glyphs_.primaryHas(c); };
        const auto secondary = [&](char32_t c) {
            return glyphs_.fallbackHas && glyphs_.fallbackHas(c);
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (!clusterStart(i)) {
                // Reading i - 1 relies on index 0 being a cluster start.
                fallback_[i] = fallback_[i - 1];  // a cluster is set in one face
                continue;
            }
            const char32_t c = s_[i];
            if (i > 0 && (isFaceNeutral(c) || isInvisible(c))) {
                // Stays in the face of what it follows when that face has it, so a
                // space or comma does not split a run.
                const bool prevFallback = fallback_[i - 1];
                // Invisible characters follow the previous face whether or not it has them, as
                // they need no glyph. A neutral one that the previous face lacks falls through and
                // is chosen afresh.
                if (isInvisible(c) || (prevFallback ? secondary(c) : primary(c))) {
                    fallback_[i] = prevFallback;
                    continue;
                }
            }
            // The primary face wins whenever it has the character. One that neither face has also
            // stays with the primary.
            fallback_[i] = !primary(c) && secondary(c);
        }
    }

    // Splits [a, b) wherever the face or the level changes. An empty range gives no runs, hence a
    // line of width 0 with no segments.
    std::vector<Run> runsOf(std::size_t a, std::size_t b) const {
        std::vector<Run> runs;
        for (std::size_t i = a; i < b;) {
            std::size_t j = i + 1;
            while (j < b && fallback_[j] == fallback_[i] && level_[j] == level_[i]) ++j;
            runs.push_back(Run{i, j, fallback_[i], level_[i]});
            i = j;
        }
        return runs;
    }

    LayoutSegment segment(const Run& r) const {
        LayoutSegment seg;
        seg.fallback = r.fallback;
        // Odd embedding levels are right-to-left in the bidirectional algorithm, even ones
        // left-to-right.
        seg.rightToLeft = (r.level & 1) != 0;
        for (std::size_t i = r.begin; i < r.end; ++i) {
            // Bidi controls have already had their effect on the levels, so they are neither
            // measured nor drawn.
            if (!isBidiControl(s_[i])) seg.text.push_back(s_[i]);
        }
        if (!seg.text.empty()) seg.width = glyphs_.measure(seg.text, seg.fallback, seg.rightToLeft);
        return seg;
    }

    std::u32string_view s_;
    const GlyphSource& glyphs_;
    TextBoundaries bounds_;
    std::vector<std::uint8_t> level_;
    std::vector<bool> fallback_;
};

// Moves b back over trailing spaces but not past a; a range of nothing but spaces comes back
// empty.
std::size_t trimEnd(std::u32string_view s, std::size_t a, std::size_t b) {
    while (b > a && isLineSpace(s[b - 1])) --b;
    return b;
}

constexpr int kJoinSlack = 3;  // pixels

// The furthest of stops[first..] at which the piece from `from` still fits, found by
// doubling the clusters measured, then halving between the last that fitted and the
// first that did not: a piece of k clusters costs about log k measurements of at
// most twice its length. stops[first] is taken when nothing fits (a line holds one
// cluster at least); `fits` says whether it did.
struct Cut {
    std::size_t stop;
    bool fits;
};
Cut furthestFit(const Paragraph& p, std::size_t from, const std::vector<std::size_t>& stops,
                std::size_t first, int wrapWidth) {
    const std::size_t last = stops.size() - 1;
    const auto fitsTo = [&](std::size_t k) { return p.width(from, stops[k]) <= wrapWidth; };
    std::size_t lo = first, hi = last + 1;  // lo: fits or taken anyway; hi: does not fit
    for (std::size_t step = 1; lo < last; step *= 2) {
        const std::size_t k = std::min(lo + step, last);
        if (!fitsTo(k)) {
            hi = k;
            break;
        }
        lo = k;
    }
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        (fitsTo(mid) ? lo : hi) = mid;
    }
    return {lo, lo > first || fitsTo(first)};
}

// Cuts the unit [start, core), too wide for a line of its own, into lines that fit,
// between clusters, and gives where the last piece (the one that fits) begins.
template <typename Close>
std::size_t cutLongUnit(const Paragraph& p, std::size_t start, std::size_t core, int wrapWidth,
                        TextLayout& out, Close& close) {
    std::vector<std::size_t> stops;  // cluster starts after `start`, and the end
    for (std::size_t i = start + 1; i < core; ++i)
        if (p.clusterStart(i)) stops.push_back(i);
    stops.push_back(core);
    std::size_t from = start;
    for (std::size_t first = 0; first < stops.size();) {
        const Cut cut = furthestFit(p, from, stops, first, wrapWidth);
        if (cut.fits && cut.stop == stops.size() - 1) break;  // the rest fits
        out.brokeWords = true;
        close(from, stops[cut.stop]);
        from = stops[cut.stop];
        first = cut.stop + 1;
    }
    return from;
}

// Greedy filling: as many break units on a line as fit; a unit that is wider than
// the line on its own is cut between clusters.
void wrapParagraph(const Paragraph& p, int wrapWidth, TextLayout& out) {
    const std::u32string_view s = p.text();
    const std::size_t n = s.size();
    std::vector<std::size_t> unitEnds;
    for (std::size_t i = 1; i <= n; ++i) {
        if (i == n || p.lineStart(i)) unitEnds.push_back(i);
    }
    std::size_t lineStart = 0, lineEnd = 0;  // lineEnd == lineStart: nothing placed yet
    const auto closeFrom = [&](std::size_t start, std::size_t end) {
        out.lines.push_back(p.line(start, trimEnd(s, start, end)));
        lineStart = lineEnd = end;
    };
    const auto close = [&](std::size_t end) { closeFrom(lineStart, end); };
    std::size_t unitStart = 0;
    int lineWidth = 0;  // of what is placed, trailing spaces included
    for (const std::size_t unitEnd : unitEnds) {
        const std::size_t core = trimEnd(s, unitStart, unitEnd);
        const int coreWidth = p.width(unitStart, core);
        const auto unitWidth = [&] { return core == unitEnd ? coreWidth : p.width(unitStart, unitEnd); };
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
                // A last piece of nothing but spaces does not open a line.
                const std::size_t rest = cutLongUnit(p, unitStart, core, wrapWidth, out, closeFrom);
                lineStart = rest < core ? rest : unitEnd;
            }
            lineWidth = lineStart == unitStart ? unitWidth()
                        : lineStart < unitEnd  ? p.width(lineStart, unitEnd)
                                               : 0;
        } else {
            lineWidth += unitWidth();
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
        // Number of continuation bytes the lead byte announces. C3 A9 has one: 3 << 6 | 0x29 gives
        // U+00E9.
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
        // A sequence cut off by the end of the text is malformed, and its missing bytes must not
        // be read.
        bool ok = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cont & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (cont & 0x3F);
        }
        // Smallest code point allowed for each count of continuation bytes, which rejects overlong
        // forms: C0 80 would decode to 0, below 0x80.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(kReplacement);
            // Only one byte is skipped, so a valid character right after a broken lead byte
            // survives. C0 80 therefore yields two replacements.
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
        // Surrogates and values past U+10FFFF have no UTF-8 form; replacing them keeps the output
        // well-formed.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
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

std::u32string boundedText(std::u32string_view text, const TextLimits& limits,
                           const std::string& locale) {
    const std::u32string_view kept = text.substr(0, limits.maxChars);
    const std::vector<bool> clusters = clusterStarts(kept, locale);
    std::u32string out;
    out.reserve(kept.size());
    std::size_t inCluster = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        inCluster = clusters[i] ? 1 : inCluster + 1;
        if (inCluster <= limits.maxClusterChars) out.push_back(kept[i]);
    }
    return out;
}

TextLayout layoutText(std::u32string_view whole, const GlyphSource& glyphs,
                      const LayoutOptions& options) {
    const std::u32string bounded = boundedText(whole, options.limits, options.locale);
    const std::u32string_view text = bounded;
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
    std::unordered_set<char32_t> seen;  // each character asked of the faces once
    for (const char32_t c : text) {
        if (isControl(c) || isInvisible(c) || !seen.insert(c).second) continue;
        const bool has = (glyphs.primaryHas && glyphs.primaryHas(c)) ||
                         (glyphs.fallbackHas && glyphs.fallbackHas(c));
        if (!has) missing.push_back(c);
    }
    return missing;
}

}  // namespace dv::sdl
