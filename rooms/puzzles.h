#pragma once
// The puzzle steps that need code, called by the step interpreter and the renderer.
#include "rooms/rules.h"

namespace dv::rooms {

class World;

// Runs one named step of a hotspot row.
void runNamedStep(World& shell, Named step, int arg);

// The darts.
void addDart(World& shell);
void throwDart(World& shell);
// The win after the third hit; recomposes.
void winDarts(World& shell);
// The win's state changes without the recomposition (a saved game that stopped
// between the third hit and the win completes it while view 128 is drawn).
void completeDartsWin(World& shell);

// The safes. Opening sets the unlocked flag, plays the sound and moves to the
// open view; `composeOnOpen` recomposes at once (a dial tap), otherwise the caller
// draws the open view itself (the dial view being drawn). Returns whether the safe
// opened. The dial labels show the digits afterwards in either case.
bool checkRoomSafe(World& shell, bool composeOnOpen);
bool checkKitchenSafe(World& shell, bool composeOnOpen);

}  // namespace dv::rooms
