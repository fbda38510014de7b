/*
 * Checks the item grid, from the arithmetic of its cells up to what the player sees when items are
 * picked up, zoomed, replaced or removed and when the game is restarted from the grid. An item's
 * state lies in two flags, found and presentInInventory, and it needs both to show in the grid.
 * The fixture starts past the intro; the tests then set the shell's fields directly, so they call
 * displayImages before they look at the stage.
 */
#include <gtest/gtest.h>

#include "engine/logger.h"
#include "game/inventory.h"
#include "game/save_file.h"
#include "support/game_harness.h"

namespace dv {
namespace {

using test::GameHarness;

// The column is the position's remainder by 6 and the row its quotient; cells are 120 by 70,
// spaced 160 across and 110 down from (40, 40). Position 17 is column 5, row 2, so x1 = 40 + 5 *
// 160 = 840 and y1 = 40 + 2 * 110 = 260. Position 99 falls in row 16, at y = 1800, far below the
// three visible rows.
TEST(InventoryCell, ThreeRowsOfSixCellsAndTheHiddenPosition) {
    std::vector<std::string> lines;
    const Logger log([&](std::string_view l) { lines.emplace_back(l); });
    struct Case { int p; Rect r; };
    for (const Case c : {Case{0, {40, 40, 160, 110}}, Case{5, {840, 40, 960, 110}},
                         Case{6, {40, 150, 160, 220}}, Case{17, {840, 260, 960, 330}},
                         Case{99, {520, 1800, 640, 1870}}}) {
        const Rect r = inventoryCell(c.p, log);
        EXPECT_EQ(r.x1, c.r.x1) << c.p;
        EXPECT_EQ(r.y1, c.r.y1) << c.p;
        EXPECT_EQ(r.x2, c.r.x2) << c.p;
        EXPECT_EQ(r.y2, c.r.y2) << c.p;
    }
    EXPECT_EQ(lines[3], "17: Grx = 5 Gry = 2");
}

class Inventory : public ::testing::Test {
protected:
    void SetUp() override { h.launchIntoGame(); }
    GameHarness h;
};

TEST_F(Inventory, PickupOpensTheZoomScreenWithTheDescriptionAndOnlyOnce) {
    Shell& s = h.shell();
    ASSERT_TRUE(s.pickupItem("hammer"));
    s.displayImages();
    EXPECT_EQ(h.backgroundFile(), "inventory/hammer_zoom.jpg");
    EXPECT_TRUE(h.showsText("T262"));
    EXPECT_TRUE(h.print().starts_with("view=1 hand=hammer screen=zoom:hammer"));
    h.tap(500, 100);
    EXPECT_EQ(s.inventoryShown, false);
    EXPECT_EQ(h.pictures().back(), "inventory/hammer.png");

    // Putting the bare hand back first makes a second pickup visible: had it gone through, the
    // hammer would be held again.
    s.handHolding = "hand";
    EXPECT_FALSE(s.pickupItem("hammer"));
    EXPECT_FALSE(s.inventoryShown);
    EXPECT_EQ(s.handHolding, "hand");
    EXPECT_FALSE(s.pickupItem("no-such-item"));
}

TEST_F(Inventory, GridShowsFoundAndPresentItemsInTheirCellsWithTheButtons) {
    Shell& s = h.shell();
    s.items["knife"].found = true;
    s.items["knife"].presentInInventory = true;
    s.items["hammer"].found = true;
    s.items["hammer"].presentInInventory = false;  // used up: neither shown nor selectable
    s.items["fireplacedart"].found = true;         // a marker, never in the grid
    s.inventoryShown = true;
    s.displayImages();
    EXPECT_EQ(h.backgroundFile(), "inventory/background.jpg");
    EXPECT_EQ(h.pictures(),
              (std::vector<std::string>{"inventory/background.jpg", "inventory/hand.png",
                                        "inventory/revolverempty.png", "inventory/knife.png",
                                        "core/button.png", "core/button.png", "core/back2.png"}));
    for (const char* label : {"T243", "T244", "T347"}) EXPECT_TRUE(h.showsText(label)) << label;
    const DisplayObject* knife = h.stage().get(s.overlays[3]);
    ASSERT_NE(knife, nullptr);
    // Images are placed by their centre: the cell starts at x = 40 + 2 * 160 = 360, and half its
    // width of 120 is 60.
    EXPECT_EQ(knife->x, 360 + 60);  // position 8: second row, third column
    EXPECT_EQ(knife->y, 150 + 35);

    h.tap(600, 95);  // the hammer's cell (position 3)
    EXPECT_EQ(s.handHolding, "hand");
    EXPECT_TRUE(s.zoomedItem.empty());
}

TEST_F(Inventory, EveryGridCompositionOffersAnAd) {
    Shell& s = h.shell();
    int offers = 0;
    s.context.services.displayAdIfEnoughTimeHasPassed = [&offers] { ++offers; };
    s.inventoryShown = true;
    s.displayImages();
    s.displayImages();
    // The two compositions with ads on make two offers; the third, with useAds off, must add none.
    s.context.useAds = false;
    s.displayImages();
    EXPECT_EQ(offers, 2);
}

TEST_F(Inventory, RemovingTheHeldItemLeavesTheBareHand) {
    Shell& s = h.shell();
    s.pickupItem("knife");
    s.removeItem("knife");
    EXPECT_EQ(s.handHolding, "hand");
    EXPECT_FALSE(s.items["knife"].presentInInventory);
    // found survives the removal, so a used-up item can still be told from one never picked up.
    EXPECT_TRUE(s.items["knife"].found);
    s.handHolding = "hammer";
    s.removeItem("knife");
    EXPECT_EQ(s.handHolding, "hammer");
}

TEST_F(Inventory, ReplacingByAnItemFoundBeforePutsItBackInTheOldCell) {
    Shell& s = h.shell();
    s.items["twodarts"].found = true;            // earlier stage, since used up
    s.items["twodarts"].presentInInventory = false;
    s.items["threedarts"].found = true;
    s.items["threedarts"].presentInInventory = true;
    s.items["threedarts"].inventoryposition = 4;
    s.items["twodarts"].inventoryposition = 9;   // would be wrong without the move
    s.replaceItem("threedarts", "twodarts");
    EXPECT_FALSE(s.items["threedarts"].presentInInventory);
    EXPECT_TRUE(s.items["twodarts"].presentInInventory);
    EXPECT_EQ(s.items["twodarts"].inventoryposition, 4);
    EXPECT_EQ(s.handHolding, "twodarts");
    EXPECT_EQ(s.zoomedItem, "twodarts");
    EXPECT_TRUE(s.inventoryShown);
}

TEST_F(Inventory, RestartConfirmationResetsTheGameAndReplaysTheIntro) {
    Shell& s = h.shell();
    s.soundOn = false;
    s.pickupItem("knife");
    s.view = 134;
    s.flags.gameTimer1State = 1;
    s.displayImages();
    h.endTurn();
    ASSERT_TRUE(h.readSaveFile().value_or("").size() > 0);
    // The pickup left the zoom screen up, and that screen takes any tap. With the name cleared the
    // grid is in front, and (400, 550) reaches its restart button.
    s.zoomedItem.clear();
    h.tap(400, 550);
    ASSERT_TRUE(h.alerts().isUp());
    h.pressAlert(1);
    EXPECT_TRUE(s.introRunning);
    EXPECT_EQ(s.view, 1);
    EXPECT_FALSE(s.soundOn);  // sound stays off
    EXPECT_FALSE(s.items["knife"].found);
    // An emptied file and a deleted one are told apart here: a file that is gone would read as
    // "missing".
    EXPECT_EQ(h.readSaveFile().value_or("missing"), "");
    EXPECT_EQ(h.backgroundFile(), "core/splash.jpg");
    // The intro plays again; nothing is saved until it is over.
    h.skipIntro();
    EXPECT_EQ(h.readSaveFile().value_or("missing"), "");
    s.displayImages();
    h.endTurn();
    const std::vector<std::string> t = splitSaveTokens(*h.readSaveFile());
    // Token 1 is soundOn: the setting passes through the restart into the first save of the new
    // game.
    EXPECT_EQ(t[1], "false");
    // Items never found stay out of the grid although now marked present.
    s.inventoryShown = true;
    s.displayImages();
    EXPECT_FALSE(h.showsPicture("inventory/knife.png"));
    EXPECT_FALSE(h.showsPicture("inventory/hammer.png"));
}

}  // namespace
}  // namespace dv
