/*
 * Checks which one screen wins when several could be up at once. A table feeds bare facts to
 * screenOnTop and baseScreen, which takes no running game; a second test then changes a live shell
 * and its services and asks screenOnTop for the answer. Together they pin down the precedence and
 * the way the shell's state is turned into those facts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/screen.h"
#include "game/shell.h"
#include "support/game_harness.h"

namespace dv {
namespace {

// Each row sets the facts it names; `top` is what takes the taps and the focus
// walk, `base` what the composer draws beneath the ad and a cut-scene.
struct OrderCase {
    const char* name;
    ScreenFacts facts;
    // top and base part ways where an ad, a cut-scene or a locked save lies over another screen:
    // an ad over the grid gives Ad on top and Inventory beneath.
    Screen top;
    Screen base;
};

// Read together, the rows put the ad first, then carousel, news, intro and scene; below those a
// locked save or the hints cover the grid, the grid covers the view, and Blank is left when
// nothing else applies. A zoomed item counts only while the inventory is open. The last row fills
// ScreenFacts by position, so a new member needs one more true there; the other rows name their
// members, which must follow declaration order.
const OrderCase kOrder[] = {
    {"a new game before anything", {.intro = true}, Screen::Intro, Screen::Intro},
    {"a known view", {.knownView = true}, Screen::View, Screen::View},
    {"a view number the rooms lack", {}, Screen::Blank, Screen::Blank},
    {"the grid", {.inventory = true, .knownView = true}, Screen::Inventory, Screen::Inventory},
    {"an item close up", {.inventory = true, .zoomed = true, .knownView = true}, Screen::Zoom,
     Screen::Zoom},
    {"a zoomed item left over with the grid closed", {.zoomed = true, .knownView = true},
     Screen::View, Screen::View},
    {"the hint screen over the grid it came from",
     {.hint = true, .inventory = true, .knownView = true}, Screen::Hint, Screen::Hint},
    {"a locked save over the grid", {.locked = true, .inventory = true, .knownView = true},
     Screen::Locked, Screen::Inventory},
    {"a scene over a locked view", {.scene = true, .locked = true, .knownView = true},
     Screen::Scene, Screen::View},
    {"a scene over the hint screen", {.scene = true, .hint = true, .knownView = true},
     Screen::Scene, Screen::Hint},
    {"the intro over a scene flag of a loaded save", {.intro = true, .scene = true},
     Screen::Intro, Screen::Intro},
    {"news over the title screen", {.news = true, .intro = true}, Screen::News, Screen::News},
    {"the carousel over news and the view", {.carousel = true, .news = true, .knownView = true},
     Screen::Carousel, Screen::Carousel},
    {"an ad over the grid", {.ad = true, .inventory = true, .knownView = true}, Screen::Ad,
     Screen::Inventory},
    {"an ad over the carousel", {.ad = true, .carousel = true}, Screen::Ad, Screen::Carousel},
    {"everything at once",
     {true, true, true, true, true, true, true, true, true, true}, Screen::Ad, Screen::Carousel},
};

TEST(ScreenOrder, OneScreenWinsForEachCombination) {
    for (const OrderCase& c : kOrder) {
        EXPECT_EQ(screenOnTop(c.facts), c.top) << c.name;
        EXPECT_EQ(baseScreen(c.facts), c.base) << c.name;
    }
}

// The facts come from the shell and its services as the player sees them: news
// counts only where the game uses it.
TEST(ScreenOrder, TheShellsStateNamesTheScreenOnTop) {
    test::GameHarness h;
    h.launchIntoGame();
    Shell& s = h.shell();
    // The two services read these locals by reference, so a row can switch news or the carousel on
    // without installing a new callback.
    bool newsUp = false, carouselUp = false;
    s.context.services.isNewsDisplayedOnScreen = [&] { return newsUp; };
    s.context.services.isCarouselDisplayedOnScreen = [&] { return carouselUp; };
    // The zoom row needs both the open inventory and an item name, and the hint row opens the
    // inventory as well to show that the hints win over it.
    const struct {
        const char* name;
        std::function<void()> set;
        Screen top;
    } cases[] = {
        {"the first view", [] {}, Screen::View},
        {"the grid", [&] { s.inventoryShown = true; }, Screen::Inventory},
        {"a zoom", [&] { s.inventoryShown = true, s.zoomedItem = "knife"; }, Screen::Zoom},
        {"the hints", [&] { s.inventoryShown = s.hintShown = true; }, Screen::Hint},
        {"a locked save", [&] { s.inputLocked = true; }, Screen::Locked},
        {"a scene", [&] { s.flags.sceneInProgress = true; }, Screen::Scene},
        {"an unknown view", [&] { s.view = 9999; }, Screen::Blank},
        {"news in a game that uses it", [&] { newsUp = true; }, Screen::News},
        {"news in a game without it", [&] { newsUp = true, s.context.useNews = false; }, Screen::View},
        {"the carousel", [&] { carouselUp = true; }, Screen::Carousel},
    };
    for (const auto& c : cases) {
        const int view = s.view;
        c.set();
        EXPECT_EQ(screenOnTop(s), c.top) << c.name;
        // All rows share one shell, so whatever a row changed is put back here. A new row that
        // touches another field must have it restored too, or the change leaks into the rows after
        // it.
        s.inventoryShown = s.hintShown = s.inputLocked = s.flags.sceneInProgress = false;
        s.zoomedItem.clear();
        s.view = view;
        newsUp = carouselUp = false;
        s.context.useNews = true;
    }
}

}  // namespace
}  // namespace dv
