/*
 * Builds one large picture out of many: it works out a grid from the number of entries, fills a
 * surface with the background, then puts a shrunken picture and a caption into each cell before
 * saving the result as a PNG. Pictures are loaded and freed one at a time, so memory holds the
 * sheet and a single source picture rather than the whole set. A picture that fails to load does
 * not stop the run; failing to create or write the sheet does make it return false.
 */
#include "engine/backend/sdl/contact_sheet.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "engine/geometry.h"
#include "engine/backend/sdl/font_library.h"
#include "engine/backend/sdl/png_file.h"
#include "engine/backend/sdl/text_setter.h"

namespace dv::sdl {
namespace {

constexpr int kShrink = 4;  // thumbnails are 256 x 160
constexpr int kThumbW = kScreenWidth / kShrink, kThumbH = kScreenHeight / kShrink;
constexpr int kGap = 8;
constexpr int kCaptionH = 22;
constexpr int kCaptionSize = 14;
constexpr int kTitleH = 48;
constexpr Uint32 kBackground = 0xFF202020u;

// pitch is in bytes and may include padding, so the row offset is added before the cast to 32-bit
// pixels. The surface must have a 32-bit format.
Uint32 pixel(const SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

// Each thumbnail pixel is the average of a 4 x 4 block, which keeps thin lines
// and text readable where plain scaling would drop them.
void drawThumbnail(SDL_Surface* picture, SDL_Surface* sheet, int left, int top) {
    // Pictures may load in other pixel formats; the channel shifts below rely on ARGB8888.
    SDL_Surface* src = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!src) return;
    SDL_Surface* thumb = SDL_CreateRGBSurfaceWithFormat(0, kThumbW, kThumbH, 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (thumb) {
        // A picture larger than the screen is cropped to its top left part, not scaled down
        // further.
        const int w = std::min(src->w, kScreenWidth), h = std::min(src->h, kScreenHeight);
        for (int ty = 0; ty < kThumbH; ++ty) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(thumb->pixels) + ty * thumb->pitch);
            for (int tx = 0; tx < kThumbW; ++tx) {
                unsigned r = 0, g = 0, b = 0, n = 0;
                for (int dy = 0; dy < kShrink; ++dy) {
                    for (int dx = 0; dx < kShrink; ++dx) {
                        const int x = tx * kShrink + dx, y = ty * kShrink + dy;
                        if (x >= w || y >= h) continue;
                        const Uint32 p = pixel(src, x, y);
                        r += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF, ++n;
                    }
                }
                // Dividing by n, the pixels really inside the picture, keeps edges from darkening.
                // In a picture 1022 wide the last block has two of its four columns, so n is 8. A
                // block wholly outside has n at 0 and takes the background.
                row[tx] = n ? 0xFF000000u | ((r / n) << 16) | ((g / n) << 8) | (b / n) : kBackground;
            }
        }
        SDL_Rect dst{left, top, kThumbW, kThumbH};
        SDL_BlitSurface(thumb, nullptr, sheet, &dst);
        SDL_FreeSurface(thumb);
    }
    SDL_FreeSurface(src);
}

void drawText(TextSetter& setter, const std::string& text, int size, SDL_Surface* sheet, int left,
              int top, int maxWidth) {
    TextRequest request{text, nullptr, size, false, 0, TextAlign::Left};
    request.size = setter.sizeToFitWidth(request, maxWidth);
    SDL_Surface* s = setter.render(request);
    if (!s) return;
    // Blending mixes the text's soft edges with the sheet instead of copying its transparent
    // pixels over it.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_Rect dst{left, top, s->w, s->h};
    SDL_BlitSurface(s, nullptr, sheet, &dst);
    SDL_FreeSurface(s);
}

}  // namespace

bool writeContactSheet(const std::vector<SheetEntry>& entries, const std::string& title,
                       const std::filesystem::path& out, int columns, const Logger* log) {
    // Columns is a divisor below, so zero or a negative count becomes 1.
    columns = std::max(1, columns);
    // Rounds up: 17 entries in 8 columns give (17 + 7) / 8 = 3 rows. An empty list still gets one
    // row.
    const int rows = std::max<int>(1, (static_cast<int>(entries.size()) + columns - 1) / columns);
    const int cellW = kThumbW + kGap, cellH = kThumbH + kCaptionH + kGap;
    // Eight columns and three rows give 8 + 8 * 264 = 2120 by 48 + 3 * 190 + 8 = 626 pixels.
    const int width = kGap + columns * cellW, height = kTitleH + rows * cellH + kGap;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!sheet) return false;
    SDL_FillRect(sheet, nullptr, kBackground);
    // Declared before the setter built on it, so it is destroyed after the setter.
    FontLibrary fonts(log);
    TextSetter setter(fonts);
    drawText(setter, title, 26, sheet, kGap, 10, width - 2 * kGap);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int left = kGap + static_cast<int>(i % columns) * cellW;
        const int top = kTitleH + static_cast<int>(i / columns) * cellH;
        if (SDL_Surface* picture = IMG_Load(entries[i].picture.string().c_str())) {
            drawThumbnail(picture, sheet, left, top);
            SDL_FreeSurface(picture);
        } else if (log) {
            log->line("GALLERY: cannot read " + entries[i].picture.string());
        }
        // Drawn even when the picture failed to load, so the dark cell can still be identified.
        drawText(setter, entries[i].caption, kCaptionSize, sheet, left, top + kThumbH + 2, kThumbW);
    }
    const bool ok = writeOpaquePng(sheet, out);
    if (!ok && log) log->line("GALLERY: cannot write " + out.string());
    SDL_FreeSurface(sheet);
    return ok;
}

}  // namespace dv::sdl
