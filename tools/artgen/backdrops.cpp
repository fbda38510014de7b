/*
 * Paints scenery and effects with cairo. The two scenes, townAtDusk() and barInterior(), fill a w
 * by h area from back to front, so each step covers part of the ones before it and their order
 * matters. flames(), smoke() and fog() lay translucent shapes over what is already there, while
 * star() only adds a path for the caller to paint. The random values come from the caller's
 * generator, so a draw added or moved changes the values of those after it.
 */
#include "backdrops.h"

#include <cmath>
#include <numbers>

namespace dv::artgen {
namespace {
constexpr double kPi = std::numbers::pi;
}

// Ten points 36 degrees apart, starting straight up because cairo's y grows downwards. Even points
// lie on the outer radius and odd ones on the inner, which gives five tips.
void star(cairo_t* cr, double cx, double cy, double outer, double inner) {
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2 + i * kPi / 5;
        const double r = i % 2 == 0 ? outer : inner;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// The one value dusk is the weight of every colour mix, so sky, mesas, street and buildings darken
// together.
void townAtDusk(cairo_t* cr, double w, double h, double dusk, Rng& rng) {
    const Rgb zenith = rgb(70, 110, 170).mix(rgb(40, 24, 60), dusk);
    const Rgb horizon = rgb(240, 200, 140).mix(rgb(236, 110, 50), dusk);
    // The sky reaches down to 0.7 of the height and the street starts at 0.64, so no gap can show
    // between them.
    gradientFill(cr, 0, 0, w, h * 0.7, zenith, horizon);
    // the low sun
    const double sx = w * 0.72, sy = h * 0.55;
    cairo_pattern_t* sun = cairo_pattern_create_radial(sx, sy, 10, sx, sy, h * 0.5);
    cairo_pattern_add_color_stop_rgba(sun, 0, 1, 0.95, 0.7, 0.95);
    cairo_pattern_add_color_stop_rgba(sun, 0.12, 1, 0.75, 0.35, 0.6);
    cairo_pattern_add_color_stop_rgba(sun, 1, 1, 0.5, 0.2, 0);
    // The rectangle covers the whole picture, yet beyond the gradient's radius cairo goes on with
    // the last stop, whose alpha is 0, so nothing changes there.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sun);
    cairo_fill(cr);
    // The context keeps its own reference to the source, so this one can be released at once.
    cairo_pattern_destroy(sun);
    // mesas far off
    const Rgb mesa = rgb(150, 80, 60).mix(rgb(70, 34, 40), dusk);
    cairo_move_to(cr, 0, h * 0.62);
    double x = 0;
    // Each mesa climbs over the first 15% of its run, stays flat up to 85% and drops to a low
    // point where the next begins. A run is at least 0.08 of the width, so the loop ends; the last
    // mesa may reach past the right edge.
    while (x < w) {
        const double top = h * rng.range(0.42, 0.55);
        const double run = rng.range(w * 0.08, w * 0.2);
        cairo_line_to(cr, x + run * 0.15, top);
        cairo_line_to(cr, x + run * 0.85, top);
        cairo_line_to(cr, x + run, h * rng.range(0.56, 0.62));
        x += run;
    }
    // Carries the outline down to the bottom edge; the street painted next hides the lower part.
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    setColor(cr, mesa);
    cairo_fill(cr);
    // the dusty street
    gradientFill(cr, 0, h * 0.64, w, h * 0.36, rgb(190, 140, 90).mix(rgb(110, 60, 40), dusk),
                 rgb(120, 80, 50).mix(rgb(50, 26, 18), dusk));
    // the saloon's false front on the left, lit windows
    const Rgb front = rgb(90, 56, 32).mix(rgb(40, 22, 14), dusk);
    const double fx = w * 0.04, fw = w * 0.42, ftop = h * 0.2, fbase = h * 0.74;
    cairo_rectangle(cr, fx, ftop, fw, fbase - ftop);
    setColor(cr, front);
    cairo_fill(cr);
    woodPlanks(cr, fx, ftop, fw, fbase - ftop, false, w * 0.025, front, rng);
    cairo_rectangle(cr, fx - 10, h * 0.48, fw + 20, h * 0.03);  // porch roof
    setColor(cr, front.shade(0.6));
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        // The windows start at 0.1, 0.4 and 0.7 of the front's width and are 0.18 wide, so the
        // last one ends at 0.88, inside the wall.
        const double wx = fx + fw * (0.1 + 0.3 * i), wy = h * 0.56;
        cairo_rectangle(cr, wx, wy, fw * 0.18, h * 0.12);
        setColor(cr, rgb(255, 200, 110).mix(rgb(255, 170, 70), dusk), 0.9);
        cairo_fill(cr);
        // cairo_fill empties the path, so the rectangle is laid down again for the frame.
        cairo_rectangle(cr, wx, wy, fw * 0.18, h * 0.12);
        setColor(cr, front.shade(0.4));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, fx + fw * 0.06, h * 0.26, fw * 0.88, h * 0.12);  // the sign board
    setColor(cr, palette::kParchment.shade(0.85 - dusk * 0.3));
    cairo_fill(cr);
    text(cr, "SALOON", fx + fw / 2, h * 0.355, h * 0.085, rgb(120, 40, 20).shade(1 - dusk * 0.4),
         Align::Centre, true);
    // hitching post and a cactus for scale
    cairo_rectangle(cr, w * 0.5, h * 0.66, w * 0.12, h * 0.012);
    // The rail runs from 0.5 to 0.62 of the width. The second post starts at 0.612 and is 0.008
    // wide, so it ends flush with the rail.
    cairo_rectangle(cr, w * 0.5, h * 0.66, w * 0.008, h * 0.08);
    cairo_rectangle(cr, w * 0.612, h * 0.66, w * 0.008, h * 0.08);
    setColor(cr, front.shade(0.7));
    cairo_fill(cr);
    const Rgb cactus = rgb(60, 90, 50).mix(rgb(24, 36, 24), dusk);
    roundedRect(cr, w * 0.88, h * 0.45, w * 0.03, h * 0.3, w * 0.015);
    roundedRect(cr, w * 0.85, h * 0.52, w * 0.02, h * 0.1, w * 0.01);
    // This bar ties the left arm to the trunk, which begins at 0.88 of the width.
    roundedRect(cr, w * 0.85, h * 0.6, w * 0.05, h * 0.02, w * 0.01);
    roundedRect(cr, w * 0.915, h * 0.49, w * 0.02, h * 0.09, w * 0.01);
    setColor(cr, cactus);
    cairo_fill(cr);
}

void barInterior(cairo_t* cr, double w, double h, Rng& rng) {
    woodPlanks(cr, 0, 0, w, h * 0.72, false, w * 0.06, palette::kWood, rng);
    woodPlanks(cr, 0, h * 0.72, w, h * 0.28, true, h * 0.05, palette::kWoodDark, rng);
    // shelves with bottles
    for (int s = 0; s < 2; ++s) {
        // The shelves lie at 0.22 and 0.39 of the height, and y is also the line the bottles stand
        // on.
        const double y = h * (0.22 + 0.17 * s);
        cairo_rectangle(cr, w * 0.12, y, w * 0.76, h * 0.02);
        setColor(cr, palette::kWoodDark);
        cairo_fill(cr);
        // The step is drawn anew for each bottle and is at least 0.03 of the width, more than a
        // bottle's 0.018, so bottles never overlap. The last one starts before 0.86 and so ends
        // before the shelf does at 0.88.
        for (double x = w * 0.14; x < w * 0.86; x += w * rng.range(0.03, 0.05)) {
            const double bh = h * rng.range(0.07, 0.11);
            const Rgb glass = rng.uniform() < 0.5 ? rgb(60, 110, 60) : rgb(120, 60, 30);
            roundedRect(cr, x, y - bh, w * 0.018, bh, 3);
            // The neck is a third of the body's width and centred on it. It starts 0.03 of the
            // height above the body but is 0.035 tall, so the two overlap and leave no seam.
            roundedRect(cr, x + w * 0.006, y - bh - h * 0.03, w * 0.006, h * 0.035, 1);
            setColor(cr, glass, 0.9);
            cairo_fill(cr);
        }
    }
    // the counter
    const double ctop = h * 0.56;
    cairo_rectangle(cr, 0, ctop, w, h * 0.04);
    setColor(cr, palette::kWoodLight.shade(0.8));
    cairo_fill(cr);
    // The counter's front spans 0.60 to 0.82 of the height and so hides the line at 0.72 where
    // wall and floor meet. The foot rail lies across its lower part and has to come after it.
    woodPlanks(cr, 0, ctop + h * 0.04, w, h * 0.22, false, w * 0.05, palette::kWoodDark.shade(1.2), rng);
    cairo_rectangle(cr, 0, ctop + h * 0.235, w, h * 0.015);  // brass foot rail
    setColor(cr, palette::kBrass);
    cairo_fill(cr);
    // a hanging lamp
    const double lx = w * 0.5, ly = h * 0.1;
    // The glow is laid before the cord and the lamp, so that it tints the room but not them.
    cairo_pattern_t* glow = cairo_pattern_create_radial(lx, ly, 5, lx, ly, h * 0.5);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.85, 0.5, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.6, 0.2, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_move_to(cr, lx, 0);
    // The cord ends at 0.07 of the height, exactly where the lamp's body begins.
    cairo_line_to(cr, lx, ly - h * 0.03);
    setColor(cr, palette::kIron);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundedRect(cr, lx - w * 0.02, ly - h * 0.03, w * 0.04, h * 0.06, 6);
    setColor(cr, rgb(255, 220, 140));
    cairo_fill(cr);
}

void flames(cairo_t* cr, double x0, double x1, double base, double height, int tongues, Rng& rng) {
    for (int layer = 0; layer < 3; ++layer) {
        // The layers shrink to 1, 0.72 and 0.44 of full size and go from red to pale yellow. The
        // smallest and brightest come last, so they show in front.
        const double scale = 1.0 - layer * 0.28;
        for (int i = 0; i < tongues; ++i) {
            const double cx = rng.range(x0, x1);
            const double fw = rng.range(40, 110) * scale;
            const double fh = height * rng.range(0.45, 1.0) * scale;
            // The lean moves the tip by twice its value, at most half the tongue's width to either
            // side, while the foot stays in place.
            const double lean = rng.range(-0.25, 0.25) * fw;
            cairo_move_to(cr, cx - fw / 2, base);
            cairo_curve_to(cr, cx - fw * 0.6, base - fh * 0.4, cx - fw * 0.1 + lean, base - fh * 0.6,
                           cx + lean * 2, base - fh);
            cairo_curve_to(cr, cx + fw * 0.1 + lean, base - fh * 0.6, cx + fw * 0.6, base - fh * 0.4,
                           cx + fw / 2, base);
            cairo_close_path(cr);
            // The gradient follows this tongue's own height and ends with alpha 0, so every tip
            // fades out however tall it is.
            cairo_pattern_t* g = cairo_pattern_create_linear(0, base, 0, base - fh);
            if (layer == 0) {
                cairo_pattern_add_color_stop_rgba(g, 0, 0.85, 0.15, 0.02, 0.9);
                cairo_pattern_add_color_stop_rgba(g, 0.6, 0.95, 0.35, 0.05, 0.75);
                cairo_pattern_add_color_stop_rgba(g, 1, 0.6, 0.1, 0.0, 0.0);
            } else if (layer == 1) {
                cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.55, 0.1, 0.95);
                cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.4, 0.0, 0.0);
            } else {
                cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.6, 1);
                cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.8, 0.2, 0.0);
            }
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
    }
    // embers
    for (int i = 0; i < tongues * 2; ++i) {
        // The path is empty after each fill, so the arc starts afresh with no line from the ember
        // before. Embers rise up to 1.2 times the height, above the tallest tongue.
        cairo_arc(cr, rng.range(x0, x1), base - rng.range(0, height * 1.2), rng.range(1, 3), 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, rng.range(0.5, 0.9), 0.2, rng.range(0.5, 1));
        cairo_fill(cr);
    }
}

void smoke(cairo_t* cr, double w, double h, double alpha, Rng& rng) {
    for (int i = 0; i < 90; ++i) {
        // Centres may lie a tenth of the width outside either side, so the smoke does not thin out
        // towards the edges.
        const double cx = rng.range(-0.1 * w, 1.1 * w);
        // The power crowds the puffs towards the top: a draw of 0.5 gives about 0.33, which puts
        // the centre at about 0.25 of the height. No centre lies below 0.75.
        const double cy = h * std::pow(rng.uniform(), 1.6) * 0.75;
        const double r = rng.range(60, 170);
        const double shade = rng.range(0.25, 0.5);
        cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
        // A single puff is faint, with at most 0.35 of alpha at its centre; density comes from
        // many of them overlapping.
        cairo_pattern_add_color_stop_rgba(g, 0, shade, shade * 0.95, shade * 0.9, alpha * 0.35);
        cairo_pattern_add_color_stop_rgba(g, 1, shade, shade, shade, 0);
        cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

void fog(cairo_t* cr, double w, double h, Rng& rng) {
    // An even veil first, which lets 18% of the picture through; the puffs then add lighter and
    // darker patches to it.
    cairo_set_source_rgba(cr, 0.93, 0.93, 0.95, 0.82);
    cairo_paint(cr);
    for (int i = 0; i < 140; ++i) {
        const double cx = rng.range(0, w), cy = rng.range(0, h), r = rng.range(50, 160);
        const double v = rng.range(0.85, 1.0);
        cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
        cairo_pattern_add_color_stop_rgba(g, 0, v, v, v, 0.5);
        cairo_pattern_add_color_stop_rgba(g, 1, v, v, v, 0);
        // The circle has the gradient's radius, where alpha has reached 0, so no rim shows.
        cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

}  // namespace dv::artgen
