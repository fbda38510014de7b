// A tap in the current view: the shared controls, then the view's own rows; the
// first row whose condition and rectangle both hold acts, and the screen is
// composed once.
#include "rooms/dispatcher.h"

#include "rooms/world.h"
#include "rooms/rooms.h"
#include "rooms/state_access.h"
#include "rooms/steps.h"

namespace dv::rooms {

const Hotspot* matchRow(const World& shell, const ViewDef& view, const ControlRows& controls,
                        float x, float y) {
    for (int i = 0; i < controls.count; ++i) {
        if (controls.rows[i].rect.contains(x, y)) return &controls.rows[i];
    }
    for (const Hotspot& row : view.rows) {
        if (holds(shell, row.when) && row.rect.contains(x, y)) return &row;
    }
    return nullptr;
}

void handleViewTap(World& shell, float x, float y) {
    const ViewDef* view = findView(shell.view);
    if (!view) {
        shell.displayImages();
        return;
    }
    const ControlRows controls = controlRows(*view);
    if (const Hotspot* row = matchRow(shell, *view, controls, x, y)) {
        runSteps(shell, *row);
    } else {
        shell.messageSuppressed = true;
        shell.makeErrorNoise();
    }
    shell.displayImages();
}

}  // namespace dv::rooms
