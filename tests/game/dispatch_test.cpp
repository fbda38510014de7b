#include <gtest/gtest.h>

#include <ostream>

#include "support/game_harness.h"

namespace dv {
namespace {

using test::GameHarness;

// A game past the intro whose service queries can be switched on, recording what
// the modules were handed.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        h.launchIntoGame();
        ServiceCalls& s = h.shell().context.services;
        s.isCarouselDisplayedOnScreen = [this] { return carouselUp; };
        s.carouselHandleTapEvent = [this](float, float) {
            calls.push_back("carousel");
            carouselUp = carouselClosesOnTap ? false : carouselUp;
        };
        s.isNewsDisplayedOnScreen = [this] { return newsUp; };
        s.newsHandleTapEvent = [this](float, float) { calls.push_back("news"); };
        s.shareApp = [this] { calls.push_back("share"); };
        h.clearSounds();
        h.clearLog();
    }
    int compositions() const {
        return static_cast<int>(std::count(h.logLines().begin(), h.logLines().end(), "Performing Save"));
    }
    GameHarness h;
    bool carouselUp = false, carouselClosesOnTap = false, newsUp = false;
    std::vector<std::string> calls;
};

TEST_F(Dispatch, CarouselTakesTheTapBeforeEverythingAndRecomposesOnlyWhenClosed) {
    Shell& s = h.shell();
    carouselUp = newsUp = true;
    s.hintShown = true;
    s.inventoryShown = true;
    h.tap(100, 550);  // the hint screen's back button
    EXPECT_EQ(calls, std::vector<std::string>{"carousel"});
    EXPECT_TRUE(s.hintShown);
    EXPECT_EQ(compositions(), 0);

    carouselClosesOnTap = true;
    newsUp = false;
    h.tap(100, 550);
    EXPECT_EQ(compositions(), 1);  // the screen underneath is composed again
    EXPECT_TRUE(s.hintShown);
}

TEST_F(Dispatch, NewsTakesTheTapOnlyWhileNewsIsInUse) {
    Shell& s = h.shell();
    newsUp = true;
    s.inventoryShown = true;
    h.tap(110, 550);  // the grid's back button
    EXPECT_EQ(calls, std::vector<std::string>{"news"});
    EXPECT_TRUE(s.inventoryShown);

    s.context.useNews = false;
    h.tap(110, 550);
    EXPECT_FALSE(s.inventoryShown);
}

TEST_F(Dispatch, SceneThatCannotAdvanceSwallowsTaps) {
    Shell& s = h.shell();
    s.scene1.start();
    s.displayImages();
    ASSERT_FALSE(s.flags.canAdvanceScene);
    s.inventoryShown = true;
    h.clearSounds();
    h.tap(110, 550);  // would close the grid
    h.tap(900, 600);  // would open the inventory
    EXPECT_TRUE(s.inventoryShown);
    EXPECT_EQ(s.scene1.dialoguePos, 1);
    EXPECT_TRUE(h.sounds().empty());
}

TEST_F(Dispatch, LockedInputIgnoresEverythingAfterTheSceneCheck) {
    Shell& s = h.shell();
    s.inputLocked = true;
    s.hintShown = true;
    h.tap(100, 550);
    EXPECT_TRUE(s.hintShown);
    s.hintShown = false;
    h.tap(900, 600);
    EXPECT_FALSE(s.inventoryShown);
}

struct ModeCase {
    const char* name;
    bool hint, inventory;
    const char* zoomed;
    bool hiding;
    float x, y;
    // Expected afterwards.
    bool hintAfter, inventoryAfter;
    const char* zoomedAfter;
    const char* sound;
};

// Readable test names.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class DispatchModes : public Dispatch, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DispatchModes, FirstModeThatAppliesHandlesTheTap) {
    const ModeCase& c = GetParam();
    Shell& s = h.shell();
    s.hintShown = c.hint;
    s.currentHintKey = "look1";
    s.inventoryShown = c.inventory;
    s.zoomedItem = c.zoomed;
    s.flags.hidingInterface = c.hiding;
    h.tap(c.x, c.y);
    EXPECT_EQ(s.hintShown, c.hintAfter);
    EXPECT_EQ(s.inventoryShown, c.inventoryAfter);
    EXPECT_EQ(s.zoomedItem, c.zoomedAfter);
    if (*c.sound) {
        ASSERT_FALSE(h.sounds().empty());
        EXPECT_EQ(h.sounds().front(), c.sound);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Order, DispatchModes,
    ::testing::Values(
        // The hint screen's back button closes the inventory beneath it as well.
        ModeCase{"HintBack", true, true, "", false, 34, 620, false, false, "", "core/click_x.wav"},
        // On the hint screen other places do nothing, even the held-item box.
        ModeCase{"HintElsewhere", true, true, "", false, 300, 300, true, true, "", ""},
        // The zoom screen closes on any tap, even one on a grid cell.
        ModeCase{"ZoomAnyTap", false, true, "hammer", false, 100, 75, false, false, "",
                 "core/click_x.wav"},
        ModeCase{"GridBack", false, true, "", false, 50, 490, false, false, "", "core/click_x.wav"},
        // (800, 500) lies in both the hint button and the share label: hint wins.
        ModeCase{"GridHintOverShare", false, true, "", false, 800, 500, true, true, "",
                 "core/click_x.wav"},
        ModeCase{"GridNothing", false, true, "", false, 500, 300, false, true, "", "core/error.wav"},
        // Position 1 holds the empty revolver in a new game.
        ModeCase{"GridItemZooms", false, true, "", false, 200, 40, false, true, "revolverempty",
                 "core/click_x.wav"},
        ModeCase{"GridHandCloses", false, true, "", false, 160, 110, false, false, "",
                 "core/click_x.wav"},
        ModeCase{"HeldItemBoxCorner", false, false, "", false, 824, 520, false, true, "",
                 "core/click_x.wav"},
        ModeCase{"HeldItemBoxHidden", false, false, "", true, 1000, 600, false, false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dispatch, TapInAViewOutsideTheCatalogueOnlyRecomposes) {
    Shell& s = h.shell();
    s.view = 97;
    h.tap(500, 300);
    EXPECT_EQ(compositions(), 1);
    EXPECT_TRUE(h.logged("Displaying View '97'"));
    EXPECT_TRUE(h.sounds().empty());
}

TEST_F(Dispatch, GridShareLabelAndRestartButton) {
    Shell& s = h.shell();
    s.inventoryShown = true;
    h.tap(1006, 620);  // the share label's rectangle reaches below the hint button
    EXPECT_EQ(calls, std::vector<std::string>{"share"});
    h.tap(204, 488);
    ASSERT_TRUE(h.alerts().isUp());
    EXPECT_EQ(h.alerts().top()->title, "T249");
    EXPECT_EQ(h.alerts().top()->message, "T245");
    EXPECT_EQ(h.alerts().top()->buttons, (std::vector<std::string>{"T246", "T247"}));
    h.pressAlert(2);  // Cancel keeps the game
    EXPECT_TRUE(s.inventoryShown);
    EXPECT_FALSE(s.introRunning);
}

TEST_F(Dispatch, GridItemBecomesHeldAndTheNextTapReturnsToTheView) {
    Shell& s = h.shell();
    s.inventoryShown = true;
    h.tap(200, 75);  // the empty revolver's cell
    EXPECT_EQ(s.handHolding, "revolverempty");
    EXPECT_TRUE(h.print().find("screen=zoom:revolverempty") != std::string::npos);
    h.tap(10, 10);
    EXPECT_TRUE(h.print().starts_with("view=1 hand=revolverempty screen=view")) << h.print();
    EXPECT_TRUE(h.showsPicture("inventory/revolverempty.png"));
}

}  // namespace
}  // namespace dv
