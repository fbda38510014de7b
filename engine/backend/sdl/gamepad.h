#pragma once
// Game controllers through SDL's game controller API: the d-pad and the left stick
// move the focus, A taps, B goes back, Y opens the inventory, X the hints.
#include <map>
#include <optional>

#include "engine/backend/keys.h"

union SDL_Event;
struct _SDL_GameController;

namespace dv::sdl {

// Where one controller's left stick points: -1, 0 or 1 on each axis.
struct StickState {
    int x = 0, y = 0;
};

// The key a controller event stands for. A stick counts once as it is pushed past
// the middle of its travel and again only after it has come back near the centre.
std::optional<Key> gamepadKey(const SDL_Event& e, StickState& stick);

class Gamepads {
public:
    // Opens the controllers already plugged in; needs SDL's game controller
    // subsystem (without it no controller ever shows up).
    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Opens and closes controllers as they come and go; the key an event stands for.
    std::optional<Key> handle(const SDL_Event& e);

private:
    void open(int deviceIndex);
    std::map<int, _SDL_GameController*> open_;  // by joystick instance id
    std::map<int, StickState> sticks_;
};

}  // namespace dv::sdl
