// A game controller's events as the window receives them from SDL's game
// controller API, and the keys they stand for.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/backend/sdl/gamepad.h"

namespace dv::sdl {
namespace {

// SDL_Event is a union, so the type set here tells the reader that cbutton is the member that
// holds the data.
SDL_Event button(std::uint8_t b, bool down = true) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = b;
    return e;
}

// The value runs from -32768 to 32767 with 0 at rest; negative is left or up, positive is right or
// down.
SDL_Event axis(std::uint8_t a, std::int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = a;
    e.caxis.value = value;
    return e;
}

TEST(Gamepad, ButtonsStandForTheKeys) {
    const std::vector<std::pair<std::uint8_t, Key>> table{
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},
        {SDL_CONTROLLER_BUTTON_A, Key::Activate},     {SDL_CONTROLLER_BUTTON_B, Key::Back},
        {SDL_CONTROLLER_BUTTON_Y, Key::Inventory},    {SDL_CONTROLLER_BUTTON_X, Key::Hints}};
    for (const auto& [b, key] : table) {
        // Each row gets a fresh stick, so no row can depend on what an earlier one left behind.
        StickState stick;
        // std::uint8_t would print as a character, so the cast makes the message show the button's
        // number.
        EXPECT_EQ(gamepadKey(button(b), stick), key) << int(b);
        EXPECT_EQ(gamepadKey(button(b, false), stick), std::nullopt) << "release of " << int(b);
    }
    StickState stick;
    // A button outside the table stands for no key, even when it is pressed rather than released.
    EXPECT_EQ(gamepadKey(button(SDL_CONTROLLER_BUTTON_START), stick), std::nullopt);
}

TEST(Gamepad, AStickPushCountsOnceUntilItComesBackToTheMiddle) {
    StickState stick;
    EXPECT_EQ(gamepadKey(axis(SDL_CONTROLLER_AXIS_LEFTX, 8000), stick), std::nullopt);  // a drift
    EXPECT_EQ(gamepadKey(axis(SDL_CONTROLLER_AXIS_LEFTX, 30000), stick), Key::Right);
    EXPECT_EQ(gamepadKey(axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), stick), std::nullopt);
    // 12000 is not far enough back to end the push, so the 30000 after it is still the same push
    // and gives no key.
    EXPECT_EQ(gamepadKey(axis(SDL_CONTROLLER_AXIS_LEFTX, 12000), stick), std::nullopt);
    EXPECT_EQ(gamepadKey(axis(SDL_CONTROLLER_AXIS_LEFTX, 30000), stick), std::nullopt)
        << "not back home yet";
    // Coming back to 0 gives no key itself, but it arms the axis again, so the push to -30000
    // counts as new.
    EXPECT_EQ(gamepadKey(axis(SDL_CONTROLLER_AXIS_LEFTX, 0), stick), std::nullopt);
    EXPECT_EQ(gamepadKey(axis(SDL_CONTROLLER_AXIS_LEFTX, -30000), stick), Key::Left);
    // Each axis on its own; SDL's y grows downward.
    EXPECT_EQ(gamepadKey(axis(SDL_CONTROLLER_AXIS_LEFTY, 30000), stick), Key::Down);
    // X is still held at -30000 here, so the Down just seen shows that a held X does not block Y.
    EXPECT_EQ(gamepadKey(axis(SDL_CONTROLLER_AXIS_LEFTY, 0), stick), std::nullopt);
    EXPECT_EQ(gamepadKey(axis(SDL_CONTROLLER_AXIS_LEFTY, -30000), stick), Key::Up);
    // The right stick stands for no key, even pushed as far as the left one was.
    EXPECT_EQ(gamepadKey(axis(SDL_CONTROLLER_AXIS_RIGHTX, 30000), stick), std::nullopt);
}

TEST(Gamepad, ControllersAreTrackedApartThroughTheirEvents) {
    Gamepads pads;  // no controller subsystem, no device: events still map
    SDL_Event e = axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    e.caxis.which = 1;
    EXPECT_EQ(pads.handle(e), Key::Right);
    // Controller 1 is still held at 30000. With one shared stick state this equal value would be a
    // push already counted and would give no key.
    e.caxis.which = 2;
    EXPECT_EQ(pads.handle(e), Key::Right) << "the second controller's stick is its own";
    SDL_Event a = button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(pads.handle(a), Key::Activate);
}

}  // namespace
}  // namespace dv::sdl
