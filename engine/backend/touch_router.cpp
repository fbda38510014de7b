#include "engine/backend/touch_router.h"

namespace dv {

void TouchRouter::touch(const TouchEvent& ev) {
    if (ev.phase == TouchPhase::Began) {
        owner_ = alerts_.isUp() ? Owner::Alerts : Owner::Stage;
    }
    const bool last = ev.phase == TouchPhase::Ended || ev.phase == TouchPhase::Cancelled;
    switch (owner_) {
        case Owner::Stage:
            stage_.dispatchTouch(ev);
            break;
        case Owner::Alerts:
            // Alert buttons act on release, over the button, as native dialogs do.
            if (ev.phase == TouchPhase::Ended) alerts_.handleTouch(ev.x, ev.y);
            break;
        case Owner::None:
            break;  // a move or release without a touch down
    }
    if (last) owner_ = Owner::None;
}

void TouchRouter::tap(float x, float y) {
    touch(TouchEvent{TouchPhase::Began, x, y});
    touch(TouchEvent{TouchPhase::Ended, x, y});
}

}  // namespace dv
