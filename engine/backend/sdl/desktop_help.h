#pragma once
#include "engine/application.h"
#include "engine/backend/pointer_help.h"
#include "engine/backend/sdl/stage_renderer.h"

union SDL_Event;
struct SDL_Cursor;

namespace dv::sdl {

// The window's help for a player with a mouse (see PointerHelp) over SDL's events,
// drawn by the window's renderer, with the system's hand cursor over a spot.
class DesktopHelp {
public:
    // `stage` is the game's: its texts are what the caption keeps clear of.
    DesktopHelp(Application& app, StageRenderer& renderer, const Stage& stage);
    ~DesktopHelp();
    DesktopHelp(const DesktopHelp&) = delete;
    DesktopHelp& operator=(const DesktopHelp&) = delete;

    // Pointer motion, Tab, the pointer leaving the window, focus loss.
    void handle(const SDL_Event& e);
    // Lays the help out for the pointer and keys as they are now; returns the overlay
    // it will draw, or null when none shows.
    const Stage* compose();
    // Draws the help last composed over the frame just rendered and sets the cursor.
    void draw();

private:
    StageRenderer& renderer_;
    PointerHelp help_;
    const Stage* shown_ = nullptr;
    SDL_Cursor* hand_ = nullptr;
    SDL_Cursor* arrow_ = nullptr;
    bool handShown_ = false;
};

}  // namespace dv::sdl
