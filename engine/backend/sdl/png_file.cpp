#include "engine/backend/sdl/png_file.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <system_error>
#include <vector>

namespace dv::sdl {
namespace {

// libpng reports errors by longjmp; nothing with a destructor lives across it.
bool encode(std::FILE* out, SDL_Surface* rgb) {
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
        png_init_io(png, out);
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
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    bool ok = out != nullptr;
    if (ok) {
        SDL_LockSurface(rgb);
        ok = encode(out, rgb);
        SDL_UnlockSurface(rgb);
        ok = (std::fclose(out) == 0) && ok;
    }
    SDL_FreeSurface(rgb);
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    return ok;
}

}  // namespace dv::sdl
