/*
 * Turns pointer and key state reported by the host into a help overlay. Reports only update the
 * state; compose lays out from the latest one and refreshes the hover result, which then stands
 * until the next compose.
 */
#include "engine/backend/pointer_help.h"

#include "engine/geometry.h"

namespace dv {

PointerHelp::PointerHelp(Application& app, const Stage& stage, Stage::TextMeasurer measurer)
    : app_(app), stage_(stage) {
    overlay_.setTextMeasurer(std::move(measurer));
}

void PointerHelp::pointerAt(float x, float y) {
    // The letterbox bars lie outside the screen.
    if (x < 0 || y < 0 || x > kScreenWidth || y > kScreenHeight) {
        pointerGone();
        return;
    }
    state_.pointerX = x;
    state_.pointerY = y;
}

// pointerX alone marks a pointer as present, so pointerY may stay stale.
void PointerHelp::pointerGone() { state_.pointerX.reset(); }

void PointerHelp::setOutlines(bool held) { state_.outlines = held; }

const Stage* PointerHelp::compose() {
    hovered_.reset();
    state_.pointerCaption = app_.captionMode() != CaptionMode::Off;
    if (!state_.outlines && !state_.pointerX) return nullptr;
    state_.keepClear = keepClearOf(stage_, app_);
    hovered_ = composeHelp(overlay_, app_.hoverTargets(), state_);
    return &overlay_;
}

}  // namespace dv
