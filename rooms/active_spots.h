#pragma once
// The rows of the current view that a tap would act on now, for the desktop help.
#include <vector>

#include "engine/geometry.h"

namespace dv {
class Shell;
}

namespace dv::rooms {

struct ActiveSpot {
    Rect rect;
    const char* label = "";
};

// The shared controls, then the view's own rows whose condition holds, in the
// order the dispatcher tries them; empty when the current view is not in the
// catalogue.
std::vector<ActiveSpot> activeSpots(const Shell& shell);

}  // namespace dv::rooms
