#include "engine/backend/sdl/stage_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "engine/backend/frame_tracker.h"
#include "engine/log_text.h"
#include "engine/backend/sdl/jpeg_picture.h"
#include "engine/backend/sdl/language_faces.h"
#include "engine/backend/sdl/shapes.h"

namespace dv::sdl {
namespace {

// The smallest rectangle holding every visibly covered pixel of a rendered text
// (white on transparent, ARGB8888); the whole surface when nothing is covered.
Rect inkOf(SDL_Surface* surface) {
    constexpr Uint32 kVisible = 48;  // alpha; fainter edge pixels do not count
    int x1 = surface->w, y1 = surface->h, x2 = 0, y2 = 0;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                          y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            if ((row[x] >> 24) < kVisible) continue;
            x1 = std::min(x1, x);
            x2 = std::max(x2, x + 1);
            y1 = std::min(y1, y);
            y2 = std::max(y2, y + 1);
        }
    }
    SDL_UnlockSurface(surface);
    if (x2 <= x1) return Rect{0, 0, static_cast<float>(surface->w), static_cast<float>(surface->h)};
    return Rect{static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                static_cast<float>(y2)};
}

Uint8 alphaByte(float alpha) {
    return static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
}

constexpr std::size_t kScaledBudget = std::size_t{32} << 20;

int pointSize(float fontSize) { return std::max(1, static_cast<int>(std::lround(fontSize))); }

float alignedLeft(const Rect& box, TextAlign align, float w) {
    switch (align) {
        case TextAlign::Left: return box.x1;
        case TextAlign::Right: return box.x2 - w;
        case TextAlign::Center: break;
    }
    return (box.x1 + box.x2 - w) / 2;
}

// Lines of a right-to-left language start at the right edge of their box.
TextAlign lineAlign(const DisplayObject& o, const FontLibrary::Face& face) {
    if (!face.rightToLeft || o.align == TextAlign::Center) return o.align;
    return o.align == TextAlign::Left ? TextAlign::Right : TextAlign::Left;
}

// The anchor rule of the display list: x is the left edge, centre or right edge.
Rect anchoredBox(const DisplayObject& o, float w, float h) {
    const float left = o.align == TextAlign::Left    ? o.x
                       : o.align == TextAlign::Right ? o.x - w
                                                     : o.x - w / 2;
    return Rect{left, o.y - h / 2, left + w, o.y + h / 2};
}

// The bounds of r turned by degrees (clockwise) about pivot.
Rect turnedBounds(const Rect& r, Point pivot, float degrees) {
    const float a = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    Rect out{pivot.x, pivot.y, pivot.x, pivot.y};
    bool first = true;
    for (const Point p : {Point{r.x1, r.y1}, Point{r.x2, r.y1}, Point{r.x1, r.y2}, Point{r.x2, r.y2}}) {
        const float dx = p.x - pivot.x, dy = p.y - pivot.y;
        const float x = pivot.x + dx * c - dy * s, y = pivot.y + dx * s + dy * c;
        out = first ? Rect{x, y, x, y}
                    : Rect{std::min(out.x1, x), std::min(out.y1, y), std::max(out.x2, x), std::max(out.y2, y)};
        first = false;
    }
    return out;
}

// Marks textures of pictures without any transparency.
const char kOpaque = 0;

// Many pictures carry an alpha channel they never use.
bool everyPixelOpaque(SDL_Surface* argb) {
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            if ((row[x] >> 24) != 0xff) return false;
        }
    }
    return true;
}

// Narrows dst to its part on the virtual screen and src to the part of the texture
// that lands there; false when nothing of it is on screen.
bool clipToScreen(SDL_FRect& dst, SDL_Rect& src) {
    const double left = std::max(0.0, static_cast<double>(dst.x));
    const double top = std::max(0.0, static_cast<double>(dst.y));
    const double right = std::min(static_cast<double>(kScreenWidth), static_cast<double>(dst.x) + dst.w);
    const double bottom = std::min(static_cast<double>(kScreenHeight), static_cast<double>(dst.y) + dst.h);
    if (!(right > left) || !(bottom > top)) return false;  // also for sizes that are no numbers
    const double sx = src.w / static_cast<double>(dst.w), sy = src.h / static_cast<double>(dst.h);
    const int x1 = static_cast<int>(std::floor((left - dst.x) * sx));
    const int y1 = static_cast<int>(std::floor((top - dst.y) * sy));
    const int x2 = std::min(src.w, static_cast<int>(std::ceil((right - dst.x) * sx)));
    const int y2 = std::min(src.h, static_cast<int>(std::ceil((bottom - dst.y) * sy)));
    src = SDL_Rect{x1, y1, std::max(1, x2 - x1), std::max(1, y2 - y1)};
    dst = SDL_FRect{static_cast<float>(left), static_cast<float>(top),
                    static_cast<float>(right - left), static_cast<float>(bottom - top)};
    return true;
}

// The picture's bytes when the file is no larger than a picture within the limits
// can be; nullopt with *why otherwise.
std::optional<std::string> pictureBytes(const std::filesystem::path& path,
                                        const PictureLimits& limits, std::string* why) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        *why = "it cannot be read";
        return std::nullopt;
    }
    // The decoders read from memory through an int-sized window.
    const std::uintmax_t largest = std::min<std::uintmax_t>(limits.maxFileBytes(), INT_MAX);
    if (size > largest) {
        *why = "its file of " + std::to_string(size) + " bytes is larger than any picture allowed";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        *why = "it cannot be read";
        return std::nullopt;
    }
    return bytes;
}

// Size and time of change: a file replaced under the same name is judged anew.
std::string fileVersion(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const auto changed = std::filesystem::last_write_time(path, ec);
    return std::to_string(size) + "@" + std::to_string(changed.time_since_epoch().count());
}

SDL_Surface* decodePng(std::string_view bytes, std::string* why) {
    SDL_RWops* const rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* const decoded = rw ? IMG_LoadPNG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!decoded) *why = IMG_GetError();
    return decoded;
}

}  // namespace

SDL_Surface* StageRenderer::decodePicture(const std::filesystem::path& path, const std::string& name) {
    // The size is judged from the header before any decoder sees the file, and the
    // decoder used is the one of the format that header belongs to, from the very
    // bytes that were judged: a picture from outside cannot make a decoder allocate
    // beyond the limits, whatever its name or however it changes on disk meanwhile.
    // A refused picture is asked for again at every frame: its header alone is read.
    // A picture refused or found undecodable is not read again while its file stays
    // the same: the judgement of a large JPEG walks all of its bytes.
    const std::string version = fileVersion(path);
    if (const auto it = refused_.find(path.string()); it != refused_.end() && it->second == version)
        return nullptr;
    SDL_Surface* const decoded = judgeAndDecode(path, name);
    if (decoded) refused_.erase(path.string());
    else refused_[path.string()] = version;
    return decoded;
}

SDL_Surface* StageRenderer::judgeAndDecode(const std::filesystem::path& path, const std::string& name) {
    std::string why;
    std::optional<std::string> bytes;
    std::optional<PictureHeader> header = checkPicture(path, limits_, &why);
    if (header) bytes = pictureBytes(path, limits_, &why);
    if (bytes) header = checkPictureBytes(*bytes, limits_, &why);
    if (!bytes) header.reset();
    if (!header) {
        logOnce(name, "RENDER: refusing picture " + loggedName(name) + ": " + why);
        return nullptr;
    }
    // Room in the cache first, so that the memory's peak is the budget, not the budget
    // and this picture on top.
    cache_.makeRoom(static_cast<std::size_t>(header->size.width) *
                    static_cast<std::size_t>(header->size.height) * 4);
    SDL_Surface* const decoded = header->format == PictureFormat::Png
                                     ? decodePng(*bytes, &why)
                                     : decodeJpeg(*bytes, limits_, &why);
    if (!decoded) {
        logOnce(name, "RENDER: cannot decode " + loggedName(name) + ": " + why);
        return nullptr;
    }
    if (decoded->w != header->size.width || decoded->h != header->size.height) {
        SDL_FreeSurface(decoded);
        logOnce(name, "RENDER: refusing picture " + loggedName(name) +
                          ": it decodes to another size than it declares");
        return nullptr;
    }
    return decoded;
}

SDL_Texture* StageRenderer::loadPicture(const std::filesystem::path& path, const std::string& name) {
    SDL_Surface* decoded = decodePicture(path, name);
    if (!decoded) return nullptr;
    bool opaque = decoded->format->Amask == 0 && !SDL_HasColorKey(decoded);
    // In the renderer's own pixel format, so drawing never converts per pixel.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!converted) return nullptr;
    if (!opaque) opaque = everyPixelOpaque(converted);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, converted);
    SDL_FreeSurface(converted);
    if (texture && opaque) SDL_SetTextureUserData(texture, const_cast<char*>(&kOpaque));
    return texture;
}

SDL_Texture* StageRenderer::scaledCopy(SDL_Texture* source, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    SDL_Texture* const previous = SDL_GetRenderTarget(renderer_);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    const bool ok = SDL_SetRenderTarget(renderer_, t) == 0 &&
                    SDL_RenderCopy(renderer_, source, nullptr, nullptr) == 0;
    SDL_SetRenderTarget(renderer_, previous);
    if (!ok) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureUserData(t, SDL_GetTextureUserData(source));
    return t;
}

StageRenderer::StageRenderer(SDL_Renderer* renderer, std::filesystem::path resourceDir,
                             std::size_t textureBudgetBytes, const Logger* log)
    : renderer_(renderer),
      resourceDir_(std::move(resourceDir)),
      log_(log),
      fonts_(log),
      cache_(textureBudgetBytes),
      scaled_(std::min(textureBudgetBytes / 8, kScaledBudget)) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
                (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    registerLanguageFaces(fonts_);
    // Not paired with IMG_Quit: that is not reference counted and would pull the
    // decoders from under another renderer still alive.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

void StageRenderer::copy(SDL_Texture* texture, const SDL_FRect& dst, float rotation,
                         const SDL_FPoint* pivot) {
    // The rotating copy goes through a much slower path in the software renderer.
    if (rotation == 0) {
        SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    } else {
        SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, rotation, pivot, SDL_FLIP_NONE);
    }
}

void StageRenderer::logOnce(const std::string& key, const std::string& line) {
    if (log_ && logged_.insert(key).second) log_->line(line);
}

void StageRenderer::render(const Stage& stage, const Alerts& alerts) {
    // A view's opaque picture paints every pixel of a target that is the screen and
    // nothing more: clearing first would be painted over. A larger target has
    // letterbox bars to clear.
    const auto& order = stage.order();
    const DisplayObject* lowest = order.empty() ? nullptr : stage.get(order[firstSeen(stage, coverTest())]);
    int w = 0, h = 0;
    const bool screenSized = SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w == kScreenWidth &&
                             h == kScreenHeight;
    if (!screenSized || !lowest || !coversScreen(*lowest, coverTest())) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    draw(stage, alerts);
}

OpaquePicture StageRenderer::coverTest() {
    // A candidate cover is decoded to learn whether it is opaque; it is drawn anyway.
    return [this](const DisplayObject& o) {
        int w = 0, h = 0;
        SDL_Texture* const t = o.file.empty() ? nullptr : picture(o, w, h);
        return t != nullptr && SDL_GetTextureUserData(t) == &kOpaque;
    };
}

void StageRenderer::draw(const Stage& stage, const Alerts& alerts) {
    // What lies under an opaque picture covering the screen (the ambient layers kept
    // at the back) would only be painted over.
    const auto& order = stage.order();
    for (std::size_t i = firstSeen(stage, coverTest()); i < order.size(); ++i) {
        if (const DisplayObject* o = stage.get(order[i])) drawObject(*o);
    }
    alertLanguage_ = stage.textLanguage();
    if (const Alert* top = alerts.top()) drawAlert(*top);
}

void StageRenderer::drawOver(const Stage& stage) {
    for (const ObjectId id : stage.order()) {
        if (const DisplayObject* o = stage.get(id)) drawObject(*o);
    }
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
            if (o.rotation == 0 && o.cornerRadius > 0) {
                drawPlate(o);
            } else {
                fillShape(renderer_, o.x, o.y, o.width, o.height, o.cornerRadius, o.rotation, o.color,
                          o.alpha);
            }
            break;
    }
}

void StageRenderer::drawPlate(const DisplayObject& o) {
    const int w = static_cast<int>(std::lround(o.width)), h = static_cast<int>(std::lround(o.height));
    const Uint8 alpha = static_cast<Uint8>(std::lround(std::clamp(o.alpha, 0.0f, 1.0f) * 255.0f));
    if (w <= 0 || h <= 0 || alpha == 0) return;
    const float r = std::min({o.cornerRadius, float(w) / 2, float(h) / 2});
    const std::string key = "plate:" + std::to_string(w) + "x" + std::to_string(h) + "r" +
                            std::to_string(std::lround(r * 4)) + "#" + std::to_string(o.color.r) + "," +
                            std::to_string(o.color.g) + "," + std::to_string(o.color.b) + "," +
                            std::to_string(alpha);
    int tw = 0, th = 0;
    SDL_Texture* t = cache_.get(
        key,
        [&]() -> SDL_Texture* {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!s) return nullptr;
            // The colour baked in, the pixels whose centres lie inside the rounded
            // outline covered: the blend then needs no tinting.
            const Uint32 inside = SDL_MapRGBA(s->format, o.color.r, o.color.g, o.color.b, alpha);
            const Uint32 outside = SDL_MapRGBA(s->format, o.color.r, o.color.g, o.color.b, 0);
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
                const float py = float(y) + 0.5f;
                for (int x = 0; x < w; ++x) {
                    const float px = float(x) + 0.5f;
                    const float dx = std::max({r - px, px - (float(w) - r), 0.0f});
                    const float dy = std::max({r - py, py - (float(h) - r), 0.0f});
                    row[x] = dx * dx + dy * dy <= r * r ? inside : outside;
                }
            }
            SDL_Texture* made = SDL_CreateTextureFromSurface(renderer_, s);
            SDL_FreeSurface(s);
            if (made) SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
            return made;
        },
        tw, th);
    if (!t) {
        fillShape(renderer_, o.x, o.y, o.width, o.height, o.cornerRadius, 0, o.color, o.alpha);
        return;
    }
    // Whole pixels, so that the copy is a plain blit with no scaling.
    const SDL_Rect dst{static_cast<int>(std::lround(o.x - float(w) / 2)),
                       static_cast<int>(std::lround(o.y - float(h) / 2)), w, h};
    SDL_RenderCopy(renderer_, t, nullptr, &dst);
}

bool StageRenderer::opaquePicture(const DisplayObject& image) const {
    if (image.kind != ObjectKind::Image || image.file.empty()) return false;
    SDL_Texture* const t = cache_.peek((resourceDir_ / image.file).string());
    return t != nullptr && SDL_GetTextureUserData(t) == &kOpaque;
}

SDL_Texture* StageRenderer::picture(const DisplayObject& o, int& w, int& h) {
    const std::filesystem::path path = resourceDir_ / o.file;
    return cache_.get(
        path.string(),
        [&]() -> SDL_Texture* {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) {
                logOnce(o.file, "RENDER: missing picture " + o.file);
                return nullptr;
            }
            return loadPicture(path, o.file);
        },
        w, h);
}

void StageRenderer::drawImage(const DisplayObject& o) {
    if (o.file.empty() || o.width <= 0 || o.height <= 0) return;
    const std::filesystem::path path = resourceDir_ / o.file;
    int w = 0, h = 0;
    SDL_Texture* texture = picture(o, w, h);
    if (!texture) return;
    // A piece drawn larger than any picture may be is drawn through its part on screen
    // only: the software renderer scales while blending through a surface as large as
    // the whole piece.
    const bool withinLimits = o.width <= static_cast<float>(limits_.maxWidth) &&
                              o.height <= static_cast<float>(limits_.maxHeight) &&
                              static_cast<double>(o.width) * o.height <=
                                  static_cast<double>(limits_.maxPixels);
    SDL_FRect dst{o.x - o.width / 2, o.y - o.height / 2, o.width, o.height};
    SDL_Rect src{0, 0, w, h};
    if (!withinLimits && (o.rotation != 0 || !clipToScreen(dst, src))) return;
    if (software_ && o.rotation == 0 && withinLimits) {
        // Scaling while blending is the software renderer's slowest path; a copy at the
        // drawn size, kept in its own smaller cache, makes the next frames plain blits.
        const int dw = static_cast<int>(std::lround(o.width));
        const int dh = static_cast<int>(std::lround(o.height));
        if (dw > 0 && dh > 0 && (dw != w || dh != h)) {
            int sw = 0, sh = 0;
            SDL_Texture* const source = texture;
            SDL_Texture* scaled = scaled_.get(
                path.string() + "@" + std::to_string(dw) + "x" + std::to_string(dh),
                [&] { return scaledCopy(source, dw, dh); }, sw, sh);
            if (scaled) texture = scaled;
        }
    }
    // Opaque pictures drawn fully opaque are plain copies, far cheaper than blending.
    const bool copyOnly = SDL_GetTextureUserData(texture) == &kOpaque && o.alpha >= 1;
    SDL_SetTextureBlendMode(texture, copyOnly ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, o.color.r, o.color.g, o.color.b);
    SDL_SetTextureAlphaMod(texture, alphaByte(o.alpha));
    if (withinLimits) copy(texture, dst, o.rotation, nullptr);
    else SDL_RenderCopyF(renderer_, texture, &src, &dst);
}

StageRenderer::TextImage StageRenderer::textImage(const std::string& text, const TextStyle& style) {
    TextImage image;
    if (text.empty()) return image;
    const FontLibrary::Face& face = style.face ? *style.face : fonts_.defaultFace();
    const int size = pointSize(style.fontSize);
    const int wrapWidth = style.wrap ? std::max(0, style.wrapWidth) : 0;
    const std::string key = "text|" + face.family + "|" + face.script + "|" + face.locale +
                            (face.rightToLeft ? "|rtl|" : "|ltr|") + std::to_string(size) +
                            (style.bold ? "|b|" : "|n|") + std::to_string(wrapWidth) + "|" +
                            std::to_string(static_cast<int>(style.align)) + "|" + text;
    image.texture = cache_.get(
        key,
        [&]() -> SDL_Texture* {
            SDL_Surface* surface = setter_.render(
                TextRequest{text, &face, size, style.bold, wrapWidth, style.align});
            if (!surface) {
                logOnce("text-error", std::string("RENDER: cannot render text: ") + TTF_GetError());
                return nullptr;
            }
            if (inks_.size() >= 4096) inks_.clear();
            inks_[key] = inkOf(surface);
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
            SDL_FreeSurface(surface);
            return t;
        },
        image.w, image.h);
    if (const auto it = inks_.find(key); it != inks_.end()) {
        image.ink = it->second;
    } else {
        image.ink = Rect{0, 0, static_cast<float>(image.w), static_cast<float>(image.h)};
    }
    return image;
}

int StageRenderer::fittedSize(const std::string& text, const TextStyle& style, int boxWidth,
                              int boxHeight) {
    const FontLibrary::Face& face = style.face ? *style.face : fonts_.defaultFace();
    const int size = pointSize(style.fontSize);
    const std::string key = face.family + "|" + face.script + "|" + face.locale + "|" +
                            std::to_string(size) +
                            (style.bold ? "|b|" : "|n|") + std::to_string(boxWidth) + "x" +
                            std::to_string(boxHeight) + (style.wrap ? "|w|" : "|l|") + text;
    if (const auto it = fitted_.find(key); it != fitted_.end()) return it->second;
    TextRequest request{text, &face, size, style.bold, style.wrap ? boxWidth : 0, style.align};
    const int fitted = style.wrap ? setter_.sizeToFitBox(request, boxHeight)
                                  : setter_.sizeToFitWidth(request, boxWidth);
    // Texts change with the game's state; the sizes of the past ones need not stay.
    if (fitted_.size() >= 4096) fitted_.clear();
    fitted_.emplace(key, fitted);
    return fitted;
}

int StageRenderer::drawnSize(const DisplayObject& o, const FontLibrary::Face& face) {
    const TextStyle style{o.fontSize, o.bold, o.wrap, static_cast<int>(std::lround(o.width)),
                          o.align, &face};
    if (o.wrap && o.width > 0 && o.height > 0) {
        return fittedSize(o.text, style, style.wrapWidth, static_cast<int>(std::lround(o.height)));
    }
    if (!o.wrap && o.maxWidth > 0) {
        return fittedSize(o.text, style, static_cast<int>(std::floor(o.maxWidth)), 0);
    }
    return pointSize(o.fontSize);
}

Rect StageRenderer::PlacedText::drawn() const {
    const float w = static_cast<float>(image.w), h = static_cast<float>(image.h);
    const float left = alignedLeft(box, align, w);
    const float y = top ? box.y1 : (box.y1 + box.y2 - h) / 2;
    return Rect{left, y, left + w, y + h};
}

void StageRenderer::drawTextImage(const PlacedText& placed, float rotation, Color color,
                                  float alpha) {
    SDL_Texture* const texture = placed.image.texture;
    if (!texture) return;
    const Rect d = placed.drawn();
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, alphaByte(alpha));
    const SDL_FRect dst{d.x1, d.y1, d.x2 - d.x1, d.y2 - d.y1};
    // Turned about the box's centre, the point the display list calls the text's centre.
    const SDL_FPoint pivot{(placed.box.x1 + placed.box.x2) / 2 - d.x1,
                           (placed.box.y1 + placed.box.y2) / 2 - d.y1};
    copy(texture, dst, rotation, &pivot);
}

StageRenderer::PlacedText StageRenderer::placeText(const DisplayObject& o) {
    const FontLibrary::Face& face = fonts_.faceFor(o.language);
    const TextAlign align = o.wrap ? lineAlign(o, face) : o.align;
    const TextStyle style{static_cast<float>(drawnSize(o, face)), o.bold, o.wrap,
                          static_cast<int>(std::lround(o.width)), align, &face};
    PlacedText placed{textImage(o.text, style), Rect{}, align, false};
    const TextImage& image = placed.image;
    if (o.wrap) {
        placed.box = Rect{o.x - o.width / 2, o.y - o.height / 2, o.x + o.width / 2, o.y + o.height / 2};
        placed.top = true;
    } else if (o.inkCentred) {
        const float left = o.x - (image.ink.x1 + image.ink.x2) / 2;
        const float top = o.y - (image.ink.y1 + image.ink.y2) / 2;
        placed.box = Rect{left, top, left + static_cast<float>(image.w), top + static_cast<float>(image.h)};
        placed.align = TextAlign::Left;
        placed.top = true;
    } else {
        placed.box = anchoredBox(o, static_cast<float>(image.w), static_cast<float>(image.h));
    }
    return placed;
}

void StageRenderer::drawText(const DisplayObject& o) {
    drawTextImage(placeText(o), o.rotation, o.color, o.alpha);
}

Rect StageRenderer::drawnArea(const DisplayObject& o) {
    Rect r{o.x - o.width / 2, o.y - o.height / 2, o.x + o.width / 2, o.y + o.height / 2};
    Point pivot{o.x, o.y};
    if (o.kind == ObjectKind::Text) {
        const PlacedText placed = placeText(o);
        if (!placed.image.texture) return Rect{};
        r = placed.drawn();
        pivot = Point{(placed.box.x1 + placed.box.x2) / 2, (placed.box.y1 + placed.box.y2) / 2};
    }
    if (o.rotation != 0) r = turnedBounds(r, pivot, o.rotation);
    // Filtering at fractional positions and smoothed edges reach a pixel or so beyond.
    constexpr float kBleed = 2;
    return Rect{r.x1 - kBleed, r.y1 - kBleed, r.x2 + kBleed, r.y2 + kBleed};
}

void StageRenderer::measureText(const DisplayObject& o, float& w, float& h) {
    if (o.wrap) {
        w = o.width;
        h = o.height;
        return;
    }
    const FontLibrary::Face& face = fonts_.faceFor(o.language);
    const int size = drawnSize(o, face);
    // Hit tests and the desktop help measure the same texts every turn; laying a text
    // out (breaking, bidi, shaping) costs far more than the look-up.
    const std::string key = face.family + "|" + face.script + "|" + face.locale +
                            (face.rightToLeft ? "|rtl|" : "|ltr|") + std::to_string(size) +
                            (o.bold ? "|b|" : "|n|") + std::to_string(static_cast<int>(o.align)) +
                            "|" + o.text;
    auto found = measured_.find(key);
    if (found == measured_.end()) {
        if (measured_.size() >= 4096) measured_.clear();
        found = measured_
                    .emplace(key, setter_.measure(TextRequest{o.text, &face, size, o.bold, 0, o.align}))
                    .first;
    }
    const TextSetter::Extent& e = found->second;
    if (!e.ok) {
        w = 0.55f * o.fontSize * static_cast<float>(o.text.size());
        h = 1.2f * o.fontSize;
        return;
    }
    w = static_cast<float>(e.width);
    h = static_cast<float>(e.height);
}

Stage::TextMeasurer StageRenderer::measurer() {
    return [this](const DisplayObject& o, float& w, float& h) { measureText(o, w, h); };
}

}  // namespace dv::sdl
