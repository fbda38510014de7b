#pragma once
// The desktop help drawn over the game: the name of the spot under the pointer, and
// an outline of every spot while the player holds Tab. Built as a small display
// list of its own, so the game's stage is never touched.
#include <optional>
#include <vector>

#include "engine/application.h"
#include "engine/stage.h"

namespace dv {

struct HelpState {
    bool outlines = false;            // Tab is held
    std::optional<float> pointerX;    // set while the pointer is over the screen
    float pointerY = 0;
    bool pointerCaption = true;       // the caption beside the pointer shows
};

// The target a tap at the point would reach: the first that holds it, or none.
std::optional<std::size_t> hoveredTarget(const std::vector<HoverTarget>& targets, float x,
                                         float y);

// Clears `overlay` and fills it with the outlines and the caption; returns the
// hovered target.
std::optional<std::size_t> composeHelp(Stage& overlay, const std::vector<HoverTarget>& targets,
                                       const HelpState& state);

// Adds the keyboard focus ring around `rect` and its caption beside the tap point,
// set in the face of `language` (a message-table code).
void composeFocusRing(Stage& overlay, const Rect& rect, Point tap, const std::string& caption,
                      const std::string& language);

}  // namespace dv
