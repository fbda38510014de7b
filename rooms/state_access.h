#pragma once
// How the room tables read and change the shell's state.
#include "rooms/rules.h"

namespace dv::rooms {

class World;

// Booleans read as 0 or 1.
int readFlag(const World& shell, Flag flag);
// Booleans take any non-zero value as true.
void writeFlag(World& shell, Flag flag, int value);
bool holds(const World& shell, const Atom& atom);
bool holds(const World& shell, const Condition& condition);

}  // namespace dv::rooms
