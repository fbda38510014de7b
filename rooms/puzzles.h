#pragma once
// The puzzle steps that need code, called by the step interpreter and the renderer.
#include "rooms/rules.h"

namespace dv {
class Shell;
}

namespace dv::rooms {

// Runs one named step of a hotspot row.
void runNamedStep(Shell& shell, Named step, int arg);

// The darts.
void addDart(Shell& shell);
void throwDart(Shell& shell);
// The win after the third hit; recomposes.
void winDarts(Shell& shell);
// The win's state changes without the recomposition (a saved game that stopped
// between the third hit and the win completes it while view 128 is drawn).
void completeDartsWin(Shell& shell);

// The safes. Opening sets the unlocked flag, plays the sound and moves to the
// open view; `composeOnOpen` recomposes at once (a dial tap), otherwise the caller
// draws the open view itself (the dial view being drawn). Returns whether the safe
// opened. The dial labels show the digits afterwards in either case.
bool checkRoomSafe(Shell& shell, bool composeOnOpen);
bool checkKitchenSafe(Shell& shell, bool composeOnOpen);

}  // namespace dv::rooms
