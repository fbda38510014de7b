#pragma once
// Entry points of the rooms, called by the shell's composer and touch dispatcher.
// The rooms see their world (rooms/world.h), the model and the engine, and nothing
// of the game or the services; the shell passes itself as the world.

namespace dv::rooms {

class World;

// True for the views of the catalogue (1 and 96 to 222 in the finished game).
bool isView(int view);
// Applies the view rules of the world's current view: background, overlays, controls,
// text layers and entry effects.
void renderView(World& shell);
// A tap in the current view: shared controls, then the view's own hotspots.
void handleViewTap(World& shell, float x, float y);

}  // namespace dv::rooms
