#pragma once
// The rooms' own screen objects: created once, before the first view is drawn, and
// raised by the views that show them.
#include <span>

#include "engine/stage.h"
#include "rooms/catalogue.h"

namespace dv::rooms {

class World;

// Creates the dart images, the digit labels and the view labels if they do not
// exist yet. They start behind everything.
void ensureRoomObjects(World& shell);

// Shows a whole number on a digit label, keeping the digit centred where it was.
void setDigit(World& shell, ObjectId label, int digit);

// Brings the labels of a view to the front, in the language in force.
void showTextLayers(World& shell, const ViewDef& view);

// Darts thrown in an earlier run have no position: hits go to the board's centre,
// the one thrown after them (a miss) off centre.
void placeRestoredDarts(World& shell);

}  // namespace dv::rooms
