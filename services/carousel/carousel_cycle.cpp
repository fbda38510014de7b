// The gliding cycle: one icon after another glides in from the left, rests in the
// middle, leaves to the right and drifts back behind the others before its next turn.
#include <cmath>

#include "engine/platform.h"
#include "services/carousel/carousel.h"
#include "services/carousel/carousel_layout.h"

namespace dv::carousel {

using namespace layout;

namespace {

// Runs the chain of tweens and timers that sends the icons across the screen and lets a hand point
// at some of them. An icon's arrival in the middle starts its departure; the departure moves
// gameIndexPointer on and sets nextGameIconStartEvent, and that timer brings in the next icon.
// Both halves return early once the screen is down or a showcase is open, so closing a showcase
// has to start a departure to get the cycle going again.
std::int64_t scaled(double baseMs) { return std::llround(baseMs * CAROUSEL_SPEED); }

constexpr double kGlideInMs = 1200;
constexpr double kRestMs = 1500;
constexpr double kGlideOutMs = 2300;
constexpr double kHandRestMs = 800;
constexpr double kHandFadeMs = 400;

}  // namespace

void Carousel::moveNextGameIcontoCenter() {
    if (!CAROUSEL_DISPLAYED || carousel_showcaseGameID != 0) return;
    Slot* current = slot(gameIndexPointer);
    if (!current) return;
    Stage& stage = platform_.stage;
    DisplayObject* icon = stage.get(current->icon);
    if (!icon) return;
    // Every property is set afresh, because a showcase may have stopped the icon anywhere on its
    // way or hidden it.
    icon->x = kIconLeftX;
    icon->y = kIconY;
    icon->width = kSmallWidth;
    icon->height = kSmallHeight;
    icon->alpha = 0.2f;
    icon->visible = true;
    stage.toFront(current->icon);

    Tween in;
    in.x = kCentreX;
    in.width = gameIconImageWidth;
    in.height = gameIconImageHeight;
    in.alpha = 1;
    in.durationMs = scaled(kGlideInMs);
    in.easing = Easing::OutQuad;
    in.onComplete = [this] { moveGameIconOffScreenWithDelay(true); };
    platform_.animator().to(current->icon, std::move(in), platform_.loop.nowMs());

    // One arrival in four, and always the first, is pointed at.
    if (platform_.device.randomInt(0, 3) == 3 || CAROUSEL_INITALCAR) movePoint();
    // The icon was just brought to the front, so an open end-of-game panel has to be raised over
    // it again.
    showGameEndInFront();
    CAROUSEL_INITALCAR = false;
}

void Carousel::movePoint() {
    platform_.stage.toFront(pieces_.hand);
    Tween point;
    point.x = kHandX;
    point.y = kHandY;
    point.alpha = 1;
    point.durationMs = scaled(kGlideInMs);
    point.onComplete = [this] { resetPoint(); };
    platform_.animator().to(pieces_.hand, std::move(point), platform_.loop.nowMs());
}

void Carousel::moveGameIconOffScreenWithDelay(bool pause) {
    if (!CAROUSEL_DISPLAYED || carousel_showcaseGameID != 0) return;
    const Slot* current = slot(gameIndexPointer);
    if (!current) return;
    const std::int64_t now = platform_.loop.nowMs();
    const std::int64_t wait = pause ? scaled(kRestMs) : 0;

    Tween out;
    out.x = kIconRightX;
    out.width = kSmallWidth;
    out.height = kSmallHeight;
    out.alpha = 0.2f;
    out.delayMs = wait;
    out.durationMs = scaled(kGlideOutMs);
    out.easing = Easing::InQuad;
    platform_.animator().to(current->icon, std::move(out), now);

    // Back behind the others, timed to be in place just before its next turn.
    Tween back;
    back.x = kIconLeftX;
    back.alpha = 0.2f;
    back.delayMs = wait + scaled(kGlideOutMs);
    // With three slots this is 3800 * 1 * 0.95 * 0.6 = 2166 ms.
    back.durationMs = std::llround((kRestMs + kGlideOutMs) * (slotCount() - 2) * 0.95 * CAROUSEL_SPEED);
    platform_.animator().to(current->icon, std::move(back), now);

    gameIndexPointer = gameIndexPointer >= slotCount() ? 1 : gameIndexPointer + 1;
    platform_.loop.cancel(nextGameIconStartEvent);
    // Counted from an arrival with a rest, this icon starts to leave after 900 ms and the next one
    // sets off after 1380 ms, so both are under way together for a while.
    nextGameIconStartEvent =
        platform_.loop.after(scaled(kGlideOutMs), [this] { moveNextGameIcontoCenter(); });
}

// The hand rests for 480 ms and fades in 240 ms, so it is gone 180 ms before the icon it points at
// starts to leave.
void Carousel::resetPoint() {
    Tween fadeOut;
    fadeOut.alpha = 0;
    fadeOut.delayMs = scaled(kHandRestMs);
    fadeOut.durationMs = scaled(kHandFadeMs);
    fadeOut.onComplete = [this] { hidePoint(); };
    platform_.animator().to(pieces_.hand, std::move(fadeOut), platform_.loop.nowMs());
}

void Carousel::hidePoint() {
    if (DisplayObject* hand = platform_.stage.get(pieces_.hand)) {
        hand->x = kParkX;
        hand->y = kParkY;
    }
}

void Carousel::showGameEndInFront() {
    if (!CAROUSEL_GAMEOVER_SHOWING) return;
    for (const ObjectId id : pieces_.endOfGamePieces()) platform_.stage.toFront(id);
}

void Carousel::showGameEndInBack() {
    for (const ObjectId id : pieces_.endOfGamePieces()) platform_.stage.toBack(id);
}

}  // namespace dv::carousel
