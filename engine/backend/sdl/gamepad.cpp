/*
 * Turns SDL controller events into at most one key each. Gamepads keeps the open controllers and a
 * stick state for each instance id, and handle() passes button and axis events with that state to
 * gamepadKey(). The state must last between events, since a push counts only on the way out from
 * the centre.
 */
#include "engine/backend/sdl/gamepad.h"

#include <SDL.h>

namespace dv::sdl {
namespace {

// Past half the travel a push counts; below a quarter the stick is back home.
constexpr int kPushed = 16384;
constexpr int kReleased = 8192;

std::optional<Key> buttonKey(std::uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
        case SDL_CONTROLLER_BUTTON_A: return Key::Activate;
        case SDL_CONTROLLER_BUTTON_B: return Key::Back;
        case SDL_CONTROLLER_BUTTON_Y: return Key::Inventory;
        case SDL_CONTROLLER_BUTTON_X: return Key::Hints;
        default: return std::nullopt;
    }
}

// Updates one axis of the stick; the direction it was newly pushed to, if any.
int pushAxis(int& axis, int value) {
    // Once pushed, the axis reports nothing until a value falls strictly inside the release band.
    // Values 17000, 12000, 17000 give 1, 0, 0, as 12000 is not yet back; after 5000 the next 17000
    // gives 1 again.
    if (axis != 0) {
        if (value > -kReleased && value < kReleased) axis = 0;
        return 0;
    }
    if (value >= kPushed) axis = 1;
    else if (value <= -kPushed) axis = -1;
    return axis;
}

}  // namespace

std::optional<Key> gamepadKey(const SDL_Event& e, StickState& stick) {
    if (e.type == SDL_CONTROLLERBUTTONDOWN) return buttonKey(e.cbutton.button);
    if (e.type != SDL_CONTROLLERAXISMOTION) return std::nullopt;
    if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        // The axes are tracked apart, so a diagonal push can give two keys, one from each axis's
        // event.
        const int pushed = pushAxis(stick.x, e.caxis.value);
        if (pushed != 0) return pushed > 0 ? Key::Right : Key::Left;
    } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        const int pushed = pushAxis(stick.y, e.caxis.value);
        if (pushed != 0) return pushed > 0 ? Key::Down : Key::Up;  // SDL's y grows downward
    }
    return std::nullopt;
}

Gamepads::Gamepads() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

Gamepads::~Gamepads() {
    for (const auto& [id, controller] : open_) SDL_GameControllerClose(controller);
}

void Gamepads::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (c == nullptr) return;
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // SDL also announces controllers present at startup, which the constructor may already have
    // opened. SDL counts opens, so closing the extra one leaves the stored pointer valid.
    if (open_.count(id) != 0) {
        SDL_GameControllerClose(c);
        return;
    }
    open_[id] = c;
}

std::optional<Key> Gamepads::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device SDL gives the device index, for a removed one the instance id,
            // which is the key of both maps.
            open(e.cdevice.which);
            return std::nullopt;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (const auto it = open_.find(e.cdevice.which); it != open_.end()) {
                SDL_GameControllerClose(it->second);
                open_.erase(it);
                sticks_.erase(e.cdevice.which);
            }
            return std::nullopt;
        case SDL_CONTROLLERBUTTONDOWN:
            // The first event of a controller creates its state, centred.
            return gamepadKey(e, sticks_[e.cbutton.which]);
        case SDL_CONTROLLERAXISMOTION:
            return gamepadKey(e, sticks_[e.caxis.which]);
        default:
            return std::nullopt;
    }
}

}  // namespace dv::sdl
