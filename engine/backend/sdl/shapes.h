#pragma once
#include "engine/geometry.h"

struct SDL_Renderer;

namespace dv::sdl {

// A filled rectangle centred at (cx, cy), turned by rotation degrees clockwise about
// its centre, with corners rounded by radius (0 = square). alpha is 0..1.
void fillShape(SDL_Renderer* renderer, float cx, float cy, float w, float h, float radius,
               float rotation, Color color, float alpha);

}  // namespace dv::sdl
