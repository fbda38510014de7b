#pragma once
// The carousel of the publisher's games: a full-screen page on which the games'
// icons glide across the middle one after another; an icon opens a showcase of its
// game with buttons to the store pages. At the end of the game the same page opens
// with the end-of-game panel on top.
#include <functional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/event_loop.h"
#include "engine/stage.h"
#include "services/carousel/carousel_settings.h"
#include "services/carousel/games_list.h"

namespace dv {
struct Platform;
struct PictureLimits;
}

namespace dv::carousel {

// Every timing of the gliding icons and the pointer hand is scaled by this.
inline constexpr double CAROUSEL_SPEED = 0.6;
inline constexpr float gameIconImageWidth = 500;
inline constexpr float gameIconImageHeight = 300;

inline constexpr const char* IMG_BACKGROUND = "carousel/carouselback.jpg";
inline constexpr const char* IMG_POP_SHOWCASE_BACKGROUND = "carousel/carouselshowcase.png";
inline constexpr const char* IMG_POP_GAMEOVER_BACKGROUND = "carousel/carouselgameover.png";
inline constexpr const char* IMG_POINTERHAND_BACKGROUND = "carousel/hand.png";

class Carousel {
public:
    explicit Carousel(Platform& platform);
    ~Carousel();
    Carousel(const Carousel&) = delete;
    Carousel& operator=(const Carousel&) = delete;

    // Set by the game: its full reset (the restart button), what to do once the
    // exit button has taken the screen down (the game draws itself again), and the
    // screen's texts.
    std::function<void()> CAROUSEL_RESTART_FUNC;
    std::function<void()> CAROUSEL_EXIT_FUNC;
    CarouselStrings CAROUSEL_STRINGS;

    // Puts the screen up; the end-of-game flag adds the panel on top, the exitable
    // flag makes the bottom-right button an exit instead of a restart. False when it
    // gave up (fewer than three games to show), with nothing left on screen. The
    // settings record must outlive the screen.
    bool drawCarousel(CarouselSettings& settings, bool endOfGame, bool exitable);
    // Takes the screen down; harmless when it is not up.
    void stopCarousel();
    bool isCarouselDisplayedOnScreen() const { return CAROUSEL_DISPLAYED; }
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

    // The slot of the showcased game (0 = none), the slot whose turn it is, and
    // whether the end-of-game panel is up.
    int showcasedSlot() const { return carousel_showcaseGameID; }
    int currentSlot() const { return gameIndexPointer; }
    bool gameOverShowing() const { return CAROUSEL_GAMEOVER_SHOWING; }
    int slotCount() const { return static_cast<int>(slots_.size()); }
    // Icon of a slot (1-based), or 0.
    ObjectId iconOf(int slot) const;
    // The controls a tap would act on now, topmost first, for the hover cursor.
    std::vector<HoverTarget> hoverTargets() const;

private:
    // Display objects of one game, with what the list says about it.
    struct Slot {
        CarouselGame game;
        ObjectId icon = 0;
        ObjectId showcaseTitle = 0, showcaseDesc = 0;
        ObjectId showcaseButton1 = 0, showcaseButton1TouchMask = 0;
        ObjectId showcaseButton2 = 0, showcaseButton2TouchMask = 0;
        std::vector<ObjectId> showcasePieces() const {
            return {showcaseTitle, showcaseDesc, showcaseButton1, showcaseButton1TouchMask,
                    showcaseButton2, showcaseButton2TouchMask};
        }
    };
    struct ScreenPieces {
        ObjectId backdrop = 0, background = 0, title = 0, hint = 0;
        ObjectId facebookLabel = 0, facebookMask = 0, rightLabel = 0, rightMask = 0;
        ObjectId showcaseDim = 0, showcasePanel = 0;
        ObjectId previousLabel = 0, previousMask = 0, nextLabel = 0, nextMask = 0;
        ObjectId endDim = 0, endPanel = 0, endPicture = 0, endTitle = 0, endText = 0;
        ObjectId endButton1 = 0, endButton1Band = 0, endButton2 = 0, endButton2Band = 0;
        ObjectId endMoreGames = 0;
        ObjectId hand = 0;
        std::vector<ObjectId> endOfGamePieces() const {
            return {endDim,     endPanel,       endButton1,   endButton1Band, endButton2,
                    endButton2Band, endMoreGames, endTitle,   endText,        endPicture};
        }
    };

    void setupCompatibleResources(const CarouselSettings& settings);
    void buildScreen();
    void buildEndOfGamePieces();
    bool fillSlots(const CarouselSettings& settings);
    bool iconAccepted(const CarouselGame& game, const PictureLimits& limits) const;
    void addSlot(const CarouselGame& game);

    // The cycle.
    void moveNextGameIcontoCenter();
    void moveGameIconOffScreenWithDelay(bool pause);
    void movePoint();
    void resetPoint();
    void hidePoint();
    void showGameEndInFront();
    void showGameEndInBack();
    void switchShowcase(int slot);

    // Touch handlers of the pieces.
    bool onIcon(int slot, const TouchEvent& ev);
    bool onFacebook(const TouchEvent& ev);
    bool onBottomRight(const TouchEvent& ev);
    bool onEndOfGameButton(int button, const TouchEvent& ev);
    bool onShowcaseButton(int button, const TouchEvent& ev);
    bool onStripLabel(int step, const TouchEvent& ev);

    void openPublisherPage(const std::string& key);
    void showNotAvailable(const CarouselSettings& settings);
    void fade(ObjectId id, float alpha, std::int64_t ms);
    void listen(ObjectId id, std::function<bool(const TouchEvent&)> handler);
    const DisplayObject* object(ObjectId id) const;
    Slot* slot(int number);
    void log(const std::string& line) const;
    void playFx(const std::string& base);

    Platform& platform_;
    CarouselSettings* settings_ = nullptr;  // the record of the current draw

    bool CAROUSEL_DISPLAYED = false;
    bool CAROUSEL_GAMEOVER_SHOWING = false;
    bool CAROUSEL_IS_EXITABLE_CAROUSEL = false;
    bool CAROUSEL_INITALCAR = false;
    bool CAROUSEL_MUTE = false;
    int carousel_showcaseGameID = 0;
    int gameIndexPointer = 1;
    TimerId nextGameIconStartEvent = 0;
    TimerId switchEvent_ = 0;  // the pending second half of a showcase switch

    std::string soundExtension_ = "mp3";
    ScreenPieces pieces_;
    std::vector<Slot> slots_;  // slot s is slots_[s - 1]
};

}  // namespace dv::carousel
