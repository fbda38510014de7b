#include <gtest/gtest.h>

#include "engine/files.h"
#include "game/game.h"
#include "game/save_file.h"
#include "support/game_harness.h"

namespace dv {
namespace {

using test::GameHarness;

class Composer : public ::testing::Test {
protected:
    void SetUp() override { h.launchIntoGame(); }
    // Cuts the text between the quotes after message=, whose opening part is 9 characters long. It
    // stops at the first quote, so the test with quotes in its message searches the print line
    // itself.
    std::string message() const {
        const std::string p = h.print();
        const auto at = p.find("message=\"");
        return p.substr(at + 9, p.find('"', at + 9) - at - 9);
    }
    GameHarness h;
};

TEST_F(Composer, MessageIsShownOnceThenGone) {
    Shell& s = h.shell();
    s.setMessage(1300);  // beyond the fixture table
    s.displayImages();
    EXPECT_EQ(message(), "INVALID1300");
    EXPECT_TRUE(h.showsText("INVALID1300"));
    EXPECT_TRUE(h.showsPicture("core/messageBoardBack.png"));
    s.displayImages();
    EXPECT_EQ(message(), "");
    EXPECT_FALSE(h.showsText("INVALID1300"));
}

// Drawing the icon sets a suppression that the next composition uses up: the pending message is
// dropped, not postponed, and the flag is clear again for later messages.
TEST_F(Composer, RedrawingTheAudioIconSuppressesTheNextMessage) {
    Shell& s = h.shell();
    s.setMessage(300);
    s.drawAudioIcon();
    s.displayImages();
    EXPECT_EQ(message(), "");
    EXPECT_TRUE(s.pendingMessage.empty());
    EXPECT_FALSE(s.messageSuppressed);
}

// Unlike a suppressed message, this one stays pending while the grid is up and appears at the
// first composition of the view.
TEST_F(Composer, MessageSetWhileTheInventoryIsOpenWaitsForTheView) {
    Shell& s = h.shell();
    s.inventoryShown = true;
    s.setMessage(300);
    s.displayImages();
    EXPECT_EQ(message(), "");
    EXPECT_EQ(s.pendingMessage, "T300");
    s.inventoryShown = false;
    s.displayImages();
    EXPECT_EQ(message(), "T300");
}

TEST_F(Composer, QuotesInTheMessageAreEscapedInThePrintLine) {
    Shell& s = h.shell();
    s.pendingMessage = "say \"hi\"";
    s.displayImages();
    EXPECT_NE(h.print().find("message=\"say \\\"hi\\\"\""), std::string::npos) << h.print();
}

TEST_F(Composer, CarouselOnScreenSavesAndStops) {
    Shell& s = h.shell();
    bool up = true;
    s.context.services.isCarouselDisplayedOnScreen = [&up] { return up; };
    const std::string before = h.backgroundFile();
    s.view = 134;
    h.clearLog();
    s.displayImages();
    h.endTurn();
    EXPECT_TRUE(h.logged("Performing Save"));
    EXPECT_FALSE(h.logged("Displaying View '134'"));
    EXPECT_NE(h.readSaveFile()->find(",false,true,134,"), std::string::npos);
}

// The view field of the save file, or "" when there is none.
std::string savedView(const GameHarness& h) {
    const std::vector<std::string> t = splitSaveTokens(h.readSaveFile().value_or(""));
    return t.size() > 2 ? t[2] : "";
}

// A composition that changed nothing saved leaves the file alone (replacing it makes
// the file system flush); one that changed something writes it again.
TEST_F(Composer, TheSaveIsWrittenOnlyWhenItsBytesChange) {
    Shell& s = h.shell();
    s.view = 134;
    s.displayImages();
    h.endTurn();
    ASSERT_EQ(savedView(h), "134");
    // A stand-in with other bytes shows whether the next compositions write.
    ASSERT_TRUE(Files::writeAtomic(h.saveFilePath(), "untouched"));
    s.displayImages();
    s.displayImages();
    h.endTurn();
    EXPECT_EQ(h.readSaveFile(), "untouched");
    s.view = 1;
    s.displayImages();
    h.endTurn();
    EXPECT_EQ(savedView(h), "1");
}

// However many compositions a turn makes, the file is written once, at the turn's
// end, with the state the last one left.
TEST_F(Composer, TheSaveIsWrittenOnceAtTheEndOfTheTurn) {
    Shell& s = h.shell();
    ASSERT_TRUE(Files::writeAtomic(h.saveFilePath(), "untouched"));
    for (const int view : {134, 96, 128}) {
        s.view = view;
        s.displayImages();
    }
    EXPECT_EQ(h.readSaveFile(), "untouched");
    h.endTurn();
    EXPECT_EQ(savedView(h), "128");
}

TEST_F(Composer, ResetAfterACompositionInTheSameTurnLeavesTheFileEmpty) {
    Shell& s = h.shell();
    s.view = 134;
    s.displayImages();
    resetGame(s);
    h.endTurn();
    EXPECT_EQ(h.readSaveFile().value_or("missing"), "");
}

// A run that ends before its turn does (the window closed, the script over) keeps
// its last composition.
TEST_F(Composer, TheLastCompositionIsSavedWhenTheGameEndsMidTurn) {
    Shell& s = h.shell();
    s.view = 134;
    s.displayImages();
    h.relaunch();
    EXPECT_EQ(savedView(h), "134");
}

TEST_F(Composer, HeldItemBoxFollowsTheHandAndIsOnTopOfTheView) {
    Shell& s = h.shell();
    s.handHolding = "knife";
    s.displayImages();
    // The last picture in the list is the topmost one.
    EXPECT_EQ(h.pictures().back(), "inventory/knife.png");
    s.handHolding = "";
    s.displayImages();
    for (const std::string& p : h.pictures()) EXPECT_EQ(p.rfind("inventory/", 0), std::string::npos) << p;
}

TEST_F(Composer, HiddenInterfaceSendsBoxIconSmokeAndCountdownBehind) {
    Shell& s = h.shell();
    s.flags.fireTimerState = 1;
    s.flags.hidingInterface = true;
    s.displayImages();
    for (const char* file : {"inventory/hand.png", "core/audio_true.png", "core/smoke1.png",
                             "core/smoke2.png", "core/clock_bg.png"})
        EXPECT_FALSE(h.showsPicture(file)) << file;
    EXPECT_NE(h.print().find("timer=-"), std::string::npos);
    // Neither the grid nor the zoom screen is drawn.
    s.inventoryShown = true;
    s.displayImages();
    EXPECT_NE(h.backgroundFile(), "inventory/background.jpg");
}

TEST_F(Composer, SmokeCoversTheViewDuringTheFire) {
    Shell& s = h.shell();
    s.flags.fireTimerState = 1;
    s.displayImages();
    EXPECT_TRUE(h.showsPicture("core/smoke1.png"));
    EXPECT_TRUE(h.showsPicture("core/smoke2.png"));
    EXPECT_EQ(h.stage().get(s.objects.smoke1)->alpha, 1);
}

TEST_F(Composer, ResumesASceneThatWasRunningWhenTheAppClosed) {
    SharedState saved;
    saved.view = 98;
    saved.lastScene = 1;
    saved.flags.sceneInProgress = true;
    test::HarnessOptions options;
    // The saved state goes through the game's own serializer, so the test follows any change of
    // the file format.
    options.saveFile = serializeState(saved, GameContext{});
    GameHarness relaunched(options);
    relaunched.launchIntoGame();
    EXPECT_TRUE(relaunched.shell().scene1.visible);
    EXPECT_NE(relaunched.print().find("scene=1"), std::string::npos);
    EXPECT_EQ(relaunched.backgroundFile(), "98.jpg");
}

// The flag claims a running scene but number 0 names none. The launch must clear the flag, and the
// tap that opens the inventory proves that input is not blocked.
TEST_F(Composer, SceneMarkedRunningWithoutANumberDoesNotLockTheGame) {
    SharedState saved;
    saved.lastScene = 0;
    saved.flags.sceneInProgress = true;
    test::HarnessOptions options;
    options.saveFile = serializeState(saved, GameContext{});
    GameHarness relaunched(options);
    relaunched.launchIntoGame();
    EXPECT_FALSE(relaunched.shell().flags.sceneInProgress);
    relaunched.tap(900, 600);
    EXPECT_TRUE(relaunched.shell().inventoryShown);
}

// Catches compositions that leave display objects behind, by comparing the stage size at the same
// point of a repeating pattern.
TEST_F(Composer, LiveObjectsStayConstantOverManyCompositions) {
    Shell& s = h.shell();
    const int views[] = {1, 96, 134, 128, 1};
    // The choices repeat every 5, 3, 6 and 7 steps, and the least common multiple of these is 210.
    // Step 209 and the final step 10,289 therefore compose the same screen: view 1 without grid,
    // zoom or hint.
    auto compose = [&](int i) {
        s.view = views[i % 5];
        s.inventoryShown = i % 3 == 0;
        s.zoomedItem = i % 6 == 0 ? "hand" : "";
        s.hintShown = i % 7 == 0;
        s.currentHintKey = "look1";
        s.setMessage(300);
        s.displayImages();
    };
    // One round through every screen (the pattern repeats every 210 compositions)
    // creates the objects each screen keeps.
    for (int i = 0; i < 210; ++i) compose(i);
    const std::size_t baseline = h.stage().size();
    // 48 more rounds (10,080 compositions) end on the same screen as the first.
    for (int i = 210; i < 210 * 49; ++i) compose(i);
    EXPECT_EQ(h.stage().size(), baseline);
}

}  // namespace
}  // namespace dv
