#pragma once
// The game's single touch listener: decides for every tap which mode owns it.
#include <string>

#include "engine/stage.h"

namespace dv {

class Shell;

// Acts on the finger going down only; always takes the touch.
bool onScreenTouch(Shell& shell, const TouchEvent& event);

// A coordinate as the touch log writes it: whole numbers without a decimal point.
std::string formatCoordinate(float value);

}  // namespace dv
