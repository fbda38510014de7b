#pragma once
// What the desktop help may show: the spots a tap would reach in the current view.
#include <optional>
#include <vector>

#include "engine/application.h"

namespace dv {

class Shell;

// Empty whenever a tap would not reach the view's rows: the carousel or the news
// are up, an alert, the intro, a cut-scene, locked input, the hint screen or the
// inventory. Otherwise the held-item box (while the interface shows), then the
// view's active rows, in the order the touch dispatcher tries them.
std::vector<HoverTarget> hoverTargets(const Shell& shell);

// The marks of the view whose spots hoverTargets() names; empty when it names none.
std::vector<Rect> pictureWriting(const Shell& shell);

// The controls of the carousel, an interstitial or the news pop-up while one of
// them takes the taps, in the order a tap tries them; nullopt while none does.
std::optional<std::vector<HoverTarget>> serviceScreenControls(const Shell& shell);

}  // namespace dv
