#pragma once
// What a player without a pointer can move the focus to: the controls of the screen
// a tap would reach now, each with the point a tap on it uses.
#include <vector>

#include "engine/application.h"

namespace dv {

class Shell;

// Following the touch dispatcher's order of screens: nothing while the carousel or
// the news are up, during the intro's loading or a locked moment; "continue" over
// the whole screen where any tap goes on (the intro's title and prologue, a scene
// waiting for the player); the hint screen's buttons; the zoom screen's close; the
// inventory's items and buttons; in a view, the held-item box and every spot a tap
// can reach. Alerts are not the game's: the backend walks their buttons.
std::vector<FocusTarget> focusTargets(const Shell& shell);

}  // namespace dv
