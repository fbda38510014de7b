#pragma once
// The states of a view worth a picture besides its first one, and how to put the
// game into them: used by the gallery.
#include <vector>

#include "rooms/catalogue.h"

namespace dv::rooms {

class World;

// Each distinct condition of the view's overlays, and the effects some views draw
// by themselves (the lit room, the fire, the thrown darts).
std::vector<Condition> viewVariants(const ViewDef& view);

// Sets items, the hand and flags so that the condition holds, together with what
// it needs to have happened (stateRequirements()). Conditions that contradict
// themselves are met as far as plain assignments go.
void satisfy(World& shell, const Condition& condition);

}  // namespace dv::rooms
