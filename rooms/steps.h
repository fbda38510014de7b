#pragma once
// The interpreter of a hotspot row's steps.
#include "rooms/rules.h"

namespace dv::rooms {

class World;

void runStep(World& shell, const Step& step);
void runSteps(World& shell, const Hotspot& row);

}  // namespace dv::rooms
