#pragma once
// The rows of the current view that a tap would act on now, for the desktop help
// and the keyboard focus.
#include <optional>
#include <vector>

#include "engine/geometry.h"
#include "rooms/dispatcher.h"

namespace dv::rooms {

class World;

struct ActiveSpot {
    Rect rect;
    const char* label = "";
};

// The shared controls, then the view's own rows whose condition holds, in the
// order the dispatcher tries them; empty when the current view is not in the
// catalogue.
std::vector<ActiveSpot> activeSpots(const World& shell);

// The point of `row` (a row of `controls` or of the view) nearest its centre, on a
// two-point grid from its top-left corner, where a tap reaches this row and no row
// tried before it, nor the held-item box while that takes taps; nullopt when
// earlier rows cover all of it.
std::optional<Point> tapPoint(const World& shell, const ViewDef& view,
                              const ControlRows& controls, const Hotspot& row);

// What the current view's picture shows that captions and tags must leave visible
// (its marks); empty when the view is not in the catalogue.
std::vector<Rect> viewMarks(const World& shell);

struct ReachableSpot {
    Rect rect;
    const char* label = "";
    Point tap;
};

// The active spots a tap can reach, each with its tapPoint(), in dispatch order.
std::vector<ReachableSpot> reachableSpots(const World& shell);

}  // namespace dv::rooms
