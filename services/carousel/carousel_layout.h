#pragma once
// Positions and colours shared by the carousel's screen, cycle and showcase.
#include "engine/geometry.h"

namespace dv::carousel::layout {

inline constexpr float kCentreX = kScreenWidth / 2.0f;
inline constexpr float kCentreY = kScreenHeight / 2.0f;

// Gliding icons travel 15 points above the middle, from off the left edge to off
// the right edge, at a fifth of their size.
inline constexpr float kIconY = kCentreY - 15;
inline constexpr float kIconLeftX = -500;
inline constexpr float kIconRightX = kScreenWidth + 500;
inline constexpr float kSmallWidth = 100, kSmallHeight = 60;
inline constexpr float kShowcaseIconX = kCentreX - 180;
inline constexpr float kSwitchIconX = -200;

// The showcase's panel, the highest of the panels: the screen's title stays above it.
inline constexpr float kShowcasePanelWidth = 958, kShowcasePanelHeight = 524;
// The middle of the strip of "previous" and "next" under the showcased icon.
inline constexpr float kStripMiddleX = 332;
inline constexpr float kTitleBandBottom = kCentreY - kShowcasePanelHeight / 2 - 2;

// The pointing hand's target beside the arriving icon, and where it waits.
inline constexpr float kHandX = 712, kHandY = 370;
inline constexpr float kParkX = 1200, kParkY = 900;

inline constexpr Color kCream{255, 240, 205};
inline constexpr Color kLightGrey{200, 200, 200};
inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kDark{20, 10, 4};

}  // namespace dv::carousel::layout
