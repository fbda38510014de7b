/*
 * Passes SDL's mouse, Tab and window events to help_, keeps the overlay that compose() gets back,
 * and paints it in draw(), which also switches the system cursor; draw() uses the stored pointer,
 * so compose() has to run first for the overlay to be current.
 */
#include "engine/backend/sdl/desktop_help.h"

#include <SDL.h>

namespace dv::sdl {

DesktopHelp::DesktopHelp(Application& app, StageRenderer& renderer, const Stage& stage)
    : renderer_(renderer), help_(app, stage, renderer.measurer()) {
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
            // Positions are in the virtual screen already (the renderer's logical size).
            help_.pointerAt(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The outlines show while Tab is held; repeated key-downs just set the same state
            // again.
            if (e.key.keysym.sym == SDLK_TAB) help_.setOutlines(e.type == SDL_KEYDOWN);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) help_.pointerGone();
            // The release of a Tab still held may go to another window, which would leave the
            // outlines on.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) help_.setOutlines(false);
            break;
        default:
            break;
    }
}

const Stage* DesktopHelp::compose() { return shown_ = help_.compose(); }

void DesktopHelp::draw() {
    if (shown_) renderer_.drawOver(*shown_);
    const bool hand = help_.overSpot();
    // The cursor is set only when it has to change, not on each frame.
    if (hand != handShown_) {
        if (SDL_Cursor* c = hand ? hand_ : arrow_) SDL_SetCursor(c);
        handShown_ = hand;
    }
}

}  // namespace dv::sdl
