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
    std::vector<Rect> keepClear;      // the game's own texts and marks the tags and caption stay off
};

// The target a tap at the point would reach: the first that holds it, or none.
std::optional<std::size_t> hoveredTarget(const std::vector<HoverTarget>& targets, float x,
                                         float y);

// Clears `overlay` and fills it with the outlines (their name tags clear of each
// other where a corner of the spot allows) and the caption; returns the hovered
// target.
std::optional<std::size_t> composeHelp(Stage& overlay, const std::vector<HoverTarget>& targets,
                                       const HelpState& state);

// Adds the keyboard focus ring around `rect` and its caption beside the tap point,
// set in the face of `language` (a message-table code), off `keepClear` where a
// corner around the point allows.
void composeFocusRing(Stage& overlay, const Rect& rect, Point tap, const std::string& caption,
                      const std::string& language, const std::vector<Rect>& keepClear = {});

// Where the stage's texts show (captions, messages, prompts): what the help's
// captions keep clear of.
std::vector<Rect> shownTexts(const Stage& stage);

// What the help's captions and tags keep clear of: the stage's shown texts with room
// for the plates drawn round them, and the picture's own writing and marks.
std::vector<Rect> keepClearOf(const Stage& stage, const Application& app);

}  // namespace dv
