#pragma once
// Matching a tap to a row of the current view.
#include <array>

#include "rooms/catalogue.h"

namespace dv::rooms {

class World;

// The shared controls a view answers, in the order they are tested: left arrow,
// right arrow, back button, audio toggle.
struct ControlRows {
    std::array<Hotspot, 4> rows{};
    int count = 0;
};
ControlRows controlRows(const ViewDef& view);

// The first row, controls first, whose condition holds and whose rectangle holds
// the point; nullptr for a tap on nothing.
const Hotspot* matchRow(const World& shell, const ViewDef& view, const ControlRows& controls,
                        float x, float y);

}  // namespace dv::rooms
