/*
 * Answers text layout questions per code point by way of ICU, which counts in UTF-16 units. The
 * text is converted along with a map from units back to code points, and break positions and bidi
 * levels return through that map. findBoundaries makes one conversion serve both the cluster and
 * the line pass, then drops line starts that fall inside a cluster. Levels such as bidiLevels
 * returns are what visualOrder takes. When ICU fails, the caller still gets a full-sized answer:
 * just the two ends as boundaries, or the base level throughout.
 */
#include "engine/backend/sdl/unicode_text.h"

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <memory>

namespace dv::sdl {
namespace {

// The text as UTF-16 for ICU, with the code point that every UTF-16 unit belongs to.
struct Utf16 {
    std::u16string units;
    std::vector<std::int32_t> codePointOf;  // size units.size() + 1

    explicit Utf16(std::u32string_view text) {
        units.reserve(text.size());
        codePointOf.reserve(text.size() + 1);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<UChar32>(text[i]);
            if (U_IS_BMP(c)) {
                units.push_back(static_cast<char16_t>(c));
                codePointOf.push_back(static_cast<std::int32_t>(i));
            } else {
                units.push_back(U16_LEAD(c));
                units.push_back(U16_TRAIL(c));
                codePointOf.push_back(static_cast<std::int32_t>(i));
                codePointOf.push_back(static_cast<std::int32_t>(i));
            }
        }
        // ICU reports the end of the text as a boundary too, and this extra entry turns it into
        // text.size(). A letter followed by U+1F600 makes three units and the map 0, 1, 1, 2.
        codePointOf.push_back(static_cast<std::int32_t>(text.size()));
    }
    // The pointer leads into units, so it is good only while this object lives and units is
    // unchanged.
    const UChar* data() const { return reinterpret_cast<const UChar*>(units.data()); }
    std::int32_t size() const { return static_cast<std::int32_t>(units.size()); }
};

struct BreakCloser {
    void operator()(UBreakIterator* it) const { ubrk_close(it); }
};
using BreakIterator = std::unique_ptr<UBreakIterator, BreakCloser>;

// Marks every boundary the iterator reports; an iterator that cannot be opened
// leaves only the two ends.
std::vector<bool> boundaries(UBreakIteratorType type, const std::string& locale, const Utf16& text,
                             std::size_t codePoints) {
    std::vector<bool> at(codePoints + 1, false);
    at.front() = at.back() = true;
    UErrorCode status = U_ZERO_ERROR;
    // The iterator reads the text in place, so text has to outlive it.
    const BreakIterator it(ubrk_open(type, locale.c_str(), text.data(), text.size(), &status));
    if (U_FAILURE(status) || !it) return at;
    for (std::int32_t b = ubrk_first(it.get()); b != UBRK_DONE; b = ubrk_next(it.get())) {
        at[static_cast<std::size_t>(text.codePointOf[static_cast<std::size_t>(b)])] = true;
    }
    return at;
}

// A virama joins the consonant after it into one written cluster (a conjunct), which
// the grapheme rules of this ICU version still split.
bool joinsNext(char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_INDIC_SYLLABIC_CATEGORY) ==
           U_INSC_VIRAMA;
}

std::vector<bool> clusterStarts(std::u32string_view text, const std::string& locale,
                                const Utf16& u) {
    std::vector<bool> cluster = boundaries(UBRK_CHARACTER, locale, u, text.size());
    for (std::size_t i = 1; i < text.size(); ++i) {
        // Starts are only ever cleared here, and never the two ends. For U+0915 U+094D U+0937 a
        // start reported at 2 goes, because a virama precedes a letter, and the three code points
        // become one cluster. A virama before a space or a digit keeps the boundary.
        if (cluster[i] && joinsNext(text[i - 1]) && u_isalpha(static_cast<UChar32>(text[i]))) {
            cluster[i] = false;
        }
    }
    return cluster;
}

}  // namespace

std::vector<bool> clusterStarts(std::u32string_view text, const std::string& locale) {
    return clusterStarts(text, locale, Utf16(text));
}

TextBoundaries findBoundaries(std::u32string_view text, const std::string& locale) {
    const Utf16 u(text);
    TextBoundaries b;
    b.cluster = clusterStarts(text, locale, u);
    b.line = boundaries(UBRK_LINE, locale, u, text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A line must not begin in the middle of a cluster, and joining conjuncts may have removed
        // cluster starts that the line rules still offer. The entry at text.size() is left alone.
        if (!b.cluster[i]) b.line[i] = false;
    }
    return b;
}

std::vector<std::uint8_t> bidiLevels(std::u32string_view text, bool rightToLeft) {
    // An explicit level, not one of ICU's automatic ones, so the caller's direction holds whatever
    // the first strong letter is.
    const UBiDiLevel base = rightToLeft ? 1 : 0;
    std::vector<std::uint8_t> levels(text.size(), base);
    if (text.empty()) return levels;
    const Utf16 u(text);
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(u.size(), 0, &status);
    if (U_FAILURE(status)) return levels;
    ubidi_setPara(bidi, u.data(), u.size(), base, nullptr, &status);
    // The level array belongs to bidi, so it is copied out before ubidi_close.
    const UBiDiLevel* byUnit = U_SUCCESS(status) ? ubidi_getLevels(bidi, &status) : nullptr;
    if (U_SUCCESS(status) && byUnit) {
        for (std::int32_t k = 0; k < u.size(); ++k) {
            // Both halves of a surrogate pair write to the same entry, with the same level.
            levels[static_cast<std::size_t>(u.codePointOf[static_cast<std::size_t>(k)])] = byUnit[k];
        }
    }
    ubidi_close(bidi);
    return levels;
}

std::vector<int> visualOrder(const std::vector<std::uint8_t>& levels) {
    std::vector<int> order(levels.size());
    if (levels.empty()) return order;
    // Each entry gives the logical index shown at that display position: levels 0, 0, 1, 1, 0 give
    // the order 0, 1, 3, 2, 4.
    ubidi_reorderVisual(levels.data(), static_cast<std::int32_t>(levels.size()), order.data());
    return order;
}

bool isFaceNeutral(char32_t c) {
    constexpr std::uint32_t kNeutral = U_GC_P_MASK | U_GC_S_MASK | U_GC_Z_MASK;
    // The mask has the single bit of the character's general category, so one AND tests all the
    // wanted categories. Letters, digits and combining marks give false.
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & kNeutral) != 0;
}

bool isInvisible(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool isBidiControl(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_BIDI_CONTROL);
}

bool isLineSpace(char32_t c) {
    return u_isWhitespace(static_cast<UChar32>(c)) != 0;  // no-break spaces excluded
}

}  // namespace dv::sdl
