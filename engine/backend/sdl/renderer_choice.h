#pragma once
#include <optional>
#include <string>
#include <string_view>

struct SDL_Renderer;
struct SDL_Window;

namespace dv::sdl {

// The setting display.renderer: "auto" (OpenGL on a graphics card, the software
// renderer where OpenGL would only be a software rasterizer), "software" or "opengl".
enum class RendererChoice { Automatic, Software, OpenGL };
std::optional<RendererChoice> rendererChoiceNamed(std::string_view name);

// Whether an OpenGL renderer string (GL_RENDERER) names a rasterizer running on the
// processor (Mesa's llvmpipe, softpipe and swrast, and the like): no graphics card.
bool softwareRasterizer(std::string_view glRenderer);

// The window's renderer as chosen, with what the log says of the choice.
struct ChosenRenderer {
    SDL_Renderer* renderer = nullptr;
    // How it came to be chosen, for the log.
    std::string description;
    std::string glRenderer;  // GL_RENDERER of an OpenGL renderer, empty for others
    bool softwareOpenGl() const { return softwareRasterizer(glRenderer); }
    // Whether the window's target keeps its picture between presents: the software
    // renderer's surface, and the back buffer of a software OpenGL, which copies it
    // to the screen on presenting.
    bool keepsPicture = false;
};
// Creates the renderer for the choice; an OpenGL that cannot be had falls back to
// the software renderer. Null renderer (SDL_GetError says why) when none can be made.
ChosenRenderer createRenderer(SDL_Window* window, RendererChoice choice);

}  // namespace dv::sdl
