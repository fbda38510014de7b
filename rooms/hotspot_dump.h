#pragma once
// The hotspot table of every view as text, one tab-separated line per row:
// view, row (from 1, shared controls first), x1, x2, y1, y2, condition, steps, label.
#include <iosfwd>
#include <string>

#include "rooms/rules.h"

namespace dv::rooms {

void printHotspots(std::ostream& out);

// The short readable forms used in the listing ("-" for no condition / no steps).
std::string describe(const Condition& condition);
std::string describe(const Step& step);
std::string describeSteps(const Hotspot& row);

}  // namespace dv::rooms
