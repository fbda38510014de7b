#pragma once
#include <optional>

#include "engine/application.h"
#include "engine/backend/help_overlay.h"
#include "engine/backend/sdl/stage_renderer.h"

union SDL_Event;
struct SDL_Cursor;

namespace dv::sdl {

// The window's help for a player with a mouse: over a spot the game would act on,
// the pointer turns into a hand and the spot's name shows beside it; holding Tab
// outlines every such spot; the C key steps the caption mode of the game.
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
    Application& app_;
    StageRenderer& renderer_;
    const Stage& stage_;
    Stage overlay_;
    HelpState state_;
    std::optional<std::size_t> hovered_;
    bool overlayShown_ = false;
    SDL_Cursor* hand_ = nullptr;
    SDL_Cursor* arrow_ = nullptr;
    bool handShown_ = false;
};

}  // namespace dv::sdl
