/*
 * Turns a finger press into one action of the screen that is on top. onScreenTouch logs the point
 * and passes it to dispatchTap, which asks screenOnTop for the current mode and runs that mode's
 * helper. The helpers share no state of their own: they change the shell's fields, such as
 * inventoryShown, hintShown and zoomedItem, and then call displayImages so that the change shows.
 */
#include "game/touch.h"

#include <cmath>
#include <cstdio>

#include "game/hints.h"
#include "game/inventory.h"
#include "game/shell.h"
#include "rooms/rooms.h"

namespace dv {

namespace {

void advanceVisibleScene(Shell& shell) {
    for (Scene* scene : {&shell.scene1, &shell.scene2, &shell.scene3}) {
        // While canAdvanceScene is false the tap is dropped. The return below limits a tap to one
        // step, even if next() changes which scene is visible.
        if (scene->visible && shell.flags.canAdvanceScene) {
            scene->next();
            return;
        }
    }
}

void tapOnHintScreen(Shell& shell, float x, float y) {
    if (kHintBackButton.contains(x, y)) {
        // Both flags drop, so leaving the hint also closes the grid it was opened from.
        shell.hintShown = false;
        shell.inventoryShown = false;
        shell.makeClickNoise();
        shell.displayImages();
        return;
    }
    const HintEntry* hint = findHint(shell.currentHintKey);
    // A hint without a nexthint ends its chain, and a tap on the button's area then does nothing,
    // not even a sound.
    if (hint && !hint->nexthint.empty() && kNextHintButton.contains(x, y)) {
        if (hint->isNextSol) confirmSolution(shell);
        else advanceHint(shell);
        shell.makeClickNoise();
        shell.displayImages();
    }
}

bool tapOnGridItem(Shell& shell, float x, float y) {
    for (const Item& item : shell.items) {
        // Stages of one object share a cell, so presentInInventory decides which of them the tap
        // can pick.
        if (!item.found || !item.presentInInventory) continue;
        const Rect cell = inventoryCell(item.inventoryposition, shell.platform.log);
        if (!isInRect(cell.x1, cell.y1, cell.x2, cell.y2, x, y)) continue;
        // A tapped item is held at once, before its zoom opens. The bare hand has no zoom and
        // closes the grid directly; for other items the grid stays flagged as shown until
        // closeZoom.
        shell.handHolding = item.key;
        if (item.key == "hand") shell.inventoryShown = false;
        else shell.zoomedItem = item.key;
        shell.makeClickNoise();
        shell.displayImages();
        return true;
    }
    return false;
}

void tapOnGrid(Shell& shell, float x, float y) {
    // Items are tried before the buttons, so an item's cell wins wherever the two overlap.
    if (tapOnGridItem(shell, x, y)) return;
    if (kGridBackButton.contains(x, y)) {
        shell.inventoryShown = false;
        shell.makeClickNoise();
        shell.displayImages();
    } else if (kRestartButton.contains(x, y)) {
        shell.makeClickNoise();
        shell.confirmRestart();
    } else if (kHintsButton.contains(x, y)) {
        shell.makeClickNoise();
        shell.hintShown = true;
        selectHintByProgress(shell);
        shell.displayImages();
    } else if (kShareButton.contains(x, y)) {
        shell.shareApp();
        shell.makeClickNoise();
    } else {
        shell.makeErrorNoise();
        shell.displayImages();
    }
}

// The held-item box opens the grid from any view, one the rooms lack included.
bool openGridFromHeldItem(Shell& shell, float x, float y) {
    // False passes the tap on: dispatchTap then offers it to the room, or just redraws a blank
    // view.
    if (!kHeldItemBox.contains(x, y) || shell.flags.hidingInterface) return false;
    shell.inventoryShown = true;
    shell.makeClickNoise();
    shell.displayImages();
    return true;
}

void closeZoom(Shell& shell) {
    shell.inventoryShown = false;
    shell.zoomedItem.clear();
    shell.makeClickNoise();
    shell.displayImages();
}

void dispatchTap(Shell& shell, float x, float y) {
    ServiceCalls& services = shell.context.services;
    switch (screenOnTop(shell)) {
        case Screen::Ad:  // the interstitial's own object takes its taps
        case Screen::Locked: return;
        case Screen::Carousel:
            services.carouselHandleTapEvent(x, y);
            // Redraws only once the tap has closed the carousel.
            if (!services.isCarouselDisplayedOnScreen()) shell.displayImages();
            return;
        case Screen::News: services.newsHandleTapEvent(x, y); return;
        case Screen::Intro:
            // Taps during steps 0 to 2 are ignored; from step 3 each one moves the intro on, 3 to
            // 4 and so forth.
            if (shell.introStep >= 3) {
                ++shell.introStep;
                shell.displayImages();
            }
            return;
        case Screen::Scene: advanceVisibleScene(shell); return;
        case Screen::Hint: tapOnHintScreen(shell, x, y); return;
        case Screen::Zoom: closeZoom(shell); return;
        case Screen::Inventory: tapOnGrid(shell, x, y); return;
        case Screen::View:
            if (!openGridFromHeldItem(shell, x, y)) rooms::handleViewTap(shell, x, y);
            return;
        case Screen::Blank:
            if (!openGridFromHeldItem(shell, x, y)) shell.displayImages();
            return;
    }
}

}  // namespace

std::string formatCoordinate(float value) {
    if (std::nearbyint(value) == value) return std::to_string(static_cast<long long>(value));
    char buf[48];
    // A float with a fraction is below 2^23, so three decimals fit the buffer easily. 12.5 prints
    // as "12.500" and is trimmed to "12.5".
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(value));
    std::string text = buf;
    while (text.back() == '0') text.pop_back();
    // 10.0001 prints as "10.000"; the trimming stops at the point, which keeps the zero of 10, and
    // dropping the point gives "10".
    if (text.back() == '.') text.pop_back();
    return text;
}

bool onScreenTouch(Shell& shell, const TouchEvent& event) {
    if (event.phase != TouchPhase::Began) return true;
    shell.log("x=" + formatCoordinate(event.x) + ",y=" + formatCoordinate(event.y));
    dispatchTap(shell, event.x, event.y);
    return true;
}

}  // namespace dv
