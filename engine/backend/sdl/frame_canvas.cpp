/*
 * Chooses where a frame is drawn and limits a partial frame to its area. Drawing belongs between
 * begin(), which sets target and clip, and end(), which lifts the clip and, when the texture was
 * the target, copies it whole onto the window.
 */
#include "engine/backend/sdl/frame_canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace dv::sdl {
namespace {

// The area in whole pixels of the virtual screen, rounded outwards.
SDL_Rect pixelsOf(const Rect& area) {
    // Clamped to the screen: x from 10.4 to 20.2 gives 10 to 21, width 11; an area wholly outside
    // gives an empty rectangle.
    const int x1 = std::max(0, static_cast<int>(std::floor(area.x1)));
    const int y1 = std::max(0, static_cast<int>(std::floor(area.y1)));
    const int x2 = std::min(kScreenWidth, static_cast<int>(std::ceil(area.x2)));
    const int y2 = std::min(kScreenHeight, static_cast<int>(std::ceil(area.y2)));
    return SDL_Rect{x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1)};
}

}  // namespace

FrameCanvas::~FrameCanvas() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
}

void FrameCanvas::begin(std::optional<Rect>& area) {
    if (!keeps_ && texture_ == nullptr && !textureFailed_) {
        if (SDL_RenderTargetSupported(renderer_)) {
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_TARGET, kScreenWidth, kScreenHeight);
        }
        // Remembered, so creation is tried once and not again every frame.
        textureFailed_ = texture_ == nullptr;
        if (texture_ != nullptr) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    const bool onTexture = texture_ != nullptr && SDL_SetRenderTarget(renderer_, texture_) == 0;
    // Part of a picture is enough only over an earlier whole one.
    if (!drawn_ || (!keeps_ && !onTexture)) area.reset();
    drawn_ = keeps_ || onTexture;
    if (!area) return;
    const SDL_Rect clip = pixelsOf(*area);
    SDL_RenderSetClipRect(renderer_, &clip);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer_, &clip);
}

void FrameCanvas::end() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Without a texture both sides of the comparison are null, hence the last test.
    if (keeps_ || SDL_GetRenderTarget(renderer_) != texture_ || texture_ == nullptr) return;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);  // the letterbox bars
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
}

}  // namespace dv::sdl
