#include "engine/backend/sdl/renderer_choice.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace dv::sdl {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

int driverIndex(std::string_view name) {
    const int n = SDL_GetNumRenderDrivers();
    for (int i = 0; i < n; ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return i;
    }
    return -1;
}

std::string rendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 ? std::string(info.name) : std::string();
}

// GL_RENDERER of the OpenGL context an OpenGL renderer has just made current.
std::string glRenderer() {
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return "";
    const GLubyte* text = getString(GL_RENDERER);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

ChosenRenderer software(SDL_Window* window) {
    ChosenRenderer chosen;
    chosen.renderer = SDL_CreateRenderer(window, driverIndex("software"), SDL_RENDERER_SOFTWARE);
    chosen.description = "software";
    chosen.keepsPicture = true;
    return chosen;
}

// The accelerated renderer SDL picks (SDL_RENDER_DRIVER may name one), or the one named.
ChosenRenderer accelerated(SDL_Window* window, int index) {
    ChosenRenderer chosen;
    chosen.renderer = SDL_CreateRenderer(window, index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (chosen.renderer == nullptr) return chosen;
    const std::string name = rendererName(chosen.renderer);
    chosen.description = name;
    if (name == "software") {
        chosen.keepsPicture = true;
    } else if (name.rfind("opengl", 0) == 0) {
        chosen.glRenderer = glRenderer();
        chosen.description += " (" + chosen.glRenderer + ")";
        chosen.keepsPicture = softwareRasterizer(chosen.glRenderer);
    }
    return chosen;
}

// On Linux a graphics card shows as a DRM device (or NVIDIA's own nodes); without
// any, OpenGL can only be a software rasterizer, and asking it would load one (its
// LLVM alone stays resident: tens of megabytes).
bool mayHaveGraphicsCard() {
#ifdef __linux__
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

// GL_RENDERER of a throwaway OpenGL context; empty when none can be made.
std::string probeGlRenderer() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (probe == nullptr) return "";
    std::string name;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        name = glRenderer();
        SDL_GL_DeleteContext(context);
    }
    // The last OpenGL window gone, SDL unloads the OpenGL library with it.
    SDL_DestroyWindow(probe);
    return name;
}

}  // namespace

std::optional<RendererChoice> rendererChoiceNamed(std::string_view name) {
    if (name == "auto") return RendererChoice::Automatic;
    if (name == "software") return RendererChoice::Software;
    if (name == "opengl") return RendererChoice::OpenGL;
    return std::nullopt;
}

bool softwareRasterizer(std::string_view glRenderer) {
    const std::string name = lower(glRenderer);
    constexpr std::array<std::string_view, 6> kSoftware{
        "llvmpipe", "softpipe", "swrast", "software rasterizer", "gdi generic", "software renderer"};
    return std::any_of(kSoftware.begin(), kSoftware.end(),
                       [&](std::string_view s) { return name.find(s) != std::string::npos; });
}

ChosenRenderer createRenderer(SDL_Window* window, RendererChoice choice) {
    const char* named = std::getenv("SDL_RENDER_DRIVER");
    if (choice == RendererChoice::Automatic && (named == nullptr || *named == '\0')) {
        // Drawing on the processor through OpenGL costs several times the memory and
        // the processor time of the software renderer for the same picture. Asked of
        // a window of its own, so that none of OpenGL stays loaded for nothing.
        if (!mayHaveGraphicsCard()) {
            ChosenRenderer chosen = software(window);
            chosen.description = "software, as there is no graphics card";
            return chosen;
        }
        if (const std::string gl = probeGlRenderer(); softwareRasterizer(gl)) {
            ChosenRenderer chosen = software(window);
            chosen.description = "software, as OpenGL here is " + gl + ", drawn by the processor";
            return chosen;
        }
    }
    if (choice == RendererChoice::Software) return software(window);
    const int index = choice == RendererChoice::OpenGL ? driverIndex("opengl") : -1;
    ChosenRenderer chosen = accelerated(window, index);
    if (chosen.renderer == nullptr) {
        chosen = software(window);
        chosen.description = "software, as no accelerated renderer could be made";
    }
    return chosen;
}

}  // namespace dv::sdl
