#pragma once
// How the room tables read and change the shell's state.
#include "rooms/rules.h"

namespace dv {
class Shell;
}

namespace dv::rooms {

// Booleans read as 0 or 1.
int readFlag(const Shell& shell, Flag flag);
// Booleans take any non-zero value as true.
void writeFlag(Shell& shell, Flag flag, int value);
bool holds(const Shell& shell, const Atom& atom);
bool holds(const Shell& shell, const Condition& condition);

}  // namespace dv::rooms
