// The rows of the shared controls, which every view tests before its own.
#include "rooms/dispatcher.h"

namespace dv::rooms {

// Yields at most three rows: with Arrows they are left, right and audio. add() does not check the
// bound, so a further control needs room in `rows`.
ControlRows controlRows(const ViewDef& view) {
    ControlRows rows;
    const auto add = [&rows](const Hotspot& row) { rows.rows[rows.count++] = row; };
    const bool left = view.controls == Controls::Arrows || view.controls == Controls::LeftOnly;
    const bool right = view.controls == Controls::Arrows || view.controls == Controls::RightOnly;
    if (left) add({"left arrow", kLeftArrowRect, kAlways, {goTo(view.left), play(kClickSound)}});
    if (right) {
        add({"right arrow", kRightArrowRect, kAlways, {goTo(view.right), play(kClickSound)}});
    }
    // With `back` at 0 no row is made here, which leaves the tap on the button to the view's own
    // rows.
    if (view.controls == Controls::Back && view.back != 0) {
        add({"back", kBackRect, kAlways, {goTo(view.back), play(kClickSound)}});
    }
    add({"audio", kAudioRect, kAlways, {soundToggle()}});
    return rows;
}

}  // namespace dv::rooms
