#pragma once
// JPEG decoding with a budget: libjpeg-turbo directly, so the decoder can be
// stopped at a scan count or a time, and so four-component pictures (CMYK, YCCK)
// come out in their own colours instead of being read as RGBA.
#include <string>
#include <string_view>

#include "engine/picture_limits.h"

struct SDL_Surface;

namespace dv::sdl {

// A new RGB surface of the picture, or null with *why. Decoding stops once it has
// taken more than limits.maxScans scans or limits.maxDecodeMs milliseconds. The
// caller frees the surface.
SDL_Surface* decodeJpeg(std::string_view bytes, const PictureLimits& limits, std::string* why);

}  // namespace dv::sdl
