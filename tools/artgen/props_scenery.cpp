// Scenery drawn under a hotspot, chosen by the words of its caption. Each kind
// fills the box it is given, so a spot's object covers the spot.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "backdrops.h"
#include "paint.h"
#include "props.h"

namespace dv::artgen {
namespace {

constexpr double kPi = std::numbers::pi;

void frameShadow(cairo_t* cr, Box b, double r) {
    roundedRect(cr, b.x + 4, b.y + 6, b.w, b.h, r);
    setColor(cr, rgb(0, 0, 0), 0.35);
    cairo_fill(cr);
}

void door(cairo_t* cr, Box b, Rng& rng) {
    frameShadow(cr, b, 4);
    woodPlanks(cr, b.x, b.y, b.w, b.h, false, std::max(12.0, b.w / 4), palette::kWood.shade(0.9), rng);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    setColor(cr, palette::kWoodDark.shade(0.6));
    cairo_set_line_width(cr, std::max(3.0, b.w * 0.04));
    cairo_stroke(cr);
    for (int i = 0; i < 2; ++i) {  // panels
        const double py = b.y + b.h * (0.08 + 0.48 * i);
        cairo_rectangle(cr, b.x + b.w * 0.15, py, b.w * 0.7, b.h * 0.38);
        setColor(cr, palette::kWoodDark, 0.6);
        cairo_set_line_width(cr, std::max(2.0, b.w * 0.025));
        cairo_stroke(cr);
    }
    brassDisc(cr, b.x + b.w * 0.82, b.y + b.h * 0.52, std::max(3.0, b.w * 0.06));
}

void safe(cairo_t* cr, Box b) {
    frameShadow(cr, b, 8);
    roundedRect(cr, b.x, b.y, b.w, b.h, 8);
    cairo_pattern_t* g = cairo_pattern_create_linear(b.x, b.y, b.x + b.w, b.y + b.h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.32, 0.34, 0.36);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.12, 0.13, 0.14);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    roundedRect(cr, b.x + b.w * 0.08, b.y + b.h * 0.08, b.w * 0.84, b.h * 0.84, 6);
    setColor(cr, palette::kBrass);
    cairo_set_line_width(cr, std::max(2.0, b.w * 0.02));
    cairo_stroke(cr);
    const double r = std::min(b.w, b.h) * 0.22;
    brassDisc(cr, b.cx(), b.cy(), r);
    for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6;
        cairo_move_to(cr, b.cx() + r * 0.7 * std::cos(a), b.cy() + r * 0.7 * std::sin(a));
        cairo_line_to(cr, b.cx() + r * 0.9 * std::cos(a), b.cy() + r * 0.9 * std::sin(a));
        setColor(cr, palette::kBrassDark.shade(0.6));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

void generic(cairo_t* cr, Box b, Rng& rng) {
    frameShadow(cr, b, 10);
    roundedRect(cr, b.x, b.y, b.w, b.h, 10);
    setColor(cr, palette::kWoodDark.shade(rng.range(0.8, 1.2)), 0.85);
    cairo_fill(cr);
    brassFrame(cr, b.x, b.y, b.w, b.h, 10, std::clamp(std::min(b.w, b.h) * 0.06, 2.0, 8.0));
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

void drawScenery(cairo_t* cr, std::string_view caption, Box box, Rng& rng) {
    const std::string words = lower(caption);
    auto has = [&](const char* w) { return words.find(w) != std::string::npos; };
    cairo_save(cr);
    if (has("safe"))
        safe(cr, box);
    else if (has("door"))
        door(cr, box, rng);
    else
        generic(cr, box, rng);
    cairo_restore(cr);
}

}  // namespace dv::artgen
