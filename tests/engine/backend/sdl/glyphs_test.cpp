// Every message of every language can be drawn: its language's face (or the fallback
// face the renderer sets missing characters in) has a glyph for each character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/backend/sdl/font_library.h"
#include "engine/backend/sdl/language_faces.h"
#include "engine/backend/sdl/text_setter.h"
#include "game/messages.h"

namespace dv::sdl {
namespace {

const std::filesystem::path kMessageDir =
    std::filesystem::path(DUSTVALE_SOURCE_DIR) / "content" / "messages";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string codePoints(std::u32string_view chars) {
    std::string out;
    for (const char32_t c : chars) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

const FontLibrary::Face* faceOf(const FontLibrary& fonts, std::string_view lang) {
    for (const LanguageFace& f : languageFaces()) {
        if (f.lang == lang) return &fonts.faceFor(std::string(lang));
    }
    return nullptr;
}

struct Glyphs : ::testing::Test {
    FontLibrary fonts;
    TextSetter setter{fonts};
    void SetUp() override { registerLanguageFaces(fonts); }
};

TEST_F(Glyphs, EveryLanguageHasItsOwnFaceInstalled) {
    for (const std::string_view lang : kSupportedLanguages) {
        const FontLibrary::Face* face = faceOf(fonts, lang);
        ASSERT_NE(face, nullptr) << lang << " has no face";
        for (const bool bold : {false, true}) {
            // fontconfig substitutes another family for one that is not installed.
            EXPECT_EQ(lower(fonts.familyFor(*face, bold)), lower(face->family))
                << lang << (bold ? " bold" : "") << ": install the package with " << face->family;
        }
    }
}

TEST_F(Glyphs, EveryCharacterOfEveryMessageHasAGlyph) {
    int languages = 0;
    for (const std::string_view lang : kSupportedLanguages) {
        const auto file = kMessageDir / (std::string(lang) + ".txt");
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;  // a language whose table has not been written yet
        ++languages;
        std::stringstream content;
        content << in.rdbuf();
        const FontLibrary::Face* face = faceOf(fonts, lang);
        ASSERT_NE(face, nullptr) << lang;
        for (const auto& [id, text] : parseMessages(content.str())) {
            // Hint texts and buttons are bold; a bold file may cover less.
            for (const bool bold : {false, true}) {
                const std::u32string missing = setter.missingGlyphs(text, *face, bold);
                EXPECT_TRUE(missing.empty())
                    << lang << " message " << id << (bold ? " (bold)" : "") << ": no glyph for \""
                    << encodeUtf8(missing) << "\"" << codePoints(missing) << " in " << face->family;
            }
        }
    }
    EXPECT_GT(languages, 0) << "no message table found in " << kMessageDir;
}

TEST_F(Glyphs, ACharacterNoFaceHasIsReported) {
    const FontLibrary::Face* thai = faceOf(fonts, "th");
    ASSERT_NE(thai, nullptr);
    // Latin and digits come from the fallback face; a private-use character from none.
    EXPECT_EQ(setter.missingGlyphs("\u0E01 Dustvale 30...", *thai), U"");
    EXPECT_EQ(setter.missingGlyphs("\u0E01\uE000", *thai), U"\uE000");
}

}  // namespace
}  // namespace dv::sdl
