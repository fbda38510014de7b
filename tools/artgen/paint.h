#pragma once
// Materials and shared drawing for the frontier-bar look: warm wood, brass, worn
// paper, dusty light, and text.
#include <cairo.h>

#include <string_view>

#include "seed.h"

namespace dv::artgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
    Rgb shade(double f) const { return {r * f, g * f, b * f}; }
    Rgb mix(Rgb o, double t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t}; }
};
constexpr Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

namespace palette {
inline constexpr Rgb kWoodDark = rgb(74, 44, 24);
inline constexpr Rgb kWood = rgb(122, 76, 40);
inline constexpr Rgb kWoodLight = rgb(170, 118, 66);
inline constexpr Rgb kBrass = rgb(198, 156, 72);
inline constexpr Rgb kBrassDark = rgb(120, 88, 32);
inline constexpr Rgb kBrassLight = rgb(246, 216, 140);
inline constexpr Rgb kParchment = rgb(232, 214, 170);
inline constexpr Rgb kInk = rgb(48, 30, 18);
inline constexpr Rgb kIron = rgb(70, 70, 74);
inline constexpr Rgb kSteel = rgb(150, 152, 158);
inline constexpr Rgb kLeather = rgb(110, 46, 30);
inline constexpr Rgb kGreenFelt = rgb(38, 92, 56);
inline constexpr Rgb kCream = rgb(245, 236, 214);
inline constexpr Rgb kDust = rgb(255, 226, 170);
}  // namespace palette

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Planks across (`horizontal`) or up the area, with grain, seams and nail heads.
void woodPlanks(cairo_t* cr, double x, double y, double w, double h, bool horizontal,
                double plank, Rgb base, Rng& rng);
// A filled area with a soft vertical gradient from `top` to `bottom`.
void gradientFill(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom);
// Fills the current path (and keeps it) with a gradient from a at (x0, y0) to b at (x1, y1).
void linearFill(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb a, Rgb b);
// Ceramic tiles with grout lines.
void tiles(cairo_t* cr, double x, double y, double w, double h, double size, Rgb a, Rgb b, Rng& rng);
// Brass rim around a rounded rectangle.
void brassFrame(cairo_t* cr, double x, double y, double w, double h, double radius, double thickness);
// A polished brass disc with a soft highlight.
void brassDisc(cairo_t* cr, double cx, double cy, double radius);

// Warm light falling in from the top left, a darker rim and floating dust.
void dustyLight(cairo_t* cr, double w, double h, Rng& rng, double strength = 1.0);
// Film grain over the whole surface: every channel moved by up to `amount`.
void grain(cairo_surface_t* surface, int amount, Rng& rng);

enum class Align { Left, Centre, Right };
// One line of text with its baseline at `y`; returns the drawn width.
double text(cairo_t* cr, std::string_view line, double x, double y, double size, Rgb color,
            Align align = Align::Left, bool bold = false, bool serif = true);
// Text with a dark drop shadow, readable over any picture.
double shadowedText(cairo_t* cr, std::string_view line, double x, double y, double size, Rgb color,
                    Align align = Align::Centre, bool bold = true);
// Largest size (not above `size`) at which `line` fits in `width`.
double fitText(cairo_t* cr, std::string_view line, double width, double size, bool bold = true,
               bool serif = true);

}  // namespace dv::artgen
