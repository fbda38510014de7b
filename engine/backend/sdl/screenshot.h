#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/alerts.h"
#include "engine/logger.h"
#include "engine/settings.h"
#include "engine/stage.h"
#include "engine/backend/sdl/stage_renderer.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace dv::sdl {

// Writes what the renderer's target currently holds as a PNG; false on failure.
bool savePng(SDL_Renderer* renderer, const std::filesystem::path& file);

struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Writes a w x h picture whose pixels come from pixelAt(x, y): PNG, or JPEG when the
// name ends in .jpg/.jpeg. For generated art, fixtures and benchmarks.
bool writePicture(const std::filesystem::path& file, int w, int h,
                  const std::function<Pixel(int x, int y)>& pixelAt);

// The picture cache of the headless runner and the gallery: the window's budget, so a
// run shows the memory a player's window uses, unless pictures.headless_cache_mib
// raises it (up to 4096 MiB; a smaller or unreadable value keeps the window's).
std::size_t headlessTextureBudget(const Settings& settings);

// A 1024x640 software render target of its own: needs no display and no video
// subsystem, so the headless runner and the tests can take pictures of the stage.
class SoftwareScreenshot {
public:
    explicit SoftwareScreenshot(std::filesystem::path resourceDir, const Logger* log = nullptr,
                                std::size_t textureBudgetBytes = kDefaultTextureBudget);
    ~SoftwareScreenshot();
    SoftwareScreenshot(const SoftwareScreenshot&) = delete;
    SoftwareScreenshot& operator=(const SoftwareScreenshot&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    // Draws the stage and alerts into the surface.
    void render(const Stage& stage, const Alerts& alerts);
    // Draws and writes the PNG; false (logged) on failure.
    bool write(const Stage& stage, const Alerts& alerts, const std::filesystem::path& file);

    // Draws a stage over the last render (the desktop help's overlay).
    void renderOver(const Stage& overlay);
    // Writes the last render as a PNG; false (logged) on failure.
    bool saveLast(const std::filesystem::path& file);

    // The pixel at a virtual point of the last render.
    Pixel pixel(int x, int y) const;
    SDL_Surface* surface() const { return surface_; }
    SDL_Renderer* target() const { return renderer_; }
    StageRenderer& renderer() { return *stageRenderer_; }

private:
    const Logger* log_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<StageRenderer> stageRenderer_;
};

}  // namespace dv::sdl
