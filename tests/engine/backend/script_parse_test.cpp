/*
 * Checks how script text becomes commands. Tables of good and bad lines go through parseLine(),
 * which gives either a command or a reason for refusing the line. The parse() tests cover whole
 * scripts: which lines are skipped, how lines are numbered, and that one bad line leaves no
 * commands at all. Further tests cover the length of error messages and the names of keys.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/backend/script.h"

namespace dv::script {
namespace {

// One accepted line with the command expected from it. Fields that the command does not use are
// expected to stay 0 or empty.
struct GoodLine {
    const char* text;
    Op op;
    float x, y;
    std::int64_t ms;
    int button;
    const char* file;
};

// Readable test names.
void PrintTo(const GoodLine& c, std::ostream* os) { for (const char* p = c.text; *p; ++p) *os << (*p == '\t' || *p == '\n' ? ' ' : *p); }

class ScriptGoodLine : public testing::TestWithParam<GoodLine> {};

TEST_P(ScriptGoodLine, ParsesToItsCommand) {
    const GoodLine& g = GetParam();
    std::string reason;
    // The line number 7 is arbitrary; it must come back unchanged in the command.
    const auto c = parseLine(g.text, 7, &reason);
    // Stops here on failure, because the checks below read the command.
    ASSERT_TRUE(c) << g.text << ": " << reason;
    EXPECT_EQ(c->op, g.op);
    EXPECT_EQ(c->line, 7);
    EXPECT_FLOAT_EQ(c->x, g.x);
    EXPECT_FLOAT_EQ(c->y, g.y);
    EXPECT_EQ(c->ms, g.ms);
    EXPECT_EQ(c->button, g.button);
    EXPECT_EQ(c->file, g.file);
}

// Spaces and tabs around the words are dropped, but a file name keeps the spaces inside it. Both
// ends of the screen range are accepted.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptGoodLine,
    testing::Values(GoodLine{"tap 10 20", Op::Tap, 10, 20, 0, 0, ""},
                    GoodLine{"  tap\t0 640  ", Op::Tap, 0, 640, 0, 0, ""},  // screen edges count
                    GoodLine{"tap 1024 12.5", Op::Tap, 1024, 12.5f, 0, 0, ""},
                    GoodLine{"wait 0", Op::Wait, 0, 0, 0, 0, ""},
                    GoodLine{"wait 1500\r", Op::Wait, 0, 0, 1500, 0, ""},  // CRLF scripts
                    GoodLine{"wait 86400000", Op::Wait, 0, 0, 86400000, 0, ""},  // a whole day
                    GoodLine{"alert 2", Op::Alert, 0, 0, 0, 2, ""},
                    GoodLine{"shot out/a b.png", Op::Shot, 0, 0, 0, 0, "out/a b.png"},
                    GoodLine{"print", Op::Print, 0, 0, 0, 0, ""}));

// One refused line with the exact message expected for it.
struct BadLine {
    const char* text;
    const char* reason;
};

// Readable test names.
void PrintTo(const BadLine& c, std::ostream* os) { for (const char* p = c.text; *p; ++p) *os << (*p == '\t' || *p == '\n' ? ' ' : *p); }

class ScriptBadLine : public testing::TestWithParam<BadLine> {};

TEST_P(ScriptBadLine, IsRefusedWithItsReason) {
    std::string reason;
    EXPECT_FALSE(parseLine(GetParam().text, 1, &reason));
    EXPECT_EQ(reason, GetParam().reason);
}

// Command words must be in lower case. The largest 64-bit number is still read as a number and
// refused as longer than a day, while twenty nines do not fit and count as a bad number. The limit
// is 24 * 60 * 60 * 1000 = 86400000 ms, and one more is refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptBadLine,
    testing::Values(BadLine{"jump 1 2", "unknown command 'jump'"},
                    BadLine{"TAP 1 2", "unknown command 'TAP'"},
                    BadLine{"tap 10", "tap takes 2 arguments"},
                    BadLine{"tap 1 2 3", "tap takes 2 arguments"},
                    BadLine{"tap ten 20", "bad number 'ten'"},
                    BadLine{"tap 10 20px", "bad number '20px'"},
                    BadLine{"tap nan 20", "bad number 'nan'"},
                    BadLine{"tap 1025 20", "x 1025 is off the screen (0 to 1024)"},
                    BadLine{"tap 10 -1", "y -1 is off the screen (0 to 640)"},
                    BadLine{"wait", "wait takes 1 argument"},
                    BadLine{"wait -5", "bad number '-5' (milliseconds, 0 or more)"},
                    BadLine{"wait 1.5", "bad number '1.5' (milliseconds, 0 or more)"},
                    BadLine{"wait 99999999999999999999", "bad number '99999999999999999999' (milliseconds, 0 or more)"},
                    BadLine{"wait 86400001", "wait 86400001 is longer than a day (at most 86400000 ms)"},
                    BadLine{"wait 9223372036854775807", "wait 9223372036854775807 is longer than a day (at most 86400000 ms)"},
                    BadLine{"alert 0", "bad number '0' (buttons count from 1)"},
                    BadLine{"alert x", "bad number 'x' (buttons count from 1)"},
                    BadLine{"shot", "shot needs a file name"},
                    BadLine{"print now", "print takes no arguments"}));

TEST(ScriptParse, SkipsBlankAndCommentLinesButCountsThem) {
    const Parsed p = parse("# intro\n\n  \t\ntap 1 2\r\n   # indented comment\nwait 10\nprint");
    ASSERT_FALSE(p.error);
    ASSERT_EQ(p.commands.size(), 3u);
    EXPECT_EQ(p.commands[0].line, 4);
    EXPECT_EQ(p.commands[1].line, 6);
    EXPECT_EQ(p.commands[2].line, 7);  // last line without a newline
}

TEST(ScriptParse, FirstBadLineStopsWithItsNumberAndNothingToRun) {
    const Parsed p = parse("tap 1 2\n# fine\n\nwait x\nbogus\n");
    ASSERT_TRUE(p.error);
    EXPECT_EQ(p.error->message(), "script line 4: bad number 'x' (milliseconds, 0 or more)");
    EXPECT_TRUE(p.commands.empty());
}

TEST(ScriptParse, ErrorsQuoteOnlyTheStartOfAHugeLine) {
    // About ten million characters, so quoting the word whole would be noticed at once.
    const std::string huge(10u << 20, 'x');
    // The command word, a wait, a coordinate, a button, a key name: each quoted short
    // (a key name once came back whole, found by fuzzing).
    for (const std::string& line : {huge, "wait " + huge, "tap " + huge + " 1", "alert 9" + huge,
                                    "key 512\xa0\x14" + huge}) {
        std::string reason;
        EXPECT_FALSE(parseLine(line, 1, &reason));
        // The limit covers the whole message, including the words around the quoted part.
        EXPECT_LE(reason.size(), 240u) << reason.substr(0, 300);
        EXPECT_NE(reason.find("xxx..."), std::string::npos) << reason.substr(0, 200);
    }
    // Cut where a character begins, never inside one.
    std::string reason;
    // The accented letter takes bytes 80 and 81, so a cut after 80 bytes would keep half of it.
    // The quote ends after 79 instead.
    parseLine(std::string(79, 'a') + "\xc3\xa9" + std::string(100, 'b'), 1, &reason);
    EXPECT_EQ(reason, "unknown command '" + std::string(79, 'a') + "...'");
}

TEST(ScriptKeyLine, NamesKeysAsSdlDoesInAnyCase) {
    // Return, Space and Keypad Enter give the same key. Spaces around a name are dropped, but the
    // one inside "Keypad Enter" is part of it.
    const std::vector<std::pair<const char*, Key>> table{
        {"key Right", Key::Right},          {"key return", Key::Activate},
        {"key Space", Key::Activate},       {"key   Keypad Enter ", Key::Activate},
        {"key ESCAPE", Key::Back},          {"key i", Key::Inventory},
        {"key H", Key::Hints},              {"key F2", Key::Speech}};
    for (const auto& [text, key] : table) {
        std::string reason;
        const auto c = parseLine(text, 3, &reason);
        ASSERT_TRUE(c) << text << ": " << reason;
        EXPECT_EQ(c->op, Op::Key) << text;
        EXPECT_EQ(c->key, key) << text;
    }
}

TEST(ScriptKeyLine, AnUnknownOrMissingKeyIsRefusedBeforeTheRun) {
    std::string reason;
    EXPECT_FALSE(parseLine("key", 1, &reason));
    EXPECT_EQ(reason, "key needs a key name");
    EXPECT_FALSE(parseLine("key Banana", 1, &reason));
    // Searching backwards from position 0 can only match at the start, so this compares the
    // beginning of the message and leaves the rest of the key list open.
    EXPECT_EQ(reason.rfind("unknown key 'Banana' (keys: Up, Down, Left, Right, Return", 0), 0u)
        << reason;
    // The misspelt second line also discards the correct first one, so no key is pressed before
    // the mistake is found.
    const Parsed p = parse("key Right\nkey Rihgt\n");
    ASSERT_TRUE(p.error);
    EXPECT_EQ(p.error->line, 2);
    EXPECT_TRUE(p.commands.empty());
}

}  // namespace
}  // namespace dv::script
