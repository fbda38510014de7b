/*
 * Lays out short texts with made-up faces in which a code point is 10 pixels wide, so expected
 * line breaks and widths can be worked out by counting. A GlyphSource of callbacks tells
 * layoutText which face has a character and how wide a run is; the result comes back as lines of
 * segments, each with its text, face and direction. The helpers turn those into plain strings for
 * tables of cases. Besides breaks and display order, the tests bound the measuring work by
 * counting the code points handed over, and check the UTF-8 conversion that the helpers themselves
 * rely on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/sdl/text_layout.h"

namespace dv::sdl {
namespace {

// Every character is 10 pixels wide. The primary face lacks what is listed in
// `primaryLacks`; the fallback has everything.
struct FakeFaces {
    std::u32string primaryLacks;
    // The callback for the primary face keeps a pointer to this object, so the faces must outlive
    // the GlyphSource and the layout call that uses it.
    GlyphSource source() const {
        GlyphSource g;
        g.primaryHas = [this](char32_t c) { return primaryLacks.find(c) == std::u32string::npos; };
        g.fallbackHas = [](char32_t) { return true; };
        // Width goes by code points, not by visible characters: an e with a separate accent
        // measures 20.
        g.measure = [](std::u32string_view run, bool, bool) { return 10 * static_cast<int>(run.size()); };
        return g;
    }
};

// Joins the segments in the order they are stored, which is display order. For a line of one
// direction that is also the reading order.
std::string lineText(const LayoutLine& line) {
    std::u32string all;
    for (const LayoutSegment& s : line.segments) all += s.text;
    return encodeUtf8(all);
}

// Lays the text out left to right with no language given. A width of 0 turns wrapping off, and
// `broke`, when given, receives whether a word had to be cut.
std::vector<std::string> lines(const std::string& text, int width, bool* broke = nullptr) {
    const FakeFaces faces;
    const TextLayout l = layoutText(decodeUtf8(text), faces.source(), LayoutOptions{width, false, "", {}});
    if (broke) *broke = l.brokeWords;
    std::vector<std::string> out;
    for (const LayoutLine& line : l.lines) out.push_back(lineText(line));
    return out;
}

using Lines = std::vector<std::string>;

TEST(TextLayout, BreaksLinesWhereTheScriptAllows) {
    struct Case {
        const char* name;
        std::string text;
        int width;
        Lines want;
        bool broke;
    };
    // Width 90 holds nine characters: "open the" takes 80, the whole text 130. At 30, a break
    // after 飞镖还 would start the next line with the full stop, so 还 moves down with it. The accent
    // case measures 40 and would be cut between e and its mark, so the e moves down too. The
    // Devanagari conjunct is three code points, 30 wide, and stays whole even though the width is
    // 20; both of these count as broken words.
    const std::vector<Case> cases = {
        {"fits on one line", "open the door", 200, {"open the door"}, false},
        {"breaks after a space, drops the space", "open the door", 90, {"open the", "door"}, false},
        {"a line exactly full", "ab cd", 50, {"ab cd"}, false},
        {"explicit breaks are kept", "ab\ncd", 200, {"ab", "cd"}, false},
        {"empty paragraph between breaks", "ab\n\ncd", 200, {"ab", "", "cd"}, false},
        {"no wrap width: only explicit breaks", "a long line\nnext", 0, {"a long line", "next"},
         false},
        {"an over-long word is cut", "abcdefgh ij", 40, {"abcd", "efgh", "ij"}, true},
        {"ideographs break anywhere", "飞镖还缺三支", 30, {"飞镖还", "缺三支"}, false},
        {"no line starts with a closing mark", "飞镖还。缺三", 30, {"飞镖", "还。缺", "三"},
         false},
        {"no line ends with an opening bracket", "飞镖「还缺", 30, {"飞镖", "「还缺"}, false},
        {"a combining mark stays on its base", "abe\u0301", 30, {"ab", "e\u0301"}, true},
        {"a Devanagari conjunct is not split", "\u0915\u094D\u0937ab", 20,
         {"\u0915\u094D\u0937", "ab"}, true},
    };
    for (const Case& c : cases) {
        bool broke = false;
        EXPECT_EQ(lines(c.text, c.width, &broke), c.want) << c.name;
        EXPECT_EQ(broke, c.broke) << c.name;
    }
}

// Measuring counts the code points it is handed, so a test can tell work that grows
// with the text from work that grows with its square.
struct CountingFaces {
    // Mutable because source() is const, so its callback sees a const object and yet has to add to
    // the count.
    mutable std::size_t measured = 0;
    GlyphSource source() const {
        GlyphSource g;
        g.primaryHas = [](char32_t) { return true; };
        // No fallbackHas is set here; the primary face claims every character, so none is left for
        // a second face.
        g.measure = [this](std::u32string_view run, bool, bool) {
            measured += run.size();
            return 10 * static_cast<int>(run.size());
        };
        return g;
    }
};

TEST(TextLayout, AWordWithoutBreaksIsCutWithWorkInProportionToItsLength) {
    // 20,000 letters, ten to a line: re-measuring the rest of the word at every cut
    // would hand the shaper some twenty million letters.
    const std::size_t n = 20000;
    const CountingFaces faces;
    LayoutOptions options{100, false, "", {}};
    // The default cap is 2000 characters, as the next test shows; without raising it the word
    // would be cut long before its 20,000 letters.
    options.limits.maxChars = n;
    // 19,995 letters a and then bcdef make 20,000, so the last line of ten is five a's and the
    // five marked letters. That proves the end of the word arrived whole and in order.
    const TextLayout l = layoutText(std::u32string(n - 5, U'a') + U"bcdef", faces.source(), options);
    ASSERT_EQ(l.lines.size(), n / 10);
    EXPECT_TRUE(l.brokeWords);
    for (const LayoutLine& line : l.lines) ASSERT_EQ(line.width, 100);
    EXPECT_EQ(lineText(l.lines.back()), "aaaaabcdef");
    // Allows 400,000 measured code points, about twenty for each letter. Work that grows with the
    // square of the length would come to some twenty million.
    EXPECT_LT(faces.measured, 20 * n);
}

TEST(TextLayout, TextsAndClustersBeyondTheirLimitsAreCutBeforeLayout) {
    const std::u32string accents(150000, U'\u0301');
    struct Case {
        const char* name;
        std::u32string text;
        std::size_t wantChars;
    };
    // A cluster keeps 32 code points, the letter and 31 accents. So e with 1000 accents and then
    // "nd" leaves 32 + 2. With 150,000 accents the "nd" lies beyond the first 2000 characters and
    // is lost, which leaves 32. Two letters with 40 accents apiece keep 32 each, 64 together.
    const std::vector<Case> cases = {
        {"a headline of letters without a break", std::u32string(500000, U'x'), 2000},
        {"one letter under a pile of accents", U"e" + accents.substr(0, 1000) + U"nd", 32 + 2},
        {"the pile reaches past the length cap", U"e" + accents + U"nd", 32},
        {"piles in a row each keep their cap", U"a" + accents.substr(0, 40) + U"b" +
                                                   accents.substr(0, 40),
         2 * 32},
        {"within the limits nothing is cut", U"e\u0301t\u00e9", 4},
    };
    for (const Case& c : cases) {
        const CountingFaces faces;
        LayoutOptions options{300, false, "", {}};
        const TextLayout l = layoutText(c.text, faces.source(), options);
        std::size_t chars = 0;
        for (const LayoutLine& line : l.lines)
            for (const LayoutSegment& seg : line.segments) chars += seg.text.size();
        EXPECT_EQ(chars, c.wantChars) << c.name;
        // 40 times the default 2000 is 80,000 code points, far less than the 500,000 letters of
        // the first text, so measuring before cutting would fail here.
        EXPECT_LT(faces.measured, 40 * TextLimits{}.maxChars) << c.name;
    }
}

// Right-to-left lines with Arabic letters written as capitals for readability:
// A..E stand for five Arabic letters from alef on; Latin words are in lower case.
std::u32string arabic(const std::string& pattern) {
    std::u32string out;
    for (const char ch : pattern) {
        // A becomes U+0627 and E becomes U+062B, five code points in a row. Other characters pass
        // through as they are, so patterns have to be ASCII.
        out.push_back(ch >= 'A' && ch <= 'E' ? static_cast<char32_t>(0x0627 + (ch - 'A'))
                                              : static_cast<char32_t>(ch));
    }
    return out;
}

// The reverse of arabic(), for comparing results as plain text. Code points outside the five
// letters are narrowed to a char, which keeps ASCII intact.
std::string readable(std::u32string_view s) {
    std::string out;
    for (const char32_t c : s) {
        out.push_back(c >= 0x0627 && c <= 0x062B ? static_cast<char>('A' + (c - 0x0627))
                                                 : static_cast<char>(c));
    }
    return out;
}

// Segments left to right as "text>" (left to right) or "text<" (right to left).
std::string visual(const std::string& pattern) {
    const FakeFaces faces;
    // Width 0 keeps the pattern on one line, the first, which is the one read below.
    const TextLayout l = layoutText(arabic(pattern), faces.source(), LayoutOptions{0, true, "ar", {}});
    std::string out;
    for (const LayoutSegment& s : l.lines.at(0).segments) {
        if (!out.empty()) out += "|";
        out += readable(s.text) + (s.rightToLeft ? "<" : ">");
    }
    return out;
}

TEST(TextLayout, OrdersRightToLeftLinesForDisplay) {
    struct Case {
        const char* name;
        std::string logical;
        std::string want;
    };
    // The base direction is right to left, so the first word ends up rightmost, but the text
    // inside a segment stays in logical order: "AB CD" comes back unreversed, marked by "<". After
    // Arabic letters a colon between digits joins the number while a percent sign does not and
    // takes the line's direction. After a Latin word digits count as Latin, so "room 12" is one
    // run. The space between 1 and 2 goes right to left, which puts the 2 on the left.
    const std::vector<Case> cases = {
        {"all right to left", "AB CD", "AB CD<"},
        {"a number reads left to right in place", "AB 30 CD", " CD<|30>|AB <"},
        {"a clock time stays one number", "AB 29:59", "29:59>|AB <"},
        {"after Arabic letters a percent sign reads on the number's left", "AB 50% CD",
         "% CD<|50>|AB <"},
        {"a Latin word with its own spaces", "AB dust vale CD", " CD<|dust vale>|AB <"},
        {"digits after a Latin word join it", "AB room 12 CD", " CD<|room 12>|AB <"},
        {"numbers apart read right to left", "A 1 2", "2>| <|1>|A <"},
        {"the full stop ends up on the left", "AB dust.", ".<|dust>|AB <"},
    };
    for (const Case& c : cases) EXPECT_EQ(visual(c.logical), c.want) << c.name;
}

TEST(TextLayout, LetsTheFallbackFaceSetWhatThePrimaryLacks) {
    // A Thai-like face without Latin letters, digits or the full stop.
    FakeFaces faces{U"0123456789.Dustvale"};
    const TextLayout l =
        layoutText(U"\u0E01\u0E02 Dustvale 30. \u0E04", faces.source(), LayoutOptions{});
    // Pairs each segment's text with whether the fallback face sets it.
    std::vector<std::pair<std::string, bool>> got;
    for (const LayoutSegment& s : l.lines.at(0).segments) got.emplace_back(encodeUtf8(s.text), s.fallback);
    // Spaces stay in the face of what they follow, so runs do not split at them.
    const std::vector<std::pair<std::string, bool>> want = {
        {"\u0E01\u0E02 ", false}, {"Dustvale 30. ", true}, {"\u0E04", false}};
    EXPECT_EQ(got, want);
    // Three characters, thirteen and one make 17, the spaces included.
    EXPECT_EQ(l.width, 10 * 17);
}

TEST(TextLayout, ReportsCharactersNoFaceHas) {
    GlyphSource g;
    g.primaryHas = [](char32_t c) { return c < 0x80; };
    g.fallbackHas = [](char32_t c) { return c == 0xE9; };
    // é is left out because the fallback has it, and U+0E01 is reported once though it occurs
    // twice.
    EXPECT_EQ(missingCharacters(U"caf\u00E9 \u0E01\u0E01\n\u0E02", g), U"\u0E01\u0E02")
        << "each missing character once; line breaks need no glyph";
    // An empty callback stands for having no second face, so é now counts as missing.
    g.fallbackHas = nullptr;
    EXPECT_EQ(missingCharacters(U"caf\u00E9", g), U"\u00E9");
}

TEST(TextLayout, DecodesUtf8AndReplacesMalformedBytes) {
    // Sequences of one, two, three and four bytes. The malformed ones below give one U+FFFD per
    // byte: C0 AF would be a two-byte slash, and ED A0 80 would be the surrogate U+D800.
    EXPECT_EQ(decodeUtf8("a\xC3\xA9\xE0\xB8\x81\xF0\x9F\x8E\xAF"), U"a\u00E9\u0E01\U0001F3AF");
    EXPECT_EQ(decodeUtf8("a\xC3"), U"a\uFFFD") << "cut short";
    EXPECT_EQ(decodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD") << "over-long form";
    EXPECT_EQ(decodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD") << "surrogate";
    EXPECT_EQ(encodeUtf8(U"a\u00E9\u0E01\U0001F3AF"), "a\xC3\xA9\xE0\xB8\x81\xF0\x9F\x8E\xAF");
}

// Lines as the layout of a language breaks them, every character 10 pixels wide.
std::vector<std::string> linesIn(const std::string& locale, const std::string& text, int width,
                                 bool rightToLeft = false) {
    const FakeFaces faces;
    const TextLayout l =
        layoutText(decodeUtf8(text), faces.source(), LayoutOptions{width, rightToLeft, locale, {}});
    // Guards the tables that use this helper: a width too small for a word would cut it, and the
    // lines would then say nothing about where the language allows breaks.
    EXPECT_FALSE(l.brokeWords) << text;
    std::vector<std::string> out;
    for (const LayoutLine& line : l.lines) out.push_back(lineText(line));
    return out;
}

TEST(TextLayout, BreaksScriptsWithoutSpacesBetweenWordsAndCharacters) {
    struct Case {
        const char* name;
        const char* locale;
        std::string text;
        int width;
        Lines want;
    };
    // แมวกินปลา is three words of three code points each, so a width of 60 holds the first two.
    // The Arabic words are 20 wide and two with a space 50, so at 30 each has its own line, listed
    // in reading order and not by place on the screen.
    const std::vector<Case> cases = {
        {"Thai between words, found by dictionary", "th", "แมวกินปลา", 60, {"แมวกิน", "ปลา"}},
        {"a Thai sentence", "th", "แตะประตูหน้าห้องโถง แล้วแตะอีกครั้งเพื่อคุยกับนายอำเภอ", 100,
         {"แตะประตู", "หน้าห้อง", "โถง แล้ว", "แตะอีก", "ครั้งเพื่อ", "คุยกับนาย", "อำเภอ"}},
        {"Japanese between characters, never before a comma", "ja",
         "ホールの正面の扉をタップし、もう一度", 40,
         {"ホールの", "正面の扉", "をタップ", "し、もう", "一度"}},
        {"no line starts with the prolonged sound mark", "ja", "ホールの", 20, {"ホー", "ルの"}},
        {"Arabic at spaces, the first words on the first line", "ar", "\u0627\u0628 \u062A\u062B "
         "\u062C\u062D", 30, {"\u0627\u0628", "\u062A\u062B", "\u062C\u062D"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linesIn(c.locale, c.text, c.width, std::string(c.locale) == "ar"), c.want)
            << c.name;
    }
}

TEST(TextLayout, ShowsTheDigitsOfACodeInAnArabicLineInTheirOrder) {
    // "Safe upstairs: 1 2 2 5." with no-break spaces between the digits, which keep
    // the code one number for the bidirectional algorithm and on one line.
    const std::u32string code = U"1\u00A02\u00A02\u00A05";
    const std::u32string text = U"\u0627\u0644\u062E\u0632\u0646\u0629: " + code + U".";
    const FakeFaces faces;
    const TextLayout l = layoutText(text, faces.source(), LayoutOptions{0, true, "ar", {}});
    ASSERT_EQ(l.lines.size(), 1u);
    const std::vector<LayoutSegment>& segs = l.lines[0].segments;
    std::u32string leftToRight;
    for (const LayoutSegment& s : segs) {
        // Collects just the left-to-right text. Had the digits been split into several runs,
        // display order would give them reversed, 5 first.
        if (!s.rightToLeft) leftToRight += s.text;
    }
    EXPECT_EQ(leftToRight, code) << "one left-to-right run, first digit leftmost";
    // Three segments from the left: the full stop, the code, and the Arabic words with their
    // colon. The ASSERT keeps the indexing below within bounds.
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0].text, U".") << "the full stop ends the line, on its left";
    EXPECT_EQ(segs[1].text, code);
}

TEST(TextLayout, DirectionControlsSteerTheLineButAreNotDrawn) {
    // A Latin word forced right to left inside an English line: its run reads right
    // to left, and neither control reaches the shaper.
    const FakeFaces faces;
    // U+202E forces right to left and U+202C ends it. The word keeps its logical spelling "dust"
    // in the segment; the "<" flag carries the turn.
    const TextLayout l =
        layoutText(U"go \u202Edust\u202C now", faces.source(), LayoutOptions{0, false, "en", {}});
    std::string got;
    for (const LayoutSegment& s : l.lines.at(0).segments) {
        got += encodeUtf8(s.text) + (s.rightToLeft ? "<" : ">") + "|";
        EXPECT_EQ(s.text.find_first_of(U"\u202E\u202C"), std::u32string::npos);
    }
    EXPECT_EQ(got, "go >|dust<| now>|");
    // The text has 13 code points, but the two controls take no width, which leaves 11.
    EXPECT_EQ(l.width, 10 * 11);
}

}  // namespace
}  // namespace dv::sdl
