// Stand-in catalogue until the view tables exist: no views, nothing drawn.
#include "rooms/rooms.h"

namespace dv::rooms {
bool isView(int) { return false; }
void renderView(Shell&) {}
void handleViewTap(Shell&, float, float) {}
}  // namespace dv::rooms
