#pragma once
// Entry points of the rooms, called by the shell's composer and touch dispatcher.
// The rooms use the shell's state and operations (game/shell.h) and nothing else.

namespace dv {
class Shell;

namespace rooms {

// True for the views of the catalogue (1 and 96 to 222 in the finished game).
bool isView(int view);
// Applies the view rules of shell's current view: background, overlays, controls,
// text layers and entry effects.
void renderView(Shell& shell);
// A tap in the current view: shared controls, then the view's own hotspots.
void handleViewTap(Shell& shell, float x, float y);

}  // namespace rooms
}  // namespace dv
