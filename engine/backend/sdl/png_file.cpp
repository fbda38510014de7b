#include "engine/backend/sdl/png_file.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "engine/files.h"

namespace dv::sdl {
namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void noFlush(png_structp) {}

// libpng reports errors by longjmp; nothing with a destructor is made across it (the
// buffer and the row list exist before the jump point).
bool encode(std::string& out, SDL_Surface* rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(rgb->h));
    for (int y = 0; y < rgb->h; ++y) {
        rows[static_cast<std::size_t>(y)] = static_cast<png_bytep>(rgb->pixels) + y * rgb->pitch;
    }
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, appendBytes, noFlush);
        // Measured on the game's screens: the fastest setting, and smaller than level 1.
        png_set_compression_level(png, 2);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_IHDR(png, info, static_cast<png_uint_32>(rgb->w), static_cast<png_uint_32>(rgb->h),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                     PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return ok;
}

}  // namespace

bool writeOpaquePng(SDL_Surface* surface, const std::filesystem::path& file) {
    if (!surface) return false;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) return false;
    std::string bytes;
    SDL_LockSurface(rgb);
    const bool encoded = encode(bytes, rgb);
    SDL_UnlockSurface(rgb);
    SDL_FreeSurface(rgb);
    // Through a temporary file of its own: a failed write never touches what is
    // already at `file`, be it an older picture or a device.
    return encoded && Files::writeAtomic(file, bytes, /*durable=*/false);
}

}  // namespace dv::sdl
