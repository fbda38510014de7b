#pragma once
// The captions that name a view's spots: which message names each label, and where
// each caption plate goes so that it covers neither the game's own controls nor
// another caption.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/geometry.h"
#include "rooms/catalogue.h"

namespace dv::rooms {

// The message naming the spots of that label ("poster"), or 0 for none.
int captionMessage(std::string_view label);

// One caption of a view: the rows it names (indices into the view's rows; the
// variants of one spot and the touching pieces of one thing share a caption) and
// its plate.
struct CaptionPlace {
    std::string_view label;
    std::vector<std::size_t> rows;
    Rect plate;
    float maxTextWidth = 0;  // the caption's text is shrunk to stay within this
};

// The size of a caption's text set within maxWidth (shrunk when it must be).
using CaptionMeasure = std::function<void(std::string_view label, float maxWidth, float& w, float& h)>;

// Every caption of the view, whatever the state, so that a caption stays in place
// while others come and go. The screens of the special area name their buttons
// themselves and get none.
std::vector<CaptionPlace> layoutCaptions(const ViewDef& view, const CaptionMeasure& measure);

// The regions captions keep clear of: message board, arrows, back button, audio
// icon, held-item box and countdown strip.
std::vector<Rect> screenControls();

}  // namespace dv::rooms
