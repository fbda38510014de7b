#pragma once
// Drawings of the game's objects, each fitted into a box. Items are drawn by their
// key ("revolverloaded"); scenery by a kind found from a hotspot's caption.
#include <cairo.h>

#include <set>
#include <string>
#include <string_view>

#include "seed.h"

namespace dv::artgen {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
};

// The item of that key; false when the key is unknown (nothing is drawn).
bool drawItem(cairo_t* cr, std::string_view key, Box box, Rng& rng);

// How far the game has moved a picture on: items taken from their places and
// progress flags that are set (by their names, "doorUnlocked").
struct SceneState {
    std::set<std::string, std::less<>> gone;
    std::set<std::string, std::less<>> on;
    std::set<std::string, std::less<>> ownSpots;  // items the view's own rows draw where they lie
    bool screen = false;  // a menu screen: buttons are drawn as buttons, not as room objects
    bool taken(std::string_view item) const { return gone.contains(item); }
    bool isOn(std::string_view flag) const { return on.contains(flag); }
};

// A piece of scenery chosen by words in `caption` ("door", "piano", "safe", ...),
// drawn as the state has it (an unlocked door stands open), or a generic framed
// object when no word is known.
void drawScenery(cairo_t* cr, std::string_view caption, Box box, const SceneState& state, Rng& rng);

// Whether the scenery of `caption` draws the state of `flag` itself (a door
// drawn open, a safe drawn open): such an object stays in the picture and
// changes, where other objects simply come and go with the flag.
bool sceneryShows(std::string_view caption, std::string_view flag);

}  // namespace dv::artgen
