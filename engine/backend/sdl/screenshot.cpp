/*
 * Draws the stage without a window and turns pictures into image files. A SoftwareScreenshot owns
 * a surface, the software renderer that draws into it and a stage renderer on top; render() and
 * renderOver() change the surface, while saveLast() and pixel() read what was left there. If no
 * renderer can be made, the stage renderer stays null, drawing does nothing and writing returns
 * false. The free functions work without that class: savePng() reads back a given renderer's
 * target, and writePicture() fills a surface pixel by pixel.
 */
#include "engine/backend/sdl/screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "engine/backend/sdl/png_file.h"

namespace dv::sdl {
namespace {

bool isJpeg(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // Lowered first, so that "A.JPG" counts too; the unsigned char parameter keeps negative chars
    // away from tolower, which is undefined for them.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".jpg" || ext == ".jpeg";
}

// The name alone picks the encoder: without a JPEG extension the data is PNG, even for "a.bmp".
// JPEG quality is 90.
bool saveSurface(SDL_Surface* surface, const std::filesystem::path& file) {
    const std::string name = file.string();
    return (isJpeg(file) ? IMG_SaveJPG(surface, name.c_str(), 90) : IMG_SavePNG(surface, name.c_str())) == 0;
}

// A null surface or a point outside it gives the default Pixel, opaque black, which a caller
// cannot tell from a drawn black pixel.
Pixel readPixel(SDL_Surface* s, int x, int y) {
    Pixel p;
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return p;
    SDL_LockSurface(s);
    // pitch is in bytes and may include padding, so rows are not found from the width.
    const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    Uint32 value = 0;
    SDL_memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * s->format->BytesPerPixel,
               s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    SDL_GetRGBA(value, s->format, &p.r, &p.g, &p.b, &p.a);
    return p;
}

}  // namespace

bool savePng(SDL_Renderer* renderer, const std::filesystem::path& file) {
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return false;
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) return false;
    // The format asked for must be the one shot was created with, as the bytes land in its memory
    // unconverted.
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                   shot->pitch) == 0;
    ok = ok && writeOpaquePng(shot, file);
    SDL_FreeSurface(shot);
    return ok;
}

bool writePicture(const std::filesystem::path& file, int w, int h,
                  const std::function<Pixel(int x, int y)>& pixelAt) {
    if (w <= 0 || h <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                              static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < w; ++x) {
            const Pixel p = pixelAt(x, y);
            // SDL_MapRGBA packs by the surface's own masks, which keeps the channels right on
            // either byte order.
            row[x] = SDL_MapRGBA(s->format, p.r, p.g, p.b, p.a);
        }
    }
    const bool ok = saveSurface(s, file);
    SDL_FreeSurface(s);
    return ok;
}

std::size_t headlessTextureBudget(const Settings& settings) {
    constexpr std::int64_t kMostMiB = 4096;
    const std::int64_t mib = settings.getInt("pictures.headless_cache_mib", 0);
    // Clamped before the shift to bytes: -5 becomes 0, 5000 becomes 4096, and 512 gives 536870912
    // bytes.
    const std::size_t asked = static_cast<std::size_t>(std::clamp<std::int64_t>(mib, 0, kMostMiB)) << 20;
    return std::max(asked, kWindowTextureBudget);
}

SoftwareScreenshot::SoftwareScreenshot(std::filesystem::path resourceDir, const Logger* log,
                                       std::size_t textureBudgetBytes)
    : log_(log) {
    // A software renderer on a plain surface: no video subsystem, no display.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                              SDL_PIXELFORMAT_ARGB8888);
    // Without a surface renderer_ stays null, so the check below covers both failures.
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        if (log_) log_->line(std::string("RENDER: no software renderer: ") + SDL_GetError());
        return;
    }
    stageRenderer_ = std::make_unique<StageRenderer>(renderer_, std::move(resourceDir),
                                                     textureBudgetBytes, log_);
}

SoftwareScreenshot::~SoftwareScreenshot() {
    stageRenderer_.reset();  // its textures belong to the renderer
    // The renderer goes before the surface it draws into.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void SoftwareScreenshot::render(const Stage& stage, const Alerts& alerts) {
    if (!stageRenderer_) return;
    stageRenderer_->render(stage, alerts);
    // SDL may queue drawing commands; presenting carries them out, so the surface holds the
    // finished picture when it is read.
    SDL_RenderPresent(renderer_);
}

bool SoftwareScreenshot::write(const Stage& stage, const Alerts& alerts,
                               const std::filesystem::path& file) {
    if (!stageRenderer_) return false;
    render(stage, alerts);
    return saveLast(file);
}

// Nothing is cleared first, so repeated overlays pile up until the next render().
void SoftwareScreenshot::renderOver(const Stage& overlay) {
    if (!stageRenderer_) return;
    stageRenderer_->drawOver(overlay);
    SDL_RenderPresent(renderer_);
}

bool SoftwareScreenshot::saveLast(const std::filesystem::path& file) {
    if (!stageRenderer_) return false;
    if (!writeOpaquePng(surface_, file)) {
        if (log_) log_->line("RENDER: cannot write " + file.string());
        return false;
    }
    return true;
}

Pixel SoftwareScreenshot::pixel(int x, int y) const { return readPixel(surface_, x, y); }

}  // namespace dv::sdl
