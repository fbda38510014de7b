#pragma once
// The Unicode algorithms text layout needs, over ICU: grapheme clusters, line break
// opportunities (UAX #14, with ICU's dictionaries for Thai and the CJK rules) and
// the bidirectional algorithm (UAX #9). Indices are code point indices.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dv::sdl {

struct TextBoundaries {
    // Both of size text.size() + 1; true at 0 and at the end.
    std::vector<bool> cluster;  // a user-perceived character starts here
    std::vector<bool> line;     // a line may start here
};
// Where a user-perceived character starts: size text.size() + 1, true at both ends.
std::vector<bool> clusterStarts(std::u32string_view text, const std::string& locale);
// locale is an ICU locale id ("th", "ja", "zh_Hant"); empty for the root rules.
TextBoundaries findBoundaries(std::u32string_view text, const std::string& locale);

// Embedding level of every code point of one paragraph (no line breaks in it), its
// base direction given: even levels read left to right, odd ones right to left.
std::vector<std::uint8_t> bidiLevels(std::u32string_view text, bool rightToLeft);

// Runs of the given levels in display order, left to right (indices into levels).
std::vector<int> visualOrder(const std::vector<std::uint8_t>& levels);

// Punctuation, symbols and spaces: characters any face may set, which therefore
// stay in the face of what they follow.
bool isFaceNeutral(char32_t c);
// Format characters drawn as nothing (bidi controls, joiners, variation selectors).
bool isInvisible(char32_t c);
// Direction controls, which only steer the layout and are not handed to the shaper.
bool isBidiControl(char32_t c);
bool isLineSpace(char32_t c);  // white space a line may end in without showing it

}  // namespace dv::sdl
