#pragma once
// Large painted backdrops shared by the intro, the cut-scenes and the publisher's
// screens: the town at dusk, the bar's interior, flames, smoke and fog.
#include <cairo.h>

#include "paint.h"
#include "seed.h"

namespace dv::artgen {

// Desert sky, mesas and the saloon's false front; `dusk` 0 is noon, 1 nightfall.
void townAtDusk(cairo_t* cr, double w, double h, double dusk, Rng& rng);
// The bar room seen from the door: plank walls, the counter, shelves of bottles.
void barInterior(cairo_t* cr, double w, double h, Rng& rng);
// Flames rising from the bottom edge over [x0, x1], up to `height` tall.
void flames(cairo_t* cr, double x0, double x1, double base, double height, int tongues, Rng& rng);
// Drifting smoke puffs over the upper part of the area, at most `alpha` opaque.
void smoke(cairo_t* cr, double w, double h, double alpha, Rng& rng);
// A nearly opaque cloud of extinguisher powder.
void fog(cairo_t* cr, double w, double h, Rng& rng);
// A five-pointed sheriff's star.
void star(cairo_t* cr, double cx, double cy, double outer, double inner);

}  // namespace dv::artgen
