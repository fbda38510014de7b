#include "engine/backend/sdl/desktop_help.h"

#include <SDL.h>

namespace dv::sdl {

DesktopHelp::DesktopHelp(Application& app, StageRenderer& renderer, const Stage& stage)
    : app_(app), renderer_(renderer), stage_(stage) {
    overlay_.setTextMeasurer(renderer_.measurer());
    hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
}

DesktopHelp::~DesktopHelp() {
    if (handShown_ && arrow_) SDL_SetCursor(arrow_);
    if (hand_) SDL_FreeCursor(hand_);
    if (arrow_) SDL_FreeCursor(arrow_);
}

void DesktopHelp::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // Positions are in the virtual screen already (the renderer's logical size);
            // the letterbox bars lie outside it.
            if (e.motion.x >= 0 && e.motion.y >= 0 && e.motion.x <= kScreenWidth &&
                e.motion.y <= kScreenHeight) {
                state_.pointerX = static_cast<float>(e.motion.x);
                state_.pointerY = static_cast<float>(e.motion.y);
            } else {
                state_.pointerX.reset();
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_TAB) state_.outlines = e.type == SDL_KEYDOWN;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) state_.pointerX.reset();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) state_.outlines = false;
            break;
        default:
            break;
    }
}

const Stage* DesktopHelp::compose() {
    hovered_.reset();
    state_.pointerCaption = app_.captionMode() != CaptionMode::Off;
    overlayShown_ = state_.outlines || state_.pointerX.has_value();
    if (!overlayShown_) return nullptr;
    state_.keepClear = keepClearOf(stage_, app_);
    hovered_ = composeHelp(overlay_, app_.hoverTargets(), state_);
    return &overlay_;
}

void DesktopHelp::draw() {
    if (overlayShown_) renderer_.drawOver(overlay_);
    const bool hand = hovered_.has_value();
    if (hand != handShown_) {
        if (SDL_Cursor* c = hand ? hand_ : arrow_) SDL_SetCursor(c);
        handShown_ = hand;
    }
}

}  // namespace dv::sdl
