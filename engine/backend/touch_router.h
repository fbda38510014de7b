#pragma once
#include "engine/alerts.h"
#include "engine/stage.h"

namespace dv {

// Delivers touches to the alert layer or the stage. The layer that was on top when
// the finger went down keeps every later phase of that touch: an alert opened by a
// touch down is not pressed by the release of the same touch, and a touch that began
// on an alert never leaks its release to the stage below.
class TouchRouter {
public:
    TouchRouter(Stage& stage, Alerts& alerts) : stage_(stage), alerts_(alerts) {}

    void touch(const TouchEvent& ev);
    // Down and up at the same point.
    void tap(float x, float y);

private:
    enum class Owner { None, Alerts, Stage };
    Stage& stage_;
    Alerts& alerts_;
    Owner owner_ = Owner::None;
};

}  // namespace dv
