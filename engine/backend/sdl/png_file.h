#pragma once
#include <filesystem>

struct SDL_Surface;

namespace dv::sdl {

// Writes an opaque picture (a screenshot, a contact sheet) as an 8-bit RGB PNG,
// dropping any alpha channel, and favouring speed over size: SDL_image's writer
// compresses so hard that one screen takes a quarter of a second. False on any
// failure, which leaves whatever was at `file` as it was.
bool writeOpaquePng(SDL_Surface* surface, const std::filesystem::path& file);

}  // namespace dv::sdl
