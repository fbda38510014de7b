#pragma once
// Drawings of the game's objects, each fitted into a box. Items are drawn by their
// key ("revolverloaded"); scenery by a kind found from a hotspot's caption.
#include <cairo.h>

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

// A piece of scenery chosen by words in `caption` ("door", "piano", "safe", ...),
// or a generic framed object when no word is known.
void drawScenery(cairo_t* cr, std::string_view caption, Box box, Rng& rng);

}  // namespace dv::artgen
