/*
 * Sends window events to the focus ring and draws the ring's overlay. Keyboard and controller
 * input meet in press(), which keeps the full screen key to itself and gives the rest to the
 * focus, then runs what the loop has due.
 */
#include "engine/backend/sdl/key_input.h"

#include <SDL.h>

#include <utility>

namespace dv::sdl {
namespace {

// Other keys, full screen among them, act once however long they are held.
bool repeats(Key key) {
    return key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right;
}

}  // namespace

KeyInput::KeyInput(KeyboardFocus& focus, EventLoop& loop, StageRenderer& renderer,
                   std::function<void()> toggleFullScreen)
    : focus_(focus),
      loop_(loop),
      renderer_(renderer),
      toggleFullScreen_(std::move(toggleFullScreen)) {
    overlay_.setTextMeasurer(renderer_.measurer());
}

void KeyInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            if (const auto key = keyNamed(SDL_GetKeyName(e.key.keysym.sym))) {
                // Held arrows walk on; a held Return does not tap again and again.
                if (e.key.repeat == 0 || repeats(*key)) press(*key);
            }
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
            focus_.pointerUsed();
            break;
        default:
            // Gamepads also needs the device events that arrive here, to open and close
            // controllers.
            if (const auto key = gamepads_.handle(e)) press(*key);
            break;
    }
}

void KeyInput::press(Key key) {
    if (key == Key::FullScreen) {
        if (toggleFullScreen_) toggleFullScreen_();
        return;
    }
    focus_.press(key);
    loop_.runDue();
}

// The pointer is to this object's own overlay, which the next compose() or draw() composes anew.
const Stage* KeyInput::compose() { return focus_.compose(overlay_) ? &overlay_ : nullptr; }

void KeyInput::draw() {
    if (focus_.compose(overlay_)) renderer_.drawOver(overlay_);
}

}  // namespace dv::sdl
