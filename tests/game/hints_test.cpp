/*
 * Checks the hints on three levels: the table of entries, the rule that picks a chain from the
 * player's progress, and the hint screen driven by taps. Entries link through nexthint, and an
 * empty nexthint ends a chain. Opening the hint screen stores the first key of the chosen chain in
 * currentHintKey, and the next button walks on from there. The table test needs no game; the
 * others run a GameHarness taken past the intro.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "game/hints.h"
#include "support/game_harness.h"

namespace dv {
namespace {

using test::GameHarness;

TEST(HintTable, ChainsEndInASolutionAndEveryNextKeyExists) {
    EXPECT_EQ(hintCount(), 46u);
    std::set<int> ids;
    // These are the 15 first keys that hintForProgress is expected to return further down. A new
    // chain has to be added here as well, or its entries are never visited and the id count at the
    // end falls short of the table.
    for (const char* first : {"look1", "lightroom1", "openroomsafe1", "findknife1", "findhammer1",
                              "openwindow1", "findgun1", "findscrewdriver1", "openkitchen1",
                              "opensafekitchen1", "foundpianotune1", "findcrowbar1",
                              "findshares1", "findfireextinguisher1", "putfireout1"}) {
        const HintEntry* h = findHint(first);
        ASSERT_NE(h, nullptr) << first;
        int solutions = 0;
        // The loop leaves on the entry with an empty nexthint, so that last entry's id is added
        // after it.
        while (!h->nexthint.empty()) {
            ids.insert(h->messageid);
            // isNextSol adds 0 or 1, so the sum counts the steps that lead to a solution; exactly
            // one is allowed per chain.
            solutions += h->isNextSol;
            const HintEntry* next = findHint(h->nexthint);
            ASSERT_NE(next, nullptr) << h->nexthint;
            // Only the step before the last one leads to the solution.
            EXPECT_EQ(h->isNextSol, next->nexthint.empty()) << h->key;
            h = next;
        }
        ids.insert(h->messageid);
        EXPECT_EQ(solutions, 1) << first;
    }
    EXPECT_EQ(ids.size(), 46u);  // every entry reached, each with its own text
}

// One step of a playthrough: progress changes the game, and expected is the first key of the chain
// that must then be offered.
struct ProgressCase {
    const char* expected;
    std::function<void(Shell&)> progress;
};

TEST(HintProgress, FirstUnmetGoalChoosesTheChain) {
    GameHarness h;
    h.launchIntoGame();
    Shell& s = h.shell();
    auto find = [](const char* key) { return [key](Shell& sh) { sh.items[key].found = true; }; };
    // The steps build on each other. One Shell goes through them in turn and nothing is undone, so
    // the row order is the order in which the goals must be tested. Once gameTimer1State is 1
    // while roomLit is still unset, for instance, the answer moves from look1 to lightroom1.
    const std::vector<ProgressCase> steps = {
        {"look1", [](Shell&) {}},
        {"lightroom1", [](Shell& sh) { sh.flags.gameTimer1State = 1; }},
        {"openroomsafe1", [](Shell& sh) { sh.flags.roomLit = true; }},
        {"findknife1", [](Shell& sh) { sh.flags.pov3SafeUnlocked = true; }},
        {"findhammer1", find("knife")},
        {"openwindow1", find("hammer")},
        {"findgun1", [](Shell& sh) { sh.flags.windowHandlePlaced = true; }},
        {"findscrewdriver1", find("revolverloaded")},
        {"openkitchen1", find("screwdriver")},
        {"opensafekitchen1", [](Shell& sh) { sh.flags.doorHandleRemoved = true; }},
        {"foundpianotune1", [](Shell& sh) { sh.flags.pov2SafeUnlocked = true; }},
        {"findcrowbar1", [](Shell& sh) { sh.flags.pianoSequenceFound = true; }},
        {"findshares1", find("crowbar")},
        {"findfireextinguisher1", find("paper")},
        {"putfireout1", find("fireextinguisher")},
    };
    for (const ProgressCase& step : steps) {
        step.progress(s);
        EXPECT_EQ(hintForProgress(s), step.expected);
    }
}

class HintScreen : public ::testing::Test {
protected:
    void SetUp() override {
        h.launchIntoGame();
        h.tap(900, 600);  // the held-item box opens the grid
        // The next button of the hint screen also covers this point, so the tests below tap (800,
        // 550) again to go on.
        h.tap(800, 550);  // the hint button
    }
    GameHarness h;
};

TEST_F(HintScreen, FreshGameShowsLookWithTheSolutionButton) {
    EXPECT_TRUE(h.print().find("screen=hint:look1") != std::string::npos) << h.print();
    EXPECT_EQ(h.backgroundFile(), "hints/back.jpg");
    EXPECT_TRUE(h.showsPicture("hints/look1.jpg"));
    EXPECT_TRUE(h.showsText("T480"));
    EXPECT_TRUE(h.showsText("T252 >>"));
    EXPECT_TRUE(h.logged("### Hint: look1"));
}

TEST_F(HintScreen, SolutionNeedsConfirmationAndThenHidesTheNextButton) {
    h.tap(800, 550);
    ASSERT_TRUE(h.alerts().isUp());
    EXPECT_EQ(h.alerts().top()->title, "T253");
    EXPECT_EQ(h.alerts().top()->buttons, (std::vector<std::string>{"T255", "T256"}));
    // pressAlert counts buttons from 1, so 2 is T256. Declining must leave both the key and the
    // text as they were.
    h.pressAlert(2);  // No
    EXPECT_EQ(h.shell().currentHintKey, "look1");
    EXPECT_TRUE(h.showsText("T480"));

    h.tap(800, 550);
    h.pressAlert(1);  // Yes!
    EXPECT_EQ(h.shell().currentHintKey, "look2");
    EXPECT_TRUE(h.showsText("T481"));
    // look2 ends its chain, so there is nothing to go on to and the button is not drawn.
    EXPECT_FALSE(h.showsPicture("core/button.png"));
    h.clearSounds();
    h.tap(800, 550);  // the hidden button does nothing
    EXPECT_FALSE(h.alerts().isUp());
    EXPECT_TRUE(h.sounds().empty());
    EXPECT_EQ(h.shell().currentHintKey, "look2");
}

TEST_F(HintScreen, PlainNextAdvancesAndReopeningStartsTheChainAgain) {
    Shell& s = h.shell();
    // The screen is already open on look1. The new progress shows only after leaving and
    // reopening, because the key is chosen on opening.
    s.flags.gameTimer1State = 1;
    h.tap(100, 550);  // back: straight to the view
    EXPECT_FALSE(s.inventoryShown);
    h.tap(900, 600);
    h.tap(800, 550);
    EXPECT_EQ(s.currentHintKey, "lightroom1");
    EXPECT_TRUE(h.showsText("T251 >>"));
    h.tap(593, 484);
    EXPECT_EQ(s.currentHintKey, "lightroom2");
    h.tap(34, 477);
    h.tap(900, 600);
    h.tap(800, 550);
    EXPECT_EQ(s.currentHintKey, "lightroom1");
}

TEST_F(HintScreen, TimeStandsStillWhileTheHintScreenIsOpen) {
    Shell& s = h.shell();
    // Five seconds would take 5 off a running countdown, so an unchanged 100 shows that it is
    // held.
    s.countdown.startFrom(100);
    h.wait(5000);
    EXPECT_EQ(s.countdown.curTime, 100);
}

}  // namespace
}  // namespace dv
