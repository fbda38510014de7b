#include "rooms/active_spots.h"

#include "game/shell.h"
#include "rooms/catalogue.h"
#include "rooms/dispatcher.h"
#include "rooms/state_access.h"

namespace dv::rooms {

std::vector<ActiveSpot> activeSpots(const Shell& shell) {
    std::vector<ActiveSpot> spots;
    const ViewDef* view = findView(shell.view);
    if (!view) return spots;
    const ControlRows controls = controlRows(*view);
    for (int i = 0; i < controls.count; ++i) {
        spots.push_back({controls.rows[i].rect, controls.rows[i].label});
    }
    for (const Hotspot& row : view->rows) {
        if (holds(shell, row.when)) spots.push_back({row.rect, row.label});
    }
    return spots;
}

}  // namespace dv::rooms
