/*
 * Covers the way from a device's language setting to a text on the screen. detectLanguage turns
 * the setting into one of the supported codes, parseMessages reads a table of numbered texts, and
 * MessageTable looks a text up by code and number. None of this needs a running game. Bad input
 * never stops the work: an unknown language becomes English, a malformed line is reported and
 * skipped, and a missing text yields a visible marker.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/device.h"
#include "engine/logger.h"
#include "game/messages.h"

namespace dv {
namespace {

// The market decides which of the two language fields is read. The cases where they differ show
// that the other one is ignored.
struct LanguageCase {
    std::string interfaceLanguage;
    std::string localeLanguage;
    std::string market;
    std::string expected;
};

// Readable test names.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.interfaceLanguage << " " << c.localeLanguage << " " << c.market; }

class DetectLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(DetectLanguage, MapsDeviceSettingToSupportedCode) {
    const LanguageCase& c = GetParam();
    DeviceInfo info;
    info.interfaceLanguage = c.interfaceLanguage;
    info.localeLanguage = c.localeLanguage;
    std::vector<std::string> lines;
    // detectLanguage needs a logger, but what it writes is checked in a separate test.
    const Logger log([&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(detectLanguage(info, c.market, log), c.expected);
}

// Beyond the choice of field, the rows cover script and region tags for Chinese, older or
// alternative codes (in, vn, fil), a dropped region (pt-BR gives pt) and capitals (RU gives ru).
// An unsupported or empty setting gives en.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectLanguage,
    ::testing::Values(
        // Apple devices use the interface language, the others the locale.
        LanguageCase{"zh-Hant", "en", "apple", "zht"}, LanguageCase{"en", "zh-Hant", "google", "zht"},
        LanguageCase{"zh-Hans", "de", "apple", "zhs"}, LanguageCase{"zh", "zh", "google", "zhs"},
        LanguageCase{"zh_TW", "zh_TW", "google", "zht"}, LanguageCase{"zh-cn", "zh-cn", "google", "zhs"},
        LanguageCase{"fil", "fil", "google", "tl"}, LanguageCase{"in", "in", "google", "ido"},
        LanguageCase{"id", "id", "google", "ido"}, LanguageCase{"ms", "ms", "google", "ido"},
        LanguageCase{"vn", "vn", "google", "vi"}, LanguageCase{"de", "de", "google", "en"},
        LanguageCase{"pt-BR", "pt-BR", "google", "pt"}, LanguageCase{"RU", "RU", "google", "ru"},
        LanguageCase{"", "", "google", "en"}, LanguageCase{"x", "x", "google", "en"}));

TEST(DetectLanguageLog, NamesTheChosenCodeOnlyWhenSupported) {
    DeviceInfo info;
    std::vector<std::string> lines;
    const Logger log([&](std::string_view l) { lines.emplace_back(l); });
    info.localeLanguage = "ja";
    detectLanguage(info, "google", log);
    info.localeLanguage = "de";
    detectLanguage(info, "google", log);
    // The second call, for de, falls back to English and adds no line, so the log holds just the
    // entry for ja.
    EXPECT_EQ(lines, std::vector<std::string>{"VALIDATE LANGUAGE SET to ja"});
}

TEST(ParseMessages, ReadsIdsTextsAndEscapes) {
    std::vector<std::string> problems;
    // The byte order mark has to go before the first line is read, or that line would not count as
    // a comment and would be reported as a fourth problem. Only the first tab separates the number
    // from the text, so later tabs belong to the text.
    const MessageMap m = parseMessages(
        "\xEF\xBB\xBF# comment\n\n1\tLoading...\r\n"
        "2\tTwo\\nlines and a \\\\ slash\n"
        "3\ttab\tinside\n"
        "oops no tab\n"
        "-4\tnegative\n"
        "5x\tbad id\n"
        "6\t\n",
        &problems);
    EXPECT_EQ(m.at(1), "Loading...");
    EXPECT_EQ(m.at(2), "Two\nlines and a \\ slash");
    EXPECT_EQ(m.at(3), "tab\tinside");
    EXPECT_EQ(m.at(6), "");
    // Texts 1, 2, 3 and 6 remain. Number 6 has an empty text, which is valid and differs from a
    // missing one.
    EXPECT_EQ(m.size(), 4u);
    EXPECT_EQ(problems.size(), 3u);  // the three malformed lines, each reported
}

TEST(MessageTable, MissingTextGivesInvalidAndNeverAnotherLanguage) {
    MessageTable table;
    // Each language has its own table, and setting one leaves the others untouched.
    table.setLanguage("en", parseMessages("5\tFive\n6\tSix\n"));
    table.setLanguage("ja", parseMessages("5\tgo\n"));
    EXPECT_EQ(table.get("ja", 5), "go");
    EXPECT_EQ(table.get("ja", 6), "INVALID6");  // English has it; no fallback
    EXPECT_EQ(table.get("ko", 5), "INVALID5");  // a language without a table
    EXPECT_EQ(table.get("en", 1234), "INVALID1234");
}

}  // namespace
}  // namespace dv
