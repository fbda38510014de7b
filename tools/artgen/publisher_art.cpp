// Pictures of the publisher's screens: the carousel's backdrop, its showcase and
// end-of-game panels, the pointing hand, and the news pop-up's close button.
#include <cmath>
#include <numbers>
#include <string>

#include "backdrops.h"
#include "canvas.h"
#include "job.h"
#include "paint.h"

namespace dv::artgen {
namespace {

constexpr double kPi = std::numbers::pi;

// Queues one picture without drawing it. The job holds its own copies of the name, size and paint
// routine, so it can run after this call has returned and outlives the arguments given here.
template <typename Paint>
void add(JobList& jobs, const std::string& name, int w, int h, Paint paint) {
    jobs.push_back({name, [name, w, h, paint](const std::filesystem::path& target, std::string& error) {
                        Canvas c(w, h);
                        // Seeded afresh by the picture's name on each run, so renaming a picture
                        // also changes its random detail.
                        Rng rng(name);
                        paint(c.cr(), rng, w, h);
                        return c.save(target, error);
                    }});
}

// The layers are composed in a group first and then faded once, so the 0.95 applies to the
// finished panel and not to each layer separately.
void panel(cairo_t* cr, Rng& rng, double w, double h) {
    cairo_push_group(cr);
    roundedRect(cr, 6, 6, w - 12, h - 12, 24);
    cairo_clip(cr);
    woodPlanks(cr, 0, 0, w, h, true, 52, palette::kWoodDark, rng);
    cairo_rectangle(cr, 0, 0, w, h);
    setColor(cr, rgb(10, 5, 2), 0.35);
    cairo_fill(cr);
    // The clip keeps planks and tint inside the rounded outline. It must go before the frame is
    // drawn on that same outline, or brass falling outside the edge would be cut away.
    cairo_reset_clip(cr);
    brassFrame(cr, 6, 6, w - 12, h - 12, 24, 8);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.95);
}

void plate(cairo_t* cr, double x, double y, double w, double h) {
    roundedRect(cr, x, y, w, h, 10);
    setColor(cr, rgb(10, 5, 2), 0.45);
    cairo_fill_preserve(cr);
    setColor(cr, palette::kBrass, 0.7);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// Works in coordinates centred on (50, 54) of the 100 x 110 picture. Cairo's y axis points down,
// so -0.5 radians leans the finger to the left, with its tip near (28, 14).
void pointingHand(cairo_t* cr) {
    const Rgb skin = rgb(236, 196, 160), edge = rgb(120, 80, 50);
    cairo_save(cr);
    cairo_translate(cr, 50, 54);
    cairo_rotate(cr, -0.5);
    roundedRect(cr, -8, -46, 16, 44, 8);  // the pointing finger
    roundedRect(cr, -22, -8, 44, 46, 14);
    setColor(cr, skin);
    cairo_fill_preserve(cr);
    setColor(cr, edge);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, -16 + i * 13, 0);
        cairo_line_to(cr, -16 + i * 13, 12);
        cairo_stroke(cr);
    }
    // Drawn last so that it covers the palm's lower edge: the palm ends at y 38 and the cuff
    // starts at 34.
    roundedRect(cr, -24, 34, 48, 14, 4);  // the cuff
    setColor(cr, palette::kCream);
    cairo_fill_preserve(cr);
    setColor(cr, edge);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace

void addPublisherArt(JobList& jobs) {
    add(jobs, "carousel/carouselback.jpg", 1424, 1040, [](cairo_t* cr, Rng& rng, int w, int h) {
        woodPlanks(cr, 0, 0, w, h, false, 96, palette::kWood.shade(0.75), rng);
        // Warm in the middle, dark towards the rim. The outer radius is about 854 and the corners
        // lie about 882 away, so they simply keep the last stop's colour.
        cairo_pattern_t* g = cairo_pattern_create_radial(w / 2.0, h / 2.0, 80, w / 2.0, h / 2.0, w * 0.6);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.85, 0.55, 0.25);
        cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.7);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        // The context holds its own reference to the pattern, so this releases only ours.
        cairo_pattern_destroy(g);
        dustyLight(cr, w, h, rng, 0.6);
    });
    add(jobs, "carousel/carouselshowcase.png", 958, 524, [](cairo_t* cr, Rng& rng, int w, int h) {
        panel(cr, rng, w, h);
        // Plates under the two store buttons and the strip under the icon, where the
        // carousel puts them (the panel is centred on the 1024 x 640 screen).
        for (const double top : {332.0, 412.0}) plate(cr, 604, top, 300, 60);
        plate(cr, 49, 409, 500, 50);
    });
    add(jobs, "carousel/carouselgameover.png", 958, 484, [](cairo_t* cr, Rng& rng, int w, int h) {
        panel(cr, rng, w, h);
        star(cr, w - 60.0, 60, 30, 12);
        setColor(cr, palette::kBrass);
        cairo_fill(cr);
    });
    add(jobs, "carousel/hand.png", 100, 110, [](cairo_t* cr, Rng&, int, int) { pointingHand(cr); });
    add(jobs, "news/closenewsbtn.png", 80, 80, [](cairo_t* cr, Rng&, int, int) {
        cairo_arc(cr, 41, 42, 34, 0, 2 * kPi);
        setColor(cr, rgb(0, 0, 0), 0.4);
        cairo_fill(cr);
        brassDisc(cr, 40, 40, 34);
        // Radius 27 on a disc of 34 leaves a brass ring 7 wide.
        cairo_arc(cr, 40, 40, 27, 0, 2 * kPi);
        setColor(cr, rgb(170, 30, 24));
        cairo_fill(cr);
        cairo_move_to(cr, 29, 29);
        cairo_line_to(cr, 51, 51);
        cairo_move_to(cr, 51, 29);
        cairo_line_to(cr, 29, 51);
        setColor(cr, palette::kCream);
        cairo_set_line_width(cr, 7);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    });
}

}  // namespace dv::artgen
