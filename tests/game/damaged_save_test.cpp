// Save files that no play produces, as a damaged disk or a hand edit leaves them:
// the launched game must still take taps, draw only its own pictures and count
// time it can show.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "game/save_file.h"
#include "support/game_harness.h"

namespace dv {
namespace {

using test::GameHarness;
using test::HarnessOptions;

// A launch into the game from the saved state that `edit` makes of a new game.
std::unique_ptr<GameHarness> launchedFrom(const std::function<void(SharedState&)>& edit) {
    SharedState saved;
    edit(saved);
    HarnessOptions options;
    options.saveFile = serializeState(saved, GameContext{});
    auto h = std::make_unique<GameHarness>(options);
    h->launchIntoGame();
    return h;
}

TEST(DamagedSave, SceneSavedDuringAStepCanBeAdvancedAfterTheLaunch) {
    // Quit during scene 2's shot: the scene resumes from its first line.
    const auto h = launchedFrom([](SharedState& s) {
        s.lastScene = 2;
        s.flags.sceneInProgress = true;
        s.flags.canAdvanceScene = false;
    });
    Shell& shell = h->shell();
    ASSERT_EQ(shell.visibleSceneNumber(), 2);
    ASSERT_EQ(shell.scene2.dialoguePos, 1);
    h->tap(512, 300);
    EXPECT_EQ(shell.scene2.dialoguePos, 2);
}

TEST(DamagedSave, LockedInputOrAViewOutsideTheCatalogueStillTakeTaps) {
    const auto h = launchedFrom([](SharedState& s) {
        s.inputLocked = true;
        s.view = 5;
        s.flags.hidingInterface = true;
    });
    EXPECT_EQ(h->shell().view, 1);
    EXPECT_FALSE(h->shell().inputLocked);
    // View 1's own spots answer: the tap reaches the view.
    const std::string before = h->print();
    h->tap(100, 300);
    h->tap(900, 300);
    EXPECT_NE(h->print(), before);
}

TEST(DamagedSave, HeldItemNamingAPathDrawsNoPictureFromOutside) {
    const auto h = launchedFrom([](SharedState& s) { s.handHolding = "../../tmp/x"; });
    EXPECT_EQ(h->shell().handHolding, "hand");
    // Even set in play, a key that is no item draws nothing in the held-item box.
    h->shell().handHolding = "../../etc/picture";
    h->shell().displayImages();
    for (const std::string& picture : h->pictures())
        EXPECT_EQ(picture.find(".."), std::string::npos) << picture;
}

TEST(DamagedSave, CountdownFromTheSmallestNumberExpiresAtZero) {
    const auto h = launchedFrom([](SharedState& s) {
        s.flags.gameTimer1 = INT_MIN;
        s.flags.gameTimer1State = 1;
    });
    h->wait(1000);
    EXPECT_NE(h->print().find("timer=0:00"), std::string::npos) << h->print();
    ASSERT_NE(h->alerts().top(), nullptr);
    EXPECT_EQ(h->alerts().top()->title, "Title");
}

TEST(DamagedSave, SafeDialHoldingTheLargestNumberTurnsToADigit) {
    const auto h = launchedFrom([](SharedState& s) {
        s.view = 178;
        s.flags.pov3SafeNum1 = INT_MAX;
    });
    EXPECT_EQ(h->shell().flags.pov3SafeNum1, 9);
    h->tap(300, 260);  // dial 1
    EXPECT_EQ(h->shell().flags.pov3SafeNum1, 0);
    // A number put there in play turns without overflowing as well.
    h->shell().flags.pov3SafeNum1 = INT_MAX;
    h->tap(300, 260);
    EXPECT_GE(h->shell().flags.pov3SafeNum1, 0);
    EXPECT_LE(h->shell().flags.pov3SafeNum1, 9);
}

TEST(DamagedSave, PrintedStateStaysOneLine) {
    const auto h = launchedFrom([](SharedState&) {});
    h->shell().handHolding = "ham\nmer\r";
    const std::string line = h->print();
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
}

}  // namespace
}  // namespace dv
