#pragma once
// The window's keyboard and gamepad: keys and controller buttons move the focus ring
// and tap through it; the mouse hides the ring again.
#include <functional>

#include "engine/backend/keyboard_focus.h"
#include "engine/backend/sdl/gamepad.h"
#include "engine/backend/sdl/stage_renderer.h"
#include "engine/event_loop.h"

union SDL_Event;

namespace dv::sdl {

class KeyInput {
public:
    KeyInput(KeyboardFocus& focus, EventLoop& loop, StageRenderer& renderer,
             std::function<void()> toggleFullScreen);

    void handle(const SDL_Event& e);
    // The ring's overlay as draw() would show it now, or null while keys are not in use.
    const Stage* compose();
    // Draws the ring over the frame just rendered, while keys are in use.
    void draw();

private:
    void press(Key key);

    KeyboardFocus& focus_;
    EventLoop& loop_;
    StageRenderer& renderer_;
    std::function<void()> toggleFullScreen_;
    Gamepads gamepads_;
    Stage overlay_;
};

}  // namespace dv::sdl
