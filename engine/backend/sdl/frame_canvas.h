#pragma once
#include <optional>

#include "engine/geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace dv::sdl {

// Where the window's picture is kept between frames, so that a frame changing part
// of the screen (the countdown's digits and pulse) draws only that part: redrawing a
// whole view for a few digits is most of a still room's cost, and on a software
// OpenGL every pixel drawn is the processor's work.
//
// A target that keeps what was drawn on it between presents (the software renderer's
// window surface, the back buffer of a software OpenGL) is drawn on directly.
// Otherwise (a graphics card's back buffer is undefined after presenting) the picture
// is kept in a texture the size of the virtual screen, which each frame puts onto the
// window whole.
class FrameCanvas {
public:
    FrameCanvas(SDL_Renderer* renderer, bool targetKeepsPicture)
        : renderer_(renderer), keeps_(targetKeepsPicture) {}
    ~FrameCanvas();
    FrameCanvas(const FrameCanvas&) = delete;
    FrameCanvas& operator=(const FrameCanvas&) = delete;

    // Starts a frame. With an area, drawing is kept inside it, cleared to black; the
    // area is dropped (the whole screen is to be drawn) while no earlier picture is
    // kept. Without target textures the texture mode draws straight onto the
    // window, always whole.
    void begin(std::optional<Rect>& area);
    // Ends the frame: the window's target holds the whole picture, ready to present.
    void end();

private:
    SDL_Renderer* renderer_;
    bool keeps_;
    bool drawn_ = false;  // a whole picture has been drawn where it is kept
    SDL_Texture* texture_ = nullptr;
    bool textureFailed_ = false;
};

}  // namespace dv::sdl
