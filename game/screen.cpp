/*
 * Boils the shell and its services down to plain booleans and returns the screen of the first one
 * that holds, so the order of the tests is the precedence. The Shell overloads take a fresh
 * reading on every call, so an answer kept across a state change may be stale.
 */
#include "game/screen.h"

#include "game/shell.h"
#include "rooms/rooms.h"

namespace dv {

Screen screenOnTop(const ScreenFacts& f) {
    if (f.ad) return Screen::Ad;
    if (f.carousel) return Screen::Carousel;
    if (f.news) return Screen::News;
    if (f.intro) return Screen::Intro;
    if (f.scene) return Screen::Scene;
    if (f.locked) return Screen::Locked;
    if (f.hint) return Screen::Hint;
    if (f.inventory) return f.zoomed ? Screen::Zoom : Screen::Inventory;
    return f.knownView ? Screen::View : Screen::Blank;
}

// Clears three facts in a copy and reuses the same tests, so both answers share one order: with a
// scene over an open hint, screenOnTop gives Scene and this gives Hint.
Screen baseScreen(const ScreenFacts& facts) {
    ScreenFacts beneath = facts;
    beneath.ad = beneath.scene = beneath.locked = false;
    return screenOnTop(beneath);
}

ScreenFacts screenFacts(const Shell& shell) {
    const ServiceCalls& services = shell.context.services;
    return {.ad = !services.interstitialOnScreen().empty(),
            .carousel = services.isCarouselDisplayedOnScreen(),
            .news = shell.context.useNews && services.isNewsDisplayedOnScreen(),
            .intro = shell.introRunning,
            .scene = shell.flags.sceneInProgress,
            .locked = shell.inputLocked,
            .hint = shell.hintShown,
            .inventory = shell.inventoryShown,
            .zoomed = !shell.zoomedItem.empty(),
            .knownView = rooms::isView(shell.view)};
}

Screen screenOnTop(const Shell& shell) { return screenOnTop(screenFacts(shell)); }
Screen baseScreen(const Shell& shell) { return baseScreen(screenFacts(shell)); }

}  // namespace dv
