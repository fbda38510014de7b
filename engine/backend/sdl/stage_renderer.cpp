#include "engine/backend/sdl/stage_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "engine/backend/sdl/shapes.h"

namespace dv::sdl {
namespace {

Uint8 alphaByte(float alpha) {
    return static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
}

int pointSize(float fontSize) { return std::max(1, static_cast<int>(std::lround(fontSize))); }

int ttfAlign(TextAlign a) {
    switch (a) {
        case TextAlign::Left: return TTF_WRAPPED_ALIGN_LEFT;
        case TextAlign::Right: return TTF_WRAPPED_ALIGN_RIGHT;
        case TextAlign::Center: break;
    }
    return TTF_WRAPPED_ALIGN_CENTER;
}

float alignedLeft(const Rect& box, TextAlign align, float w) {
    switch (align) {
        case TextAlign::Left: return box.x1;
        case TextAlign::Right: return box.x2 - w;
        case TextAlign::Center: break;
    }
    return (box.x1 + box.x2 - w) / 2;
}

// The anchor rule of the display list: x is the left edge, centre or right edge.
Rect anchoredBox(const DisplayObject& o, float w, float h) {
    const float left = o.align == TextAlign::Left    ? o.x
                       : o.align == TextAlign::Right ? o.x - w
                                                     : o.x - w / 2;
    return Rect{left, o.y - h / 2, left + w, o.y + h / 2};
}

}  // namespace

StageRenderer::StageRenderer(SDL_Renderer* renderer, std::filesystem::path resourceDir,
                             std::size_t textureBudgetBytes, const Logger* log)
    : renderer_(renderer),
      resourceDir_(std::move(resourceDir)),
      log_(log),
      fonts_(log),
      cache_(textureBudgetBytes) {
    // Not paired with IMG_Quit: that is not reference counted and would pull the
    // decoders from under another renderer still alive.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

void StageRenderer::logOnce(const std::string& key, const std::string& line) {
    if (log_ && logged_.insert(key).second) log_->line(line);
}

void StageRenderer::render(const Stage& stage, const Alerts& alerts) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (const ObjectId id : stage.order()) {
        if (const DisplayObject* o = stage.get(id)) drawObject(*o);
    }
    if (const Alert* top = alerts.top()) drawAlert(*top);
}

void StageRenderer::drawObject(const DisplayObject& o) {
    if (!o.visible || o.alpha <= 0) return;
    switch (o.kind) {
        case ObjectKind::Image: drawImage(o); break;
        case ObjectKind::Text: drawText(o); break;
        case ObjectKind::Rect:
            fillShape(renderer_, o.x, o.y, o.width, o.height, 0, o.rotation, o.color, o.alpha);
            break;
        case ObjectKind::RoundedRect:
            fillShape(renderer_, o.x, o.y, o.width, o.height, o.cornerRadius, o.rotation, o.color,
                      o.alpha);
            break;
    }
}

void StageRenderer::drawImage(const DisplayObject& o) {
    if (o.file.empty() || o.width <= 0 || o.height <= 0) return;
    const std::filesystem::path path = resourceDir_ / o.file;
    int w = 0, h = 0;
    SDL_Texture* texture = cache_.get(
        path.string(),
        [&]() -> SDL_Texture* {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) {
                logOnce(o.file, "RENDER: missing picture " + o.file);
                return nullptr;
            }
            SDL_Texture* t = IMG_LoadTexture(renderer_, path.string().c_str());
            if (!t) logOnce(o.file, "RENDER: cannot decode " + o.file + ": " + IMG_GetError());
            return t;
        },
        w, h);
    if (!texture) return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, o.color.r, o.color.g, o.color.b);
    SDL_SetTextureAlphaMod(texture, alphaByte(o.alpha));
    const SDL_FRect dst{o.x - o.width / 2, o.y - o.height / 2, o.width, o.height};
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, o.rotation, nullptr, SDL_FLIP_NONE);
}

StageRenderer::TextImage StageRenderer::textImage(const std::string& text, const TextStyle& style) {
    TextImage image;
    if (text.empty()) return image;
    const int size = pointSize(style.fontSize);
    // Line breaks in a one-line text are honoured through the wrapping renderer with
    // no width limit.
    const bool wrapped = style.wrap || text.find('\n') != std::string::npos;
    const int wrapWidth = style.wrap ? std::max(0, style.wrapWidth) : 0;
    const int align = wrapped ? ttfAlign(style.align) : 0;
    const std::string key = "text|" + fonts_.faceKey() + "|" + std::to_string(size) +
                            (style.bold ? "|b|" : "|n|") + std::to_string(wrapWidth) + "|" +
                            std::to_string(wrapped ? align : -1) + "|" + text;
    image.texture = cache_.get(
        key,
        [&]() -> SDL_Texture* {
            TTF_Font* font = fonts_.font(size, style.bold);
            if (!font) return nullptr;
            const SDL_Color white{255, 255, 255, 255};
            SDL_Surface* surface = nullptr;
            if (wrapped) {
                TTF_SetFontWrappedAlign(font, align);
                surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white,
                                                         static_cast<Uint32>(wrapWidth));
            } else {
                surface = TTF_RenderUTF8_Blended(font, text.c_str(), white);
            }
            if (!surface) {
                logOnce("text-error", std::string("RENDER: cannot render text: ") + TTF_GetError());
                return nullptr;
            }
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
            SDL_FreeSurface(surface);
            return t;
        },
        image.w, image.h);
    return image;
}

void StageRenderer::drawTextImage(const TextImage& image, const Rect& box, TextAlign align,
                                  bool top, float rotation, Color color, float alpha) {
    if (!image.texture) return;
    const float w = static_cast<float>(image.w), h = static_cast<float>(image.h);
    const float left = alignedLeft(box, align, w);
    const float y = top ? box.y1 : (box.y1 + box.y2 - h) / 2;
    SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(image.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(image.texture, alphaByte(alpha));
    const SDL_FRect dst{left, y, w, h};
    // Turned about the box's centre, the point the display list calls the text's centre.
    const SDL_FPoint pivot{(box.x1 + box.x2) / 2 - left, (box.y1 + box.y2) / 2 - y};
    SDL_RenderCopyExF(renderer_, image.texture, nullptr, &dst, rotation, &pivot, SDL_FLIP_NONE);
}

void StageRenderer::drawText(const DisplayObject& o) {
    const TextStyle style{o.fontSize, o.bold, o.wrap, static_cast<int>(std::lround(o.width)),
                          o.align};
    const TextImage image = textImage(o.text, style);
    if (!image.texture) return;
    if (o.wrap) {
        const Rect box{o.x - o.width / 2, o.y - o.height / 2, o.x + o.width / 2, o.y + o.height / 2};
        drawTextImage(image, box, o.align, true, o.rotation, o.color, o.alpha);
    } else {
        const Rect box = anchoredBox(o, static_cast<float>(image.w), static_cast<float>(image.h));
        drawTextImage(image, box, o.align, false, o.rotation, o.color, o.alpha);
    }
}

void StageRenderer::measureText(const DisplayObject& o, float& w, float& h) {
    if (o.wrap) {
        w = o.width;
        h = o.height;
        return;
    }
    const int size = pointSize(o.fontSize);
    TTF_Font* font = fonts_.font(size, o.bold);
    if (!font) {
        w = 0.55f * o.fontSize * static_cast<float>(o.text.size());
        h = 1.2f * o.fontSize;
        return;
    }
    if (o.text.find('\n') != std::string::npos) {
        // Measured as drawn: the wrapped rendering decides the line layout.
        const TextImage image = textImage(o.text, TextStyle{o.fontSize, o.bold, false, 0, o.align});
        w = static_cast<float>(image.w);
        h = static_cast<float>(image.h);
        return;
    }
    int tw = 0;
    if (!o.text.empty()) TTF_SizeUTF8(font, o.text.c_str(), &tw, nullptr);
    w = static_cast<float>(tw);
    h = static_cast<float>(TTF_FontHeight(font));
}

Stage::TextMeasurer StageRenderer::measurer() {
    return [this](const DisplayObject& o, float& w, float& h) { measureText(o, w, h); };
}

}  // namespace dv::sdl
