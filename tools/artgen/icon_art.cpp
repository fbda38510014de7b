// The program's icon: a brass keyhole on a dark saloon-wood tile, drawn at every size
// the desktop's icon theme asks for (icons/hicolor/NxN/apps/dustvale.png) and once for
// the window itself (icons/dustvale.png).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "canvas.h"
#include "job.h"

namespace dv::artgen {
namespace {

constexpr double kPi = std::numbers::pi;

void roundedSquare(cairo_t* cr, double x, double y, double size, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + size - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x + size - radius, y + size - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x + radius, y + size - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void paintIcon(cairo_t* cr, double s) {
    const double margin = s * 0.06, tile = s - 2 * margin;
    // The wooden tile, lit from the top.
    roundedSquare(cr, margin, margin, tile, s * 0.16);
    cairo_pattern_t* wood = cairo_pattern_create_linear(0, margin, 0, s - margin);
    cairo_pattern_add_color_stop_rgb(wood, 0, 0.48, 0.29, 0.16);
    cairo_pattern_add_color_stop_rgb(wood, 1, 0.25, 0.14, 0.07);
    cairo_set_source(cr, wood);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(wood);
    // A brass rim.
    cairo_set_line_width(cr, std::max(1.0, s * 0.035));
    cairo_set_source_rgb(cr, 0.85, 0.66, 0.30);
    cairo_stroke(cr);
    // Plank seams, left out where they would only blur.
    if (s >= 48) {
        cairo_set_line_width(cr, std::max(1.0, s * 0.012));
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        for (const double f : {0.36, 0.64}) {
            cairo_move_to(cr, margin + tile * f, margin + s * 0.05);
            cairo_line_to(cr, margin + tile * f, s - margin - s * 0.05);
        }
        cairo_stroke(cr);
    }
    // The keyhole: a round head over a flared foot, in brass with a dark opening.
    const double cx = s / 2, headY = s * 0.42, headR = s * 0.15;
    const auto keyhole = [&](double grow) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, headY, headR + grow, 0, 2 * kPi);
        cairo_close_path(cr);
        cairo_move_to(cr, cx - s * 0.05 - grow, headY + headR * 0.6);
        cairo_line_to(cr, cx + s * 0.05 + grow, headY + headR * 0.6);
        cairo_line_to(cr, cx + s * 0.10 + grow, s * 0.78 + grow);
        cairo_line_to(cr, cx - s * 0.10 - grow, s * 0.78 + grow);
        cairo_close_path(cr);
    };
    keyhole(s * 0.05);
    cairo_set_source_rgb(cr, 0.88, 0.70, 0.33);
    cairo_fill(cr);
    keyhole(0);
    cairo_set_source_rgb(cr, 0.08, 0.05, 0.03);
    cairo_fill(cr);
}

void addIcon(JobList& jobs, std::string name, int size) {
    jobs.push_back({std::move(name), [size](const std::filesystem::path& target, std::string& error) {
                        Canvas c(size, size);
                        paintIcon(c.cr(), size);
                        return c.save(target, error);
                    }});
}

}  // namespace

void addIconArt(JobList& jobs) {
    for (const int size : kIconSizes) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        addIcon(jobs, "icons/hicolor/" + dir + "/apps/dustvale.png", size);
    }
    addIcon(jobs, "icons/dustvale.png", 128);
}

}  // namespace dv::artgen
