#pragma once
// How the engine's modal alert looks, shared by every backend that draws it, so the
// window, the screenshots and the page show the same panel.
#include "engine/geometry.h"

namespace dv::alert_look {

constexpr Color kPanel{236, 236, 236};
constexpr Color kTitle{20, 20, 20};
constexpr Color kMessage{50, 50, 50};
constexpr Color kButton{48, 104, 196};
constexpr Color kButtonText{255, 255, 255};
constexpr float kDim = 0.5f;
constexpr float kPanelRadius = 14;
constexpr float kButtonRadius = 10;
constexpr float kTitleSize = 26;
constexpr float kMessageSize = 21;
constexpr float kButtonSize = 22;

}  // namespace dv::alert_look
