#pragma once
// Which screen is on top, decided in one place. The composer, the touch dispatch,
// the focus walk, the hover help and the state description all ask `screenOnTop`
// (or `baseScreen`, for what the composer draws beneath the layers above it) and
// switch on the answer, so a new screen or a change of order is made here alone.
#include <string>

namespace dv {

class Shell;

// The shell's own screen state: none of it is saved, and no room reads it.
struct ScreenState {
    bool inventoryShown = false;  // grid or zoom screen open
    std::string zoomedItem;       // "" = the grid
    bool hintShown = false;
    std::string currentHintKey;
    bool introRunning = true;
    int introStep = 0;
    int loaderTicks = 0;
};

// In the order they win: each covers every one after it.
enum class Screen {
    Ad,         // an interstitial: it takes every tap itself
    Carousel,   // the carousel of more games
    News,       // the news pop-up over the title screen
    Intro,      // splash, loader, title screen and prologue
    Scene,      // a cut-scene plays over the view
    Locked,     // a loaded save locked the input: nothing below takes taps
    Hint,       // the hint screen
    Zoom,       // one item close up
    Inventory,  // the grid
    View,       // one of the rooms' views
    Blank,      // a view number the rooms do not know
};

// What decides the screen, read off the shell (and its services) at one moment.
struct ScreenFacts {
    bool ad = false;
    bool carousel = false;
    bool news = false;
    bool intro = false;
    bool scene = false;
    bool locked = false;
    bool hint = false;
    bool inventory = false;
    bool zoomed = false;  // an item is zoomed while the inventory is open
    bool knownView = false;
};

Screen screenOnTop(const ScreenFacts& facts);
// The screen the composer draws: the ad and a cut-scene are layers over it, and a
// locked input changes no picture.
Screen baseScreen(const ScreenFacts& facts);

ScreenFacts screenFacts(const Shell& shell);
Screen screenOnTop(const Shell& shell);
Screen baseScreen(const Shell& shell);

}  // namespace dv
