#pragma once
// The help for a player with a mouse, whatever draws it: over a spot the game would
// act on, the spot's name shows beside the pointer (and the host shows a hand);
// holding Tab outlines every such spot.
#include <optional>

#include "engine/application.h"
#include "engine/backend/help_overlay.h"
#include "engine/stage.h"

namespace dv {

class PointerHelp {
public:
    // `stage` is the game's: its texts are what the caption keeps clear of.
    PointerHelp(Application& app, const Stage& stage, Stage::TextMeasurer measurer);

    // In virtual-screen points; a point off the screen counts as the pointer gone.
    void pointerAt(float x, float y);
    void pointerGone();
    void setOutlines(bool held);

    // Lays the help out for the pointer and keys as they are now; the overlay to draw
    // over the frame, or null when none shows.
    const Stage* compose();
    // Whether the pointer was over a spot at the last compose (the host's hand).
    bool overSpot() const { return hovered_.has_value(); }

private:
    Application& app_;
    const Stage& stage_;
    Stage overlay_;
    HelpState state_;
    std::optional<std::size_t> hovered_;
};

}  // namespace dv
