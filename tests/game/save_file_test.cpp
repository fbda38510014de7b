/*
 * Checks how a game state becomes one line of text and comes back. serializeState writes 117
 * fields, each led by a comma; splitSaveTokens cuts the line into tokens; applySaveTokens puts
 * them by position into a SharedState and a GameContext, replacing values that play could not
 * produce. Position is the only key a field has, so many tests watch that none is lost, added or
 * moved. The last group runs persistState against a real file in a temporary folder, where saving,
 * loading and resetting also report through the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/files.h"
#include "engine/logger.h"
#include "game/save_file.h"

namespace dv {
namespace {

// Every field is led by a comma, the first one included, so the number of commas equals the number
// of fields.
std::size_t countCommas(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), ',')); }

// A state that differs from the defaults in every kind of field.
SharedState playedState() {
    SharedState s;
    s.view = 134;
    s.handHolding = "hammer";
    s.lastScene = 2;
    s.soundOn = false;
    s.items["hammer"].found = true;
    s.items["knife"].presentInInventory = true;
    s.items["key"].isrealstate = true;
    s.flags.dartsThrown = 3;
    s.flags.dart3Thrown = true;
    s.flags.pianoSequence = 4;
    s.flags.pianoOpen = true;
    s.flags.gameTimer1 = 754;
    s.flags.gameTimer1State = 1;
    s.flags.canAdvanceScene = false;
    s.flags.safeDartFound = true;
    s.flags.pov2SafeNum4 = 9;
    return s;
}

TEST(SaveFile, NewGameIsOneLineOf117CommaLedFields) {
    const std::string text = serializeState(SharedState{}, GameContext{});
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), ',');
    EXPECT_EQ(countCommas(text), 117u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // inputLocked, soundOn, view, lastScene, held item, then revolverempty's triple.
    EXPECT_EQ(text.substr(0, 45), ",false,true,1,0,hand,true,true,false,false,tr");
    // The four service fields close the line; empty strings are NULL.
    EXPECT_TRUE(text.ends_with(",0,NULL,-1,NULL")) << text;
}

TEST(SaveFile, FlagsKeepTheFilesFieldOrder) {
    SharedState s;
    s.flags.dartsThrown = 7;     // written after dart3Thrown
    s.flags.pianoSequence = 5;   // written after pianoOpen
    s.flags.dart3Thrown = true;
    s.flags.pianoOpen = true;
    const std::vector<std::string> t = splitSaveTokens(serializeState(s, GameContext{}));
    ASSERT_EQ(t.size(), 117u);
    EXPECT_EQ(t[86], "true");  // field 87: dart3Thrown
    EXPECT_EQ(t[87], "7");     // field 88: dartsThrown
    EXPECT_EQ(t[101], "true");  // field 102: pianoOpen
    EXPECT_EQ(t[102], "5");     // field 103: pianoSequence
    EXPECT_EQ(t[90], "1800");   // field 91: gameTimer1
}

TEST(SaveFile, RoundTripRestoresEverySavedField) {
    const SharedState before = playedState();
    GameContext ctxBefore;
    ctxBefore.serverConfigVersion = 42;
    ctxBefore.serverConfigContent = "v=42:key=abc";
    ctxBefore.newsNextIndex = 3;
    ctxBefore.newsLastDisplayDate = "1767225600";
    const std::string text = serializeState(before, ctxBefore);

    SharedState after;
    GameContext ctxAfter;
    applySaveTokens(after, ctxAfter, splitSaveTokens(text));
    // Writing the loaded state again and comparing the texts covers all 117 fields at once; the
    // checks below pin single values to their members, which equal texts alone would not show.
    EXPECT_EQ(serializeState(after, ctxAfter), text);
    EXPECT_EQ(after.view, 134);
    EXPECT_EQ(after.handHolding, "hammer");
    EXPECT_FALSE(after.soundOn);
    EXPECT_TRUE(after.items["hammer"].found);
    EXPECT_EQ(after.flags.gameTimer1, 754);
    EXPECT_EQ(ctxAfter.serverConfigContent, "v=42:key=abc");
    EXPECT_EQ(ctxAfter.newsLastDisplayDate, "1767225600");
}

bool changed(bool value) { return !value; }
// With these two overloads the macros below need not know a flag's type: true becomes false, 0
// becomes 1 and 1800 becomes 1799.
int changed(int value) { return value == 0 ? 1 : value - 1; }  // inside every range

// A flag is declared once, in the table: whatever it holds, every flag there is
// written, read back and reset without a line of the save file naming it.
TEST(SaveFile, EveryFlagOfTheTableIsSavedLoadedAndReset) {
    const Flags defaults{};
    SharedState played;
// Each flag gets a value other than its default. A flag left out of the save would load as its
// default and fail the comparison below; had it not been changed, the loss would go unnoticed.
#define DV_CHANGE(kind, name, value, range) played.flags.name = changed(defaults.name);
    DV_GAME_FLAGS(DV_CHANGE, DV_CHANGE)
#undef DV_CHANGE
    SharedState loaded;
    GameContext context;
    applySaveTokens(loaded, context, splitSaveTokens(serializeState(played, context)));
#define DV_LOADED(kind, name, value, range) EXPECT_EQ(loaded.flags.name, played.flags.name) << #name;
    DV_GAME_FLAGS(DV_LOADED, DV_LOADED)
#undef DV_LOADED
    resetSavedFields(loaded);
#define DV_RESET(kind, name, value, range) EXPECT_EQ(loaded.flags.name, defaults.name) << #name;
    DV_GAME_FLAGS(DV_RESET, DV_RESET)
#undef DV_RESET
}

TEST(SaveFile, EmptyHeldItemIsWrittenAsNullAndReadBackEmpty) {
    SharedState s;
    s.handHolding = "";
    const std::string text = serializeState(s, GameContext{});
    // The word NULL holds the place: splitSaveTokens drops a field with nothing between its
    // commas, and every later field would then be read one place too early.
    EXPECT_EQ(splitSaveTokens(text)[4], "NULL");
    SharedState back;
    GameContext ctx;
    applySaveTokens(back, ctx, splitSaveTokens(text));
    EXPECT_EQ(back.handHolding, "");
}

TEST(SaveFile, FileWithoutServiceFieldsTakesTheirFallbacks) {
    std::vector<std::string> tokens = splitSaveTokens(serializeState(playedState(), GameContext{}));
    // Cuts off fields 114 to 117. The old values set in ctx below must be overwritten, not left
    // standing; newsNextIndex falls back to 1, although a fresh context is written with -1.
    tokens.resize(113);
    SharedState s;
    GameContext ctx;
    ctx.serverConfigVersion = 9;
    ctx.serverConfigContent = "old";
    ctx.newsLastDisplayDate = "old";
    applySaveTokens(s, ctx, tokens);
    EXPECT_EQ(s.view, 134);
    EXPECT_TRUE(s.flags.safeDartFound);  // field 113 still read
    EXPECT_EQ(ctx.serverConfigVersion, 0);
    EXPECT_EQ(ctx.serverConfigContent, "");
    EXPECT_EQ(ctx.newsNextIndex, 1);
    EXPECT_EQ(ctx.newsLastDisplayDate, "");
}

TEST(SaveFile, DamagedTokensTakeSafeValues) {
    // Field 3 (view) is text, field 91 (gameTimer1) a fraction, field 116 not a number.
    std::vector<std::string> t = splitSaveTokens(serializeState(playedState(), GameContext{}));
    t[2] = "kitchen";
    t[90] = "12.6";
    t[115] = "soon";
    t[1] = "TRUE";  // soundOn: only the exact token "true" counts
    SharedState s;
    GameContext ctx;
    applySaveTokens(s, ctx, t);
    EXPECT_EQ(s.view, 1);
    EXPECT_EQ(s.flags.gameTimer1, 13);  // a fraction is a number, to the nearest second
    EXPECT_EQ(ctx.newsNextIndex, 1);
    EXPECT_FALSE(s.soundOn);
}

// One saved number: its field (1-based), the token in the file, what it loads as.
struct NumberCase {
    const char* what;
    int field;
    const char* token;
    std::int64_t loaded;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.what; }

// Reads back the member that a field number lands in. A case for another field needs a line here
// too: an unknown number records a failure, so the returned 0 cannot pass for a loaded value.
std::int64_t fieldValue(const SharedState& s, const GameContext& c, int field) {
    switch (field) {
        case 3: return s.view;
        case 4: return s.lastScene;
        case 79: return s.flags.pov3SafeNum1;
        case 88: return s.flags.dartsThrown;
        case 91: return s.flags.gameTimer1;
        case 108: return s.flags.fireTimer;
        case 114: return c.serverConfigVersion;
        case 116: return c.newsNextIndex;
    }
    ADD_FAILURE() << "no accessor for field " << field;
    return 0;
}

class SaveNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(SaveNumber, IsReadAsADecimalAndClampedToWhatPlayCanProduce) {
    const NumberCase& n = GetParam();
    std::vector<std::string> t = splitSaveTokens(serializeState(playedState(), GameContext{}));
    t[static_cast<std::size_t>(n.field - 1)] = n.token;
    SharedState s;
    GameContext ctx;
    applySaveTokens(s, ctx, t);
    EXPECT_EQ(fieldValue(s, ctx, n.field), n.loaded) << n.token;
}

// Two kinds of repair show in these rows. A number out of range goes to the nearest end: a dial at
// 2147483647 becomes 9, a timer at -2147483648 becomes 0, scene 7 becomes 3. Elsewhere the default
// stands in: view 5 is not in the catalogue and becomes 1, and a timer of nan becomes 1800.
// Exponents and large values are read in full first, so 1.31e2 is view 131 and 99999999999 ends at
// 1800 instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Tokens, SaveNumber,
    testing::Values(NumberCase{"view_with_a_point", 3, "131.0", 131},
                    NumberCase{"view_with_an_exponent", 3, "1.31e2", 131},
                    NumberCase{"view_with_a_plus", 3, "+131", 131},
                    NumberCase{"view_outside_the_catalogue", 3, "5", 1},
                    NumberCase{"scene_beyond_the_last", 4, "7", 3},
                    NumberCase{"dial_at_the_largest_int", 79, "2147483647", 9},
                    NumberCase{"dial_below_zero", 79, "-1", 0},
                    NumberCase{"darts_beyond_three", 88, "13", 13},  // throws go on after a win
                    NumberCase{"darts_beyond_any_count", 88, "1e300", 1000000},
                    NumberCase{"timer_at_the_smallest_int", 91, "-2147483648", 0},
                    NumberCase{"timer_beyond_its_start", 91, "99999999999", 1800},
                    NumberCase{"timer_not_a_number", 91, "nan", 1800},
                    NumberCase{"timer_infinite", 91, "inf", 1800},
                    NumberCase{"fire_timer_beyond_its_start", 108, "5000", 1200},
                    NumberCase{"config_version_with_a_point", 114, "12.0", 12},
                    NumberCase{"config_version_below_zero", 114, "-3", 0},
                    NumberCase{"news_index_with_an_exponent", 116, "3e0", 3}));

TEST(SaveFile, FieldOfWhiteSpaceKeepsItsPlace) {
    // The view (field 3) is a blank: it takes its default and nothing after it moves.
    std::vector<std::string> t = splitSaveTokens(serializeState(playedState(), GameContext{}));
    // White space between commas counts as a field and is read as an empty token, unlike two
    // commas in a row, which vanish. If it vanished too, lastScene's 2 would be read as the view.
    t[2] = " \t ";
    std::string text;
    for (const std::string& token : t) text += "," + token;
    const std::vector<std::string> read = splitSaveTokens(text);
    ASSERT_EQ(read.size(), 117u);
    EXPECT_EQ(read[2], "");
    SharedState s;
    GameContext ctx;
    applySaveTokens(s, ctx, read);
    EXPECT_EQ(s.view, 1);
    EXPECT_EQ(s.lastScene, 2);
    EXPECT_EQ(s.handHolding, "hammer");
    EXPECT_TRUE(s.flags.safeDartFound);
    EXPECT_EQ(ctx.newsNextIndex, -1);
}

TEST(SaveFile, LoadedGameCanAlwaysTakeTaps) {
    std::vector<std::string> t = splitSaveTokens(serializeState(playedState(), GameContext{}));
    t[0] = "true";    // inputLocked: nothing in play could lift it
    t[2] = "96000";   // no such view
    t[4] = "../../tmp/x";  // a held item that names a path
    SharedState s;
    GameContext ctx;
    applySaveTokens(s, ctx, t);
    EXPECT_FALSE(s.inputLocked);
    EXPECT_EQ(s.view, 1);
    // A key that names no item becomes the bare hand, whereas the word NULL loads as an empty
    // string.
    EXPECT_EQ(s.handHolding, "hand");
}

TEST(SaveFile, TextFieldsNeverBreakTheLineOrTheFields) {
    SharedState s = playedState();
    // A text holding a comma or a line break is neither escaped nor trimmed but replaced whole by
    // NULL, so the field loads as empty and its neighbours stay put. One comma let through would
    // make 118 fields.
    s.handHolding = "hammer\n";
    GameContext ctx;
    ctx.serverConfigContent = "v=2:a,b";
    ctx.newsLastDisplayDate = "2026-01-01\r\n";
    const std::string text = serializeState(s, ctx);
    EXPECT_EQ(countCommas(text), 117u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with(",0,NULL,-1,NULL")) << text;
    SharedState back;
    GameContext ctxBack;
    applySaveTokens(back, ctxBack, splitSaveTokens(text));
    EXPECT_EQ(back.handHolding, "");  // written as NULL: the empty hand
    EXPECT_EQ(back.view, 134);
}

TEST(SaveFile, ReadingToleratesEmptyFieldsSpacesAndGarbage) {
    // Three rules at once: the empty field between two commas is dropped, spaces around a token
    // are trimmed, and the final line break goes with them.
    EXPECT_EQ(splitSaveTokens(",a,,b , c\n"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(splitSaveTokens(",a, ,c"), (std::vector<std::string>{"a", "", "c"}));
    EXPECT_TRUE(splitSaveTokens(",,,").empty());
    // The length 3 is given because a plain literal would end at its first NUL byte. The 5000
    // commas yield no tokens and the last string fills just two fields, so the view and the timer
    // must come from the defaults.
    for (const std::string& junk : {std::string("\0\0\xff", 3), std::string(5000, ','),
                                   std::string("true,") + std::string(100000, 'x')}) {
        SharedState s;
        GameContext ctx;
        applySaveTokens(s, ctx, splitSaveTokens(junk));
        EXPECT_EQ(s.view, 1);
        EXPECT_EQ(s.flags.gameTimer1, 1800);
    }
}

TEST(SaveFile, ResetRestoresDefaultsButKeepsSoundAndServiceFields) {
    SharedState s = playedState();
    s.items["knife"].found = true;
    resetSavedFields(s);
    EXPECT_FALSE(s.soundOn);  // kept
    EXPECT_FALSE(s.inputLocked);
    EXPECT_EQ(s.view, 1);
    EXPECT_EQ(s.handHolding, "hand");
    EXPECT_EQ(s.flags.gameTimer1, 1800);
    EXPECT_TRUE(s.flags.canAdvanceScene);
    for (const Item& item : s.items) {
        // Each item returns to its own defaultfound, not to a common false, since some items are
        // in the grid from the start of a new game.
        EXPECT_EQ(item.found, item.defaultfound) << item.key;
        EXPECT_TRUE(item.presentInInventory) << item.key;
        if (item.key != "hand") {
            EXPECT_TRUE(item.isrealstate) << item.key;
        }
    }
}

class SaveFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed and the test's name make up the folder's name, so the tests of this group do
        // not share one. It is removed before use in case an aborted run left it behind.
        dir = std::filesystem::temp_directory_path() /
              ("dv-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = dir / kSaveFileName;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir, file;
    std::vector<std::string> lines;
    Logger log{[this](std::string_view l) { lines.emplace_back(l); }};
};

TEST_F(SaveFileOnDisk, MissingAndEmptyFilesLeaveTheStateAlone) {
    SharedState s = playedState();
    GameContext ctx;
    EXPECT_FALSE(persistState(s, ctx, PersistMode::Load, file, log));
    // Opening and closing the stream leaves a file of length zero, which is refused with a
    // different message than a missing one; either way the state keeps its view 134.
    std::ofstream(file).close();
    EXPECT_FALSE(persistState(s, ctx, PersistMode::Load, file, log));
    EXPECT_EQ(s.view, 134);
    EXPECT_EQ(lines, (std::vector<std::string>{"Performing Load", "Loading error. stoping",
                                               "Performing Load", "Loading content error. stoping"}));
}

TEST_F(SaveFileOnDisk, SaveThenLoadAndResetEmptiesTheFile) {
    SharedState s = playedState();
    GameContext ctx;
    ASSERT_TRUE(persistState(s, ctx, PersistMode::Save, file, log));
    SharedState loaded;
    ASSERT_TRUE(persistState(loaded, ctx, PersistMode::Load, file, log));
    EXPECT_EQ(loaded.view, 134);

    persistState(loaded, ctx, PersistMode::Reset, file, log);
    // Reset empties the file without deleting it; a deleted one would read as "gone". As the test
    // above shows, an empty file does not load, so a fresh state then keeps its defaults.
    EXPECT_EQ(Files::read(file).value_or("gone"), "");
    EXPECT_EQ(loaded.view, 1);
    // Only the file itself is left: no temporary files beside it.
    EXPECT_EQ(Files::list(dir), std::vector<std::string>{kSaveFileName});
}

TEST_F(SaveFileOnDisk, UnwritableFileIsLoggedAndSkipped) {
    std::filesystem::create_directories(file);  // a folder where the file should be
    SharedState s;
    GameContext ctx;
    // The failure comes back as false with a line in the log, not as an exception, so a caller
    // that cares must look at the result.
    EXPECT_FALSE(persistState(s, ctx, PersistMode::Save, file, log));
    EXPECT_EQ(lines.back(), "Saving error. stoping");
}

}  // namespace
}  // namespace dv
