#pragma once
// The interpreter of a hotspot row's steps.
#include "rooms/rules.h"

namespace dv {
class Shell;
}

namespace dv::rooms {

void runStep(Shell& shell, const Step& step);
void runSteps(Shell& shell, const Hotspot& row);

}  // namespace dv::rooms
