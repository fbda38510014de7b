// The "core/" pictures: shared controls, the message board, the dialogue strip,
// the countdown's backing, the loader, the intro screens, the cut-scene pictures
// and the fire, smoke and fog layers.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "backdrops.h"
#include "canvas.h"
#include "job.h"
#include "paint.h"
#include "props.h"

namespace dv::artgen {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kW = 1024, kH = 640;

using Painter = std::function<void(cairo_t*, Rng&)>;

// Queues one picture. The lambda copies its values because it runs after this call has returned.
// `name` is at once the job's name, the seed text of a new Rng and, by way of addCoreArt()'s
// endings, the hint to the format. Grain is off by default: the PNG controls and layers leave it
// out, and the JPEG screens ask for 4.
void add(JobList& jobs, std::string name, int w, int h, Painter paint, int grainAmount = 0) {
    jobs.push_back({name, [name, w, h, paint, grainAmount](const std::filesystem::path& target,
                                                           std::string& error) {
                        Canvas c(w, h);
                        Rng rng(name);
                        cairo_set_line_join(c.cr(), CAIRO_LINE_JOIN_ROUND);
                        paint(c.cr(), rng);
                        if (grainAmount > 0) grain(c.surface(), grainAmount, rng);
                        return c.save(target, error);
                    }});
}

// A round wooden button in a brass ring, the base of every control.
void roundButton(cairo_t* cr, double size) {
    // At size 120 the radius is 52.8, and the shadow, shifted by 3 and 4, reaches y 116.8, so it
    // is not cut off by the picture's edge.
    const double c = size / 2, r = size * 0.44;
    cairo_arc(cr, c + 3, c + 4, r, 0, 2 * kPi);
    setColor(cr, rgb(0, 0, 0), 0.4);
    cairo_fill(cr);
    brassDisc(cr, c, c, r);
    // The inner circle sits up and to the left of the centre, so the wood looks lit from that
    // side.
    cairo_pattern_t* g = cairo_pattern_create_radial(c - r * 0.3, c - r * 0.3, r * 0.1, c, c, r * 0.8);
    cairo_pattern_add_color_stop_rgb(g, 0, palette::kWoodLight.r, palette::kWoodLight.g, palette::kWoodLight.b);
    cairo_pattern_add_color_stop_rgb(g, 1, palette::kWoodDark.r, palette::kWoodDark.g, palette::kWoodDark.b);
    cairo_arc(cr, c, c, r * 0.8, 0, 2 * kPi);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void arrowHead(cairo_t* cr, double size, int direction) {
    const double c = size / 2, s = size * 0.2;
    cairo_save(cr);
    cairo_translate(cr, c, c);
    // The arrow is drawn pointing right and mirrored for a negative direction. Its outline is the
    // same above and below the axis, so mirroring x is enough.
    if (direction < 0) cairo_scale(cr, -1, 1);
    cairo_move_to(cr, -s * 1.1, -s * 0.45);
    cairo_line_to(cr, s * 0.1, -s * 0.45);
    cairo_line_to(cr, s * 0.1, -s * 1.1);
    cairo_line_to(cr, s * 1.3, 0);
    cairo_line_to(cr, s * 0.1, s * 1.1);
    cairo_line_to(cr, s * 0.1, s * 0.45);
    cairo_line_to(cr, -s * 1.1, s * 0.45);
    cairo_close_path(cr);
    setColor(cr, palette::kCream);
    cairo_fill_preserve(cr);
    setColor(cr, palette::kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A curved arrow that turns back on itself: "step back".
void returnArrow(cairo_t* cr, double size, bool down) {
    const double c = size / 2, r = size * 0.17;
    cairo_save(cr);
    cairo_translate(cr, c, c);
    // The shape is drawn with its head pointing down; a quarter turn clockwise makes that head
    // point left.
    if (!down) cairo_rotate(cr, kPi / 2);
    // The negative arc from 0 to pi runs over the top, so the bow opens downward and ends on the
    // left at x = -r, where the arrowhead is attached.
    cairo_arc_negative(cr, 0, -r * 0.2, r, 0, kPi);
    cairo_set_line_width(cr, size * 0.075);
    setColor(cr, palette::kCream);
    cairo_stroke(cr);
    cairo_move_to(cr, -r - size * 0.11, -r * 0.2);
    cairo_line_to(cr, -r + size * 0.11, -r * 0.2);
    cairo_line_to(cr, -r, r * 1.25);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

void speaker(cairo_t* cr, bool on) {
    cairo_save(cr);
    cairo_translate(cr, 117.0 / 2, 106.0 / 2);
    cairo_arc(cr, 2, 3, 44, 0, 2 * kPi);
    setColor(cr, rgb(0, 0, 0), 0.4);
    cairo_fill(cr);
    brassDisc(cr, 0, 0, 44);
    cairo_arc(cr, 0, 0, 36, 0, 2 * kPi);
    setColor(cr, palette::kWoodDark);
    cairo_fill(cr);
    // a gramophone-like horn
    cairo_move_to(cr, -24, -8);
    cairo_line_to(cr, -14, -8);
    cairo_line_to(cr, 2, -22);
    cairo_line_to(cr, 2, 22);
    cairo_line_to(cr, -14, 8);
    cairo_line_to(cr, -24, 8);
    cairo_close_path(cr);
    setColor(cr, palette::kCream);
    cairo_fill(cr);
    // The source is still the horn's cream here, so the two sound waves, of radius 10 and 18, take
    // that colour. The muted state sets red for its cross.
    if (on) {
        for (int i = 1; i <= 2; ++i) {
            cairo_arc(cr, 4, 0, 8.0 * i + 2, -0.8, 0.8);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
    } else {
        cairo_move_to(cr, 8, -12);
        cairo_line_to(cr, 28, 12);
        cairo_move_to(cr, 28, -12);
        cairo_line_to(cr, 8, 12);
        setColor(cr, rgb(200, 40, 30));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// A plank sign with brass nails over the rows `top` to `bottom` of the picture.
void plankSign(cairo_t* cr, double w, double top, double bottom, double inset, double alpha, Rng& rng) {
    const double h = bottom - top;
    // Planks, frame and nails are drawn opaque into a group and faded once at the end. Applying
    // `alpha` to each part would let the planks show through the brass.
    cairo_push_group(cr);
    roundedRect(cr, inset, top, w - 2 * inset, h, 10);
    // Gives the planks their rounded corners. The clip has to be lifted before the frame is drawn,
    // or the outer half of any line along this edge would be cut away.
    cairo_clip(cr);
    // The plank size is half the sign's height but never below 14: the 88 high button sign gets
    // 44.
    woodPlanks(cr, 0, top, w, h, true, std::max(14.0, h / 2), palette::kWoodDark, rng);
    cairo_reset_clip(cr);
    brassFrame(cr, inset, top, w - 2 * inset, h, 10, 4);
    for (const double x : {inset + 12, w - inset - 12}) {
        for (const double y : {top + 12, bottom - 12}) brassDisc(cr, x, y, 3.5);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

void wagonWheel(cairo_t* cr) {
    const double c = 94, r = 84;
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    // The inner circle runs the opposite way, so the fill rule leaves it empty and only the rim
    // between radius 70 and 84 is painted.
    cairo_arc_negative(cr, c, c, r - 14, 2 * kPi, 0);
    setColor(cr, palette::kWood);
    cairo_fill(cr);
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    setColor(cr, palette::kIron);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6;
        cairo_move_to(cr, c + 14 * std::cos(a), c + 14 * std::sin(a));
        // Spokes end at radius 72, two units inside the rim's inner edge, so no gap shows. Their
        // inner ends at 14 vanish under the hub of radius 18 drawn after the loop.
        cairo_line_to(cr, c + (r - 12) * std::cos(a), c + (r - 12) * std::sin(a));
        setColor(cr, palette::kWoodLight);
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
    }
    brassDisc(cr, c, c, 18);
    // one spoke painted, so the turning shows
    cairo_move_to(cr, c, c - 18);
    // Lies exactly over the spoke that points straight up, the loop's i = 9, and uses the same
    // width to hide it.
    cairo_line_to(cr, c, c - r + 12);
    setColor(cr, rgb(190, 50, 30));
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
}

void dartHeadOn(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 25, 25);
    for (int i = 0; i < 4; ++i) {
        cairo_save(cr);
        // Four vanes at 45, 135, 225 and 315 degrees. The far corners, at (21, 7) before turning,
        // lie about 22 from the centre, which fits the 25 available in the 50 wide picture at any
        // angle.
        cairo_rotate(cr, kPi / 4 + i * kPi / 2);
        cairo_move_to(cr, 0, -3);
        cairo_line_to(cr, 21, -7);
        cairo_line_to(cr, 21, 7);
        cairo_line_to(cr, 0, 3);
        cairo_close_path(cr);
        setColor(cr, rgb(200, 40, 36));
        cairo_fill_preserve(cr);
        setColor(cr, rgb(90, 10, 10));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // Drawn last to cover the roots of the vanes.
    brassDisc(cr, 0, 0, 6);
    cairo_restore(cr);
}

void titleBackdrop(cairo_t* cr, Rng& rng, double dusk) {
    townAtDusk(cr, kW, kH, dusk, rng);
    dustyLight(cr, kW, kH, rng, 0.8);
}

void logo(cairo_t* cr, double cx, double cy, double size) {
    star(cr, cx, cy - size * 1.15, size * 0.55, size * 0.23);
    // The gradient spans exactly the star's height: its centre is 1.15 sizes above cy and its
    // radius 0.55, which gives 1.7 down to 0.6. For the splash, with cy 360 and size 96, that is y
    // 196.8 to 302.4. Change these factors together with those of the star.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - size * 1.7, 0, cy - size * 0.6);
    cairo_pattern_add_color_stop_rgb(g, 0, palette::kBrassLight.r, palette::kBrassLight.g, palette::kBrassLight.b);
    cairo_pattern_add_color_stop_rgb(g, 1, palette::kBrassDark.r, palette::kBrassDark.g, palette::kBrassDark.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    shadowedText(cr, "DUSTVALE", cx, cy, size, palette::kBrassLight);
}

}  // namespace

// Each entry only queues a job. Sizes passed to a painter repeat the picture's own, so both have
// to change together; speaker(), wagonWheel() and dartHeadOn() have their centres built in and fit
// only the sizes given here.
void addCoreArt(JobList& jobs) {
    add(jobs, "core/left.png", 120, 120, [](cairo_t* cr, Rng&) {
        roundButton(cr, 120);
        arrowHead(cr, 120, -1);
    });
    add(jobs, "core/right.png", 120, 120, [](cairo_t* cr, Rng&) {
        roundButton(cr, 120);
        arrowHead(cr, 120, 1);
    });
    add(jobs, "core/back.png", 120, 120, [](cairo_t* cr, Rng&) {
        roundButton(cr, 120);
        returnArrow(cr, 120, true);
    });
    add(jobs, "core/back2.png", 120, 120, [](cairo_t* cr, Rng&) {
        roundButton(cr, 120);
        returnArrow(cr, 120, false);
    });
    add(jobs, "core/audio_true.png", 117, 106, [](cairo_t* cr, Rng&) { speaker(cr, true); });
    add(jobs, "core/audio_false.png", 117, 106, [](cairo_t* cr, Rng&) { speaker(cr, false); });
    add(jobs, "core/messageBoardBack.png", 856, 95,
        [](cairo_t* cr, Rng& rng) { plankSign(cr, 856, 4, 91, 4, 0.88, rng); });
    add(jobs, "core/button.png", 400, 120,
        // the label is written from 32 points below the button's top edge, so the
        // plank sits a little high to keep the text in its middle
        [](cairo_t* cr, Rng& rng) { plankSign(cr, 400, 8, 96, 8, 1.0, rng); });
    add(jobs, "core/clock_bg.png", 584, 68,
        [](cairo_t* cr, Rng& rng) { plankSign(cr, 584, 3, 65, 3, 0.9, rng); });
    add(jobs, "core/dialog.png", 1024, 119, [](cairo_t* cr, Rng& rng) {
        // Grouped for the same reason as in plankSign(): planks and brass edge fade together to
        // 0.9.
        cairo_push_group(cr);
        woodPlanks(cr, 0, 0, 1024, 119, true, 40, palette::kWoodDark.shade(0.7), rng);
        gradientFill(cr, 0, 0, 1024, 6, palette::kBrassLight, palette::kBrassDark);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.9);
    });
    add(jobs, "core/loading.png", 188, 188, [](cairo_t* cr, Rng&) { wagonWheel(cr); });
    add(jobs, "core/dart3.png", 50, 50, [](cairo_t* cr, Rng&) { dartHeadOn(cr); });

    add(jobs, "core/fire1.png", kW, kH, [](cairo_t* cr, Rng& rng) {
        // The base at 660 lies below the picture's bottom edge at 640, which hides the roots of
        // the flames, and the ranges run 40 past both sides so that the fire does not thin out
        // there. The left part is nearly twice as tall as the right.
        flames(cr, -40, 560, 660, 420, 26, rng);
        flames(cr, 560, 1064, 660, 220, 12, rng);
    });
    add(jobs, "core/fire2.png", kW, kH, [](cairo_t* cr, Rng& rng) {
        // A lower fire than fire1, with a gap between x 520 and 600 where fire1's two ranges meet.
        flames(cr, 0, 520, 650, 360, 18, rng);
        flames(cr, 600, 1024, 650, 160, 8, rng);
    });
    add(jobs, "core/smoke1.png", kW, kH, [](cairo_t* cr, Rng& rng) { smoke(cr, kW, kH, 0.9, rng); });
    add(jobs, "core/smoke2.png", kW, kH, [](cairo_t* cr, Rng& rng) { smoke(cr, kW, kH, 0.7, rng); });
    add(jobs, "core/scene3fog.png", kW, kH, [](cairo_t* cr, Rng& rng) { fog(cr, kW, kH, rng); });

    add(jobs, "core/splash.jpg", kW, kH, [](cairo_t* cr, Rng& rng) {
        titleBackdrop(cr, rng, 0.35);
        // The dark veil comes before the logo, so it dims the town but not the lettering.
        cairo_rectangle(cr, 0, 0, kW, kH);
        setColor(cr, rgb(20, 10, 4), 0.45);
        cairo_fill(cr);
        logo(cr, 512, 360, 96);
    }, 4);
    add(jobs, "core/splash3.jpg", kW, kH, [](cairo_t* cr, Rng& rng) {
        titleBackdrop(cr, rng, 0.6);
        cairo_rectangle(cr, 0, 0, kW, kH);
        setColor(cr, rgb(20, 10, 4), 0.55);
        cairo_fill(cr);
    }, 4);
    add(jobs, "core/splash2.jpg", kW, kH, [](cairo_t* cr, Rng& rng) {
        titleBackdrop(cr, rng, 0.8);
        // darker sky on the right, where the title is written
        cairo_pattern_t* g = cairo_pattern_create_linear(400, 0, 1024, 0);
        // Left of x 400 the first stop continues, so the town there stays untouched. From 400 the
        // veil deepens steadily: x 712 is halfway and gets 0.3.
        cairo_pattern_add_color_stop_rgba(g, 0, 0.05, 0.02, 0.0, 0.0);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.05, 0.02, 0.0, 0.6);
        cairo_rectangle(cr, 0, 0, kW, kH);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        star(cr, 860, 110, 46, 19);
        setColor(cr, palette::kBrass);
        cairo_fill(cr);
    }, 4);
    add(jobs, "core/prologueback.jpg", kW, kH, [](cairo_t* cr, Rng& rng) {
        woodPlanks(cr, 0, 0, kW, kH, false, 90, palette::kWoodDark.shade(0.6), rng);
        cairo_pattern_t* g = cairo_pattern_create_radial(512, 300, 60, 512, 300, 600);
        // The darkening is 0.35 within 60 of (512, 300) and grows to 0.85 at 600. The bottom
        // corners lie slightly farther out, about 615, and keep the last value.
        cairo_pattern_add_color_stop_rgba(g, 0, 0.05, 0.02, 0.01, 0.35);
        cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.85);
        cairo_rectangle(cr, 0, 0, kW, kH);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        dustyLight(cr, kW, kH, rng, 0.5);
    }, 4);
    add(jobs, "core/scene3bg.jpg", kW, kH, [](cairo_t* cr, Rng& rng) {
        barInterior(cr, kW, kH, rng);
        flames(cr, 0, 1024, 640, 380, 30, rng);
        smoke(cr, kW, kH, 0.8, rng);
        // The extinguisher has its own Rng, so whatever drawItem() draws from it leaves `rng`
        // alone and the dusty light that follows does not change. It is painted after flames and
        // smoke so that neither covers it.
        Rng item("scene3-extinguisher");
        drawItem(cr, "fireextinguisher", {380, 180, 360, 360}, item);
        dustyLight(cr, kW, kH, rng, 0.4);
    }, 4);
    add(jobs, "core/playv2.jpg", kW, kH, [](cairo_t* cr, Rng& rng) {
        townAtDusk(cr, kW, kH, 0.15, rng);
        // the trail out of town
        cairo_move_to(cr, 470, 640);
        // One curve climbs the trail's left edge from (470, 640) to (700, 420), a short line
        // crosses its far end, and the second curve returns along the right edge. The width
        // shrinks from 230 at the bottom to 20 in the distance.
        cairo_curve_to(cr, 520, 540, 640, 470, 700, 420);
        cairo_line_to(cr, 720, 420);
        cairo_curve_to(cr, 690, 480, 660, 560, 700, 640);
        cairo_close_path(cr);
        setColor(cr, rgb(214, 170, 110));
        cairo_fill(cr);
        dustyLight(cr, kW, kH, rng, 0.7);
    }, 4);
    add(jobs, "core/screencapture.jpg", 676, 376, [](cairo_t* cr, Rng& rng) {
        // This picture is smaller than the full screens, so its own 676 by 376 goes to the
        // painters instead of kW and kH.
        barInterior(cr, 676, 376, rng);
        logo(cr, 338, 240, 62);
        dustyLight(cr, 676, 376, rng, 0.7);
    }, 4);
}

}  // namespace dv::artgen
