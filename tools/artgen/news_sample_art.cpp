// Pictures of the sample news package (800 x 450, one per article): a scene of the
// promoted game with dark bands at the top and bottom where the headline and the
// text are set.
#include <cmath>
#include <numbers>
#include <string>

#include "backdrops.h"
#include "canvas.h"
#include "job.h"
#include "paint.h"

namespace dv::artgen {
namespace {

// The scenes place most of their shapes by fixed coordinates that suit this size; only the
// full-width fills, the bands and the frame follow these constants.
constexpr int kW = 800, kH = 450;
constexpr double kPi = std::numbers::pi;

// Wraps a painter in a job. The name serves both as the output path and as the random seed, so
// renaming a picture also changes its random details. The painter is stored by copy and called
// later on a worker thread, so it must not refer to locals of the caller.
template <typename Paint>
void add(JobList& jobs, const std::string& file, Paint paint) {
    const std::string name = "news/sample/dvnews1/" + file;
    jobs.push_back({name, [name, paint](const std::filesystem::path& target, std::string& error) {
                        // Canvas and generator are created inside the job, so pictures drawn in
                        // parallel share no drawing state.
                        Canvas c(kW, kH);
                        Rng rng(name);
                        paint(c.cr(), rng);
                        return c.save(target, error);
                    }});
}

// Darkened top and bottom, so light text stays readable over any scene.
void textBands(cairo_t* cr) {
    // Each pair runs from the dark edge to the clear inner end. The lower pair goes upwards, from
    // 450 to 300, so the rectangle needs the smaller value as its top and the absolute difference,
    // 150, as its height. The middle, from 150 to 300, keeps its full brightness.
    for (const auto& [y0, y1] : {std::pair{0.0, 150.0}, std::pair{double(kH), 300.0}}) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
        cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.75);
        cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0);
        cairo_rectangle(cr, 0, std::min(y0, y1), kW, std::abs(y1 - y0));
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // Drawn after the bands so that they don't dim the brass.
    brassFrame(cr, 4, 4, kW - 8, kH - 8, 12, 6);
}

// Painted from back to front: dark rock, timber frames, lamp glow, then the water that covers the
// lower parts of the frames.
void mineShaft(cairo_t* cr, Rng& rng) {
    gradientFill(cr, 0, 0, kW, kH, rgb(30, 26, 34), rgb(12, 10, 14));
    // timber frames receding into the dark
    for (int i = 0; i < 5; ++i) {
        // Each frame is smaller, darker and thinner around the same centre, which gives the depth.
        // Scale runs from 1.0 to 0.32, so the width goes from 620 to about 198 and the beam from
        // 22 to about 7.
        const double s = 1.0 - i * 0.17, cx = kW / 2.0, cy = kH * 0.55;
        const double w = 620 * s, h = 380 * s;
        cairo_rectangle(cr, cx - w / 2, cy - h / 2, w, h);
        setColor(cr, palette::kWood.shade(1.0 - i * 0.15));
        cairo_set_line_width(cr, 22 * s);
        cairo_stroke(cr);
    }
    // the lamp and its glow
    cairo_pattern_t* glow = cairo_pattern_create_radial(560, 250, 4, 560, 250, 220);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.85, 0.5, 0.7);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.6, 0.2, 0);
    // The glow can fill the whole canvas because its colour reaches zero alpha at radius 220,
    // leaving no edge.
    cairo_rectangle(cr, 0, 0, kW, kH);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_arc(cr, 560, 250, 16, 0, 2 * kPi);
    setColor(cr, palette::kDust);
    cairo_fill(cr);
    // water rising over the rails
    cairo_rectangle(cr, 0, 360, kW, 90);
    // The water is partly transparent, so the timber stays visible beneath the surface.
    setColor(cr, rgb(40, 70, 96), 0.7);
    cairo_fill(cr);
    dustyLight(cr, kW, kH, rng, 0.4);
}

// The horizon at y 300 is shared by the sky, the water and the top of the hull; moving the boat
// means moving all of them.
void riverboat(cairo_t* cr, Rng& rng) {
    gradientFill(cr, 0, 0, kW, 300, rgb(236, 150, 84), rgb(250, 214, 150));
    gradientFill(cr, 0, 300, kW, 150, rgb(70, 110, 130), rgb(30, 54, 70));
    // the hull, the decks and the two stacks
    cairo_move_to(cr, 150, 300);
    cairo_line_to(cr, 650, 300);
    cairo_line_to(cr, 610, 340);
    cairo_line_to(cr, 190, 340);
    cairo_close_path(cr);
    setColor(cr, palette::kCream);
    cairo_fill(cr);
    for (int deck = 0; deck < 2; ++deck) {
        // The lower deck spans x 210 to 590 and y 250 to 300, the upper one x 250 to 550 and y 205
        // to 255. The overlap of 5 leaves no gap between them, and the stacks reach 5 into the
        // upper deck in the same way.
        cairo_rectangle(cr, 210 + deck * 40, 250 - deck * 45, 380 - deck * 80, 50);
        setColor(cr, deck ? palette::kParchment : palette::kCream);
        cairo_fill(cr);
    }
    for (const double x : {340.0, 420.0}) {
        cairo_rectangle(cr, x, 120, 22, 90);
        setColor(cr, palette::kInk);
        cairo_fill(cr);
    }
    // the paddle wheel
    cairo_arc(cr, 620, 300, 48, 0, 2 * kPi);
    setColor(cr, palette::kLeather);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // Eight spokes at 45 degree steps, drawn with the colour and line width still set from the
    // rim.
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4;
        cairo_move_to(cr, 620, 300);
        cairo_line_to(cr, 620 + 48 * std::cos(a), 300 + 48 * std::sin(a));
        cairo_stroke(cr);
    }
    dustyLight(cr, kW, kH, rng, 0.5);
}

void sheriffsSafe(cairo_t* cr, Rng& rng) {
    woodPlanks(cr, 0, 0, kW, kH, false, 80, palette::kWoodDark, rng);
    roundedRect(cr, 290, 100, 220, 210, 16);
    setColor(cr, palette::kIron);
    cairo_fill_preserve(cr);
    setColor(cr, palette::kSteel);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    brassDisc(cr, 400, 205, 54);
    // The twelve ticks collect in one path, each begun by its own move, and a single stroke after
    // the loop draws them. They lie between radius 38 and 48, inside the disc's 54.
    for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6;
        cairo_move_to(cr, 400 + 38 * std::cos(a), 205 + 38 * std::sin(a));
        cairo_line_to(cr, 400 + 48 * std::cos(a), 205 + 48 * std::sin(a));
    }
    setColor(cr, palette::kInk);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    star(cr, 640, 150, 44, 18);
    setColor(cr, palette::kBrass);
    cairo_fill(cr);
    dustyLight(cr, kW, kH, rng, 0.6);
}

}  // namespace

// Each painter draws its scene first and ends with the text bands, which must lie on top to darken
// it. A new article needs the same order.
void addNewsSampleArt(JobList& jobs) {
    add(jobs, "midnightmine.jpg", [](cairo_t* cr, Rng& rng) {
        mineShaft(cr, rng);
        textBands(cr);
    });
    add(jobs, "dustvale.jpg", [](cairo_t* cr, Rng& rng) {
        barInterior(cr, kW, kH, rng);
        flames(cr, 80, 720, kH, 160, 9, rng);
        textBands(cr);
    });
    add(jobs, "riverboat.jpg", [](cairo_t* cr, Rng& rng) {
        riverboat(cr, rng);
        textBands(cr);
    });
    add(jobs, "sheriffsafe.jpg", [](cairo_t* cr, Rng& rng) {
        sheriffsSafe(cr, rng);
        textBands(cr);
    });
}

}  // namespace dv::artgen
