// The shipped message tables: every language complete, well formed and with the
// placeholders of English, so no player ever sees an "INVALID<id>" text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/messages.h"
#include "rooms/catalogue.h"
#include "rooms/dispatcher.h"
#include "rooms/spot_captions.h"

namespace dv {
namespace {

// The path leads into the source tree, so the tests read the tables where translators edit them.
const std::filesystem::path kMessageDir =
    std::filesystem::path(DUSTVALE_SOURCE_DIR) / "content" / "messages";

// Binary mode keeps every byte, carriage returns included, for the lint to judge. A file that
// cannot be opened gives an empty string and no error, so a caller that must tell the two apart
// has to check that the file exists.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Walks from lead byte to lead byte: the lead's range says how many bytes follow, and each of
// those must have the form 10xxxxxx. Bytes 0x80 to 0xC1 and those above 0xF4 cannot start a
// character and end the check at once.
bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // Plain char may be signed, in which case 0xC3 would be negative and miss all the ranges
        // below.
        const auto lead = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        if (lead >= 0xC2 && lead <= 0xDF) extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF) extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4) extra = 3;
        else if (lead >= 0x80) return false;
        // Keeps the loop below from reading past the end: with "\xE3\x81" as the last two bytes,
        // extra is 2 and i + 2 equals the size, so the text counts as cut off.
        if (i + extra >= s.size() && extra > 0) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// What the game's reader would skip or silently accept but a translator did not
// mean: besides lines that are not <id><TAB><text>, a repeated id (the later line
// would win), an empty or space-padded text, a second tab, a backslash escape other
// than \n and \\, Windows line ends and broken UTF-8.
std::vector<std::string> lintMessages(std::string_view content) {
    std::vector<std::string> problems;
    // The reader's own complaints come first; lines without a tab and ids that are not positive
    // numbers are left to it and not reported again below.
    parseMessages(content, &problems);
    if (!validUtf8(content)) problems.push_back("not valid UTF-8");

    std::set<int> seen;
    std::istringstream lines{std::string(content)};
    std::string line;
    // Comments and blank lines are counted too, so the number matches what an editor shows.
    for (int lineNo = 1; std::getline(lines, line); ++lineNo) {
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        // getline removes only the "\n", so a Windows line still ends in "\r" here. The check
        // stands before the skip below so that comment lines and otherwise blank lines are covered
        // as well.
        if (!line.empty() && line.back() == '\r') problems.push_back(where + "carriage return");
        if (line.empty() || line.front() == '#') continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;  // reported by the reader
        const std::string text = line.substr(tab + 1);
        // atoi gives 0 for text that is no number, and the guard on the next line keeps such ids
        // out of the set, so two bad ids are not called a repeat.
        const int id = std::atoi(line.substr(0, tab).c_str());
        if (id > 0 && !seen.insert(id).second) problems.push_back(where + "id repeated");
        if (text.empty() || text.front() == ' ' || text.back() == ' ')
            problems.push_back(where + "empty or space-padded text");
        if (text.find('\t') != std::string::npos) problems.push_back(where + "second tab");
        // The text is still raw here, with its escapes as two characters each. In "C:\temp" the
        // backslash is followed by "t" and is reported; a backslash that ends the text is reported
        // too.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\\') continue;
            if (i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
                // Steps over the second half of the pair. Otherwise the second backslash of an
                // escaped one would be judged as the start of another escape.
                ++i;
                continue;
            }
            problems.push_back(where + "unknown escape");
        }
    }
    return problems;
}

// Placeholders the game fills in before showing a text: the moose counter's "YYYY"
// and any printf- or brace-style slot.
std::multiset<std::string> placeholders(const std::string& text) {
    // No word boundaries are asked for, because some languages write the next word straight after
    // the slot. Being static, the pattern is compiled once for all the messages.
    static const std::regex slot(R"(YYYY|XXXX|%[0-9]*[sd]|\{[A-Za-z0-9_]*\})");
    std::multiset<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), slot); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

// A multiset is sorted, so two texts with the same slots in a different order give the same
// string, while a slot used twice appears twice. The "(none)" keeps a failure message readable
// when one side has no slots.
std::string joined(const std::multiset<std::string>& set) {
    std::string out;
    for (const std::string& s : set) out += (out.empty() ? "" : " ") + s;
    return out.empty() ? "(none)" : out;
}

// The raw content is kept beside the parsed map because comments, line ends and repeated ids can
// only be judged in the raw text.
struct LanguageFile {
    std::string content;
    MessageMap messages;
};

// Problems are not collected here; a test that cares about them passes the content to
// lintMessages.
LanguageFile loadLanguage(std::string_view code) {
    LanguageFile file;
    file.content = readFile(kMessageDir / (std::string(code) + ".txt"));
    file.messages = parseMessages(file.content);
    return file;
}

// Read from disk at the first call and shared by the tests after that, which hold every
// translation against it.
const LanguageFile& english() {
    static const LanguageFile en = loadLanguage("en");
    return en;
}

// Each case need only produce some problem, whichever check finds it. In "H\xC3llo" the lead byte
// asks for one continuation byte and gets "l"; in the truncated case 0xE3 asks for two and only
// one is left.
TEST(MessageLint, FindsEachKindOfBrokenLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no tab", "301 Hello\n"},
        {"id not a number", "abc\tHello\n"},
        {"id zero", "0\tHello\n"},
        {"repeated id", "301\tHello\n301\tAgain\n"},
        {"empty text", "301\t\n"},
        {"padded text", "301\tHello \n"},
        {"second tab", "301\tHel\tlo\n"},
        {"unknown escape", "301\tC:\\temp\n"},
        {"carriage return", "301\tHello\r\n"},
        {"broken UTF-8", "301\tH\xC3llo\n"},
        {"truncated UTF-8", "301\tHello \xE3\x81"},
    };
    for (const auto& [name, content] : cases) EXPECT_FALSE(lintMessages(content).empty()) << name;

    // The counterpart: a comment, a blank line, both permitted escapes and a three-byte character
    // must pass, or a lint that objects to everything would satisfy the cases above.
    EXPECT_TRUE(lintMessages("# comment\n\n301\tTwo\\nlines, a \\\\ and \xE3\x81\x82\n302\tOK\n").empty());
}

// The third case shows the sorted order: "%2d" comes before "%s" because "2" sorts before "s", and
// "{" comes after "%".
TEST(MessagePlaceholders, AreFoundWhereverTheyStand) {
    EXPECT_EQ(joined(placeholders("Count: YYYY")), "YYYY");
    EXPECT_EQ(joined(placeholders("YYYY回")), "YYYY");
    EXPECT_EQ(joined(placeholders("%s and {name} and %2d")), "%2d %s {name}");
    EXPECT_EQ(joined(placeholders("Yes, YYY is not one")), "(none)");
}

TEST(EnglishMessages, AreWellFormed) {
    EXPECT_EQ(lintMessages(english().content), std::vector<std::string>{});
}

// Both ends of a range are included. Ids in the gaps, such as 250 or 274 to 277, are not asked for
// here, and having them would not fail this test.
TEST(EnglishMessages, HoldEveryIdTheGameShows) {
    const std::vector<std::pair<int, int>> ranges = {
        {1, 1},       {241, 249},   {251, 273},   {278, 317},   {319, 342},
        {345, 348},   {370, 372},   {377, 475},   {477, 525},   {1025, 1025},
        {1032, 1032}, {1038, 1038}, {1106, 1119}, {1300, 1303},
    };
    std::vector<int> missing;
    for (const auto& [first, last] : ranges)
        for (int id = first; id <= last; ++id)
            if (english().messages.count(id) == 0) missing.push_back(id);
    EXPECT_EQ(missing, std::vector<int>{});
}

TEST(EnglishMessages, KeepTheFixedInterfaceWording) {
    const std::map<int, std::string> fixed = {
        {1, "Loading..."},
        {241, "Dustvale"},
        {243, "Restart game"},
        {244, "Need a hint?"},
        {245, "Permanently erase game progress?"},
        {246, "OK"},
        {247, "Cancel"},
        {248, "(click anywhere to continue)"},
        {249, "Warning"},
        {251, "Next Hint"},
        {252, "See Solution"},
        {253, "Solution"},
        {254, "Are you sure you want to see the solution?"},
        {255, "Yes!"},
        {256, "No"},
        {278, "Too bad. You need more time."},
        {298, "Sheriff"},
        {299, "You"},
    };
    for (const auto& [id, text] : fixed) {
        const auto found = english().messages.find(id);
        // Has to stop the test, since the next line dereferences the iterator.
        ASSERT_NE(found, english().messages.end()) << id;
        EXPECT_EQ(found->second, text) << id;
    }
    // For this id only the placeholder is fixed, not the wording. If the id is absent, at()
    // throws, which also fails the test.
    EXPECT_NE(english().messages.at(377).find("YYYY"), std::string::npos);
}

// Every spot of the room tables, every shared control and the held-item box is
// named by a caption message (which the translations then must have too).
TEST(EnglishMessages, NameEverySpot) {
    // The held-item box is in neither the view rows nor the shared controls, so its label is put
    // in by hand. Using a set means a label that many views share is looked up once.
    std::set<std::string> labels = {"inventory"};
    for (const rooms::ViewDef* view : rooms::allViews()) {
        const rooms::ControlRows controls = rooms::controlRows(*view);
        for (int i = 0; i < controls.count; ++i) labels.insert(controls.rows[i].label);
        for (const rooms::Hotspot& row : view->rows) labels.insert(row.label);
    }
    for (const std::string& label : labels) {
        // An id of 0 stands for a label without a caption, so it must be ruled out before the
        // table is searched.
        const int id = rooms::captionMessage(label);
        ASSERT_NE(id, 0) << "no caption message for \"" << label << "\"";
        const auto found = english().messages.find(id);
        ASSERT_NE(found, english().messages.end()) << label << ": message " << id;
        EXPECT_EQ(found->second, label) << "the English caption is the spot's name";
    }
}

class Translation : public testing::TestWithParam<std::string_view> {};

TEST_P(Translation, IsWellFormed) {
    const std::filesystem::path file = kMessageDir / (std::string(GetParam()) + ".txt");
    // Without this, a missing file would be linted as an empty string instead of being named as
    // missing.
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(lintMessages(loadLanguage(GetParam()).content), std::vector<std::string>{});
}

TEST_P(Translation, HasExactlyTheIdsOfEnglish) {
    const MessageMap translated = loadLanguage(GetParam()).messages;
    std::vector<int> missing;
    std::vector<int> unknown;
    for (const auto& [id, text] : english().messages)
        if (translated.count(id) == 0) missing.push_back(id);
    for (const auto& [id, text] : translated)
        if (english().messages.count(id) == 0) unknown.push_back(id);
    // Sorted so that a failure lists the ids in ascending order, whatever order the map yields
    // them in.
    std::sort(missing.begin(), missing.end());
    std::sort(unknown.begin(), unknown.end());
    EXPECT_EQ(missing, std::vector<int>{}) << "ids of English missing in " << GetParam();
    EXPECT_EQ(unknown, std::vector<int>{}) << "ids English does not have in " << GetParam();
}

// Slots may move within the sentence, as word order differs between languages, but one that is
// dropped, added or changed makes the joined strings differ.
TEST_P(Translation, KeepsThePlaceholdersOfEnglish) {
    const MessageMap translated = loadLanguage(GetParam()).messages;
    for (const auto& [id, text] : english().messages) {
        const auto found = translated.find(id);
        if (found == translated.end()) continue;  // reported by HasExactlyTheIdsOfEnglish
        EXPECT_EQ(joined(placeholders(found->second)), joined(placeholders(text)))
            << GetParam() << " message " << id;
    }
}

// Right-to-left lines lay space-separated digits out from right to left, so a dial
// code written "1 2 2 5" would read backwards against the dials on screen; no-break
// spaces between its digits keep it one number.
TEST(RightToLeftMessages, WriteDialCodesAsOneNumber) {
    // Matches only an ordinary space between two digits. A no-break space is a different
    // character, so a code written with those passes, while "1 2 2 5" is caught at its first pair.
    static const std::regex spacedDigits(R"([0-9] [0-9])");
    for (const auto& [id, text] : loadLanguage("ar").messages)
        EXPECT_FALSE(std::regex_search(text, spacedDigits)) << "ar message " << id << ": " << text;
}

// English is left out because it is the reference; comparing it with itself would prove nothing.
std::vector<std::string_view> translations() {
    std::vector<std::string_view> codes;
    for (const std::string_view code : kSupportedLanguages)
        if (code != "en") codes.push_back(code);
    return codes;
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, Translation, testing::ValuesIn(translations()),
                         [](const testing::TestParamInfo<std::string_view>& info) {
                             // The language code becomes the end of the test's name, where
                             // GoogleTest accepts only letters, digits and underscores, so a code
                             // with a hyphen would have to be rewritten here.
                             return std::string(info.param);
                         });

}  // namespace
}  // namespace dv
