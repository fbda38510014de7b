#pragma once
// The carousel of the publisher's games: a full-screen page on which the games'
// icons glide across the middle one after another; an icon opens a showcase of its
// game with buttons to the store pages. At the end of the game the same page opens
// with the end-of-game panel on top.
#include <functional>
#include <memory>
#include <string>

#include "services/carousel/carousel_settings.h"

namespace dv {
struct Platform;
}

namespace dv::carousel {

class CarouselScreen;

class Carousel {
public:
    explicit Carousel(Platform& platform);
    ~Carousel();
    Carousel(const Carousel&) = delete;
    Carousel& operator=(const Carousel&) = delete;

    // Set by the game: its full reset (the restart button) and the screen's texts.
    std::function<void()> CAROUSEL_RESTART_FUNC;
    CarouselStrings CAROUSEL_STRINGS;

    // Puts the screen up; the end-of-game flag adds the panel on top, the exitable
    // flag makes the bottom-right button an exit instead of a restart. False when it
    // gave up (fewer than three games to show), with nothing left on screen.
    bool drawCarousel(CarouselSettings& settings, bool endOfGame, bool exitable);
    // Takes the screen down; harmless when it is not up.
    void stopCarousel();
    bool isCarouselDisplayedOnScreen() const;
    // Taps that reach the game's own listener while the carousel is up: the
    // carousel's pieces take their touches themselves, so this does nothing.
    void handleTapEvent(CarouselSettings& settings, float x, float y);

    void showcaseGame(CarouselSettings& settings, int slot);
    void handleTapEventBackground(CarouselSettings& settings);
    void loadFullVersion(CarouselSettings& settings);
    void loadliteVersion(CarouselSettings& settings);
    void loadVersionGeneric(CarouselSettings& settings, bool lite);
    void letQuorvaneKnowCarouselAppWasTapped(CarouselSettings& settings, const std::string& code);

    void makeSoundFXbutton();
    void makeSoundFXclose();
    void makeSoundFXend();

    // For the hover cursor and tests: the slot of the showcased game (0 = none), the
    // slot whose turn it is, whether the end-of-game panel is up.
    int showcasedSlot() const;
    int gameIndexPointer() const;
    bool gameOverShowing() const;

private:
    Platform& platform_;
    std::unique_ptr<CarouselScreen> screen_;
};

}  // namespace dv::carousel
