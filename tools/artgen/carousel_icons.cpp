// Icons of the publisher's games for the built-in carousel list: one 500 x 300
// poster per game, each a small scene under a brass-framed name.
#include <cmath>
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
constexpr int kW = 500, kH = 300;

using Scene = void (*)(cairo_t*, Rng&);

// Only queues the picture: the lambda runs later, so it copies path, name and scene instead of
// referring to the arguments. The path is both the job's name and the seed text of an Rng built
// afresh in each run, so renaming a file can also change the random details of its icon.
void addIcon(JobList& jobs, const std::string& file, const std::string& name, Scene scene) {
    const std::string path = "carousel/" + file;
    jobs.push_back({path, [path, name, scene](const std::filesystem::path& target, std::string& error) {
                        Canvas c(kW, kH);
                        Rng rng(path);
                        cairo_t* cr = c.cr();
                        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                        // The scene goes first because everything after it is laid on top: band,
                        // name, frame, and finally the grain, which works on the surface and so
                        // comes after all drawing through the context.
                        scene(cr, rng);
                        // The name on a dark band near the bottom, as on a poster.
                        cairo_rectangle(cr, 0, kH - 78, kW, 60);
                        // The band covers y 222 to 282, so scenes keep their main subjects above
                        // 222.
                        setColor(cr, rgb(12, 6, 2), 0.55);
                        cairo_fill(cr);
                        const double size = fitText(cr, name, kW - 40, 38);
                        shadowedText(cr, name, kW / 2.0, kH - 36, size, palette::kBrassLight);
                        brassFrame(cr, 4, 4, kW - 8, kH - 8, 16, 6);
                        grain(c.surface(), 6, rng);
                        return c.save(target, error);
                    }});
}

void dustvaleScene(cairo_t* cr, Rng& rng) {
    townAtDusk(cr, kW, kH, 0.35, rng);
    // star() leaves its outline as the current path; the colour set next and the fill belong to
    // it.
    star(cr, 400, 70, 34, 14);
    setColor(cr, palette::kBrass);
    cairo_fill(cr);
}

void blackwoodScene(cairo_t* cr, Rng& rng) {
    townAtDusk(cr, kW, kH, 0.9, rng);
    // pines on the ridge
    for (int i = 0; i < 14; ++i) {
        // Trees are 32 wide but only about 18 apart, so neighbours overlap into a continuous
        // ridge. Centres run from about 250 to 484, give or take 5, and feet lie between y 182 and
        // 198. All 14 triangles collect in one path and are filled together after the loop.
        const double x = 250 + i * 18 + rng.range(-5, 5), base = 190 + rng.range(-8, 8);
        const double h = rng.range(50, 90);
        cairo_move_to(cr, x, base - h);
        cairo_line_to(cr, x + 16, base);
        cairo_line_to(cr, x - 16, base);
        cairo_close_path(cr);
    }
    setColor(cr, rgb(16, 24, 18));
    cairo_fill(cr);
    cairo_arc(cr, 90, 60, 22, 0, 2 * kPi);  // the moon
    setColor(cr, palette::kCream, 0.9);
    cairo_fill(cr);
}

void lanternPointScene(cairo_t* cr, Rng& rng) {
    gradientFill(cr, 0, 0, kW, 200, rgb(16, 26, 60), rgb(60, 70, 110));
    // Starts at y 190 while the sky runs down to 200, so the water overlaps it and no gap can show
    // at the horizon.
    gradientFill(cr, 0, 190, kW, 110, rgb(20, 40, 70), rgb(8, 16, 30));
    // the beam, the tower and its lamp
    cairo_move_to(cr, 250, 70);
    cairo_line_to(cr, 500, 20);
    cairo_line_to(cr, 500, 110);
    cairo_close_path(cr);
    setColor(cr, palette::kDust, 0.35);
    cairo_fill(cr);
    // The tower narrows from 48 wide at y 210 to 24 at y 80. It is painted after the beam, and the
    // lamp after both, so the lamp's disc hides the point at (250, 70) where the beam begins.
    cairo_move_to(cr, 226, 210);
    cairo_line_to(cr, 238, 80);
    cairo_line_to(cr, 262, 80);
    cairo_line_to(cr, 274, 210);
    cairo_close_path(cr);
    setColor(cr, palette::kCream);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, 232 + i * 1.5, 110 + i * 32, 36 - i * 3, 12);
        setColor(cr, rgb(170, 40, 30));
        cairo_fill(cr);
    }
    cairo_arc(cr, 250, 70, 14, 0, 2 * kPi);
    setColor(cr, palette::kBrassLight);
    cairo_fill(cr);
    // Each star needs its own fill because its opacity is drawn anew. The y range ends at 150,
    // which keeps them above the waterline at 190.
    for (int i = 0; i < 40; ++i) {
        cairo_arc(cr, rng.range(0, kW), rng.range(0, 150), rng.range(0.6, 1.6), 0, 2 * kPi);
        setColor(cr, palette::kCream, rng.range(0.4, 0.9));
        cairo_fill(cr);
    }
}

void midnightMineScene(cairo_t* cr, Rng& rng) {
    gradientFill(cr, 0, 0, kW, kH, rgb(40, 30, 24), rgb(10, 8, 6));
    // the shaft's mouth in timber
    cairo_arc(cr, 250, 160, 110, kPi, 2 * kPi);
    // With y pointing down, the arc from pi to 2 pi passes over the top, from (140, 160) through
    // (250, 50) to (360, 160). These lines add the straight sides down to the floor at y 230.
    cairo_line_to(cr, 360, 230);
    cairo_line_to(cr, 140, 230);
    cairo_close_path(cr);
    setColor(cr, rgb(4, 3, 2));
    cairo_fill(cr);
    // The timbers follow the dark opening so that they cover its edges: the posts span x 120 to
    // 146 and 354 to 380, over the sides at 140 and 360, and the beam reaches 10 past both posts.
    woodPlanks(cr, 120, 60, 26, 170, false, 26, palette::kWoodDark, rng);
    woodPlanks(cr, 354, 60, 26, 170, false, 26, palette::kWoodDark, rng);
    woodPlanks(cr, 110, 44, 280, 26, true, 26, palette::kWood, rng);
    // rails into the dark
    cairo_move_to(cr, 200, 230);
    // The rails stand 100 apart at y 230 and 20 apart at y 150, which gives the depth.
    cairo_line_to(cr, 240, 150);
    cairo_move_to(cr, 300, 230);
    cairo_line_to(cr, 260, 150);
    setColor(cr, palette::kSteel);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // a lantern's glow
    cairo_pattern_t* glow = cairo_pattern_create_radial(420, 120, 4, 420, 120, 70);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.85, 0.45, 0.9);
    // Zero opacity at radius 70, the same radius as the disc filled below, lets the glow fade out
    // without a visible rim.
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.6, 0.2, 0);
    cairo_arc(cr, 420, 120, 70, 0, 2 * kPi);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
}

void riverboatScene(cairo_t* cr, Rng& rng) {
    gradientFill(cr, 0, 0, kW, 160, rgb(240, 180, 110), rgb(250, 220, 160));
    gradientFill(cr, 0, 150, kW, 150, rgb(70, 100, 110), rgb(30, 50, 60));
    // The ripples share one path and one stroke, so where two cross the 0.4 opacity is not applied
    // twice.
    for (int i = 0; i < 12; ++i) {
        const double y = rng.range(170, 220);
        cairo_move_to(cr, rng.range(0, kW), y);
        cairo_rel_line_to(cr, rng.range(20, 60), 0);
    }
    setColor(cr, palette::kCream, 0.4);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // the steamer: hull, two decks, stacks and the paddle wheel
    cairo_rectangle(cr, 110, 150, 280, 30);
    setColor(cr, palette::kCream);
    cairo_fill(cr);
    cairo_rectangle(cr, 140, 120, 220, 30);
    setColor(cr, rgb(220, 210, 190));
    cairo_fill(cr);
    for (const double x : {210.0, 280.0}) {
        cairo_rectangle(cr, x, 60, 16, 60);
        setColor(cr, palette::kIron);
        cairo_fill(cr);
    }
    // The wheel is centred on the hull's right end, x 390, and half of it hangs over the water.
    // The eight spokes below, 45 degrees apart, reuse its red because the source colour stays set.
    cairo_arc(cr, 390, 160, 30, 0, 2 * kPi);
    setColor(cr, rgb(170, 40, 30));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    for (int i = 0; i < 8; ++i) {
        cairo_move_to(cr, 390, 160);
        cairo_rel_line_to(cr, 30 * std::cos(i * kPi / 4), 30 * std::sin(i * kPi / 4));
    }
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void sheriffSafeScene(cairo_t* cr, Rng& rng) {
    woodPlanks(cr, 0, 0, kW, kH, false, 60, palette::kWood.shade(0.8), rng);
    drawScenery(cr, "safe", Box{150, 30, 200, 190}, SceneState{}, rng);
    star(cr, 420, 70, 36, 15);
    setColor(cr, palette::kBrass);
    cairo_fill(cr);
}

void cactusPatienceScene(cairo_t* cr, Rng& rng) {
    gradientFill(cr, 0, 0, kW, kH, palette::kGreenFelt, palette::kGreenFelt.shade(0.6));
    for (int i = 0; i < 5; ++i) {
        // Save and restore keep the five cards independent; otherwise each shift and turn would
        // add to the last. Tilts run from -0.36 to 0.36 radians, with the middle card upright at x
        // 190.
        cairo_save(cr);
        cairo_translate(cr, 90 + i * 50, 140);
        cairo_rotate(cr, (i - 2) * 0.18);
        roundedRect(cr, -34, -50, 68, 100, 8);
        setColor(cr, palette::kCream);
        cairo_fill_preserve(cr);
        setColor(cr, palette::kInk);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        text(cr, i % 2 ? "\u2665" : "\u2660", -20, -24, 22, i % 2 ? rgb(170, 30, 30) : palette::kInk);
        cairo_restore(cr);
    }
    // a saguaro beside the cards
    const Rgb green = rgb(70, 130, 60);
    // The trunk covers x 390 to 424. Each arm is an upright and a crosspiece that runs into the
    // trunk, 350 to 400 on the left and 414 to 464 on the right, so one fill joins them without
    // seams.
    roundedRect(cr, 390, 40, 34, 180, 17);
    roundedRect(cr, 350, 90, 24, 70, 12);
    roundedRect(cr, 350, 140, 50, 22, 11);
    roundedRect(cr, 440, 70, 24, 70, 12);
    roundedRect(cr, 414, 120, 50, 22, 11);
    setColor(cr, green);
    cairo_fill(cr);
    (void)rng;
}

}  // namespace

// Queues the jobs without drawing anything. The .jpg ending of each file name is what makes
// Canvas::save() choose JPEG.
void addCarouselIcons(JobList& jobs) {
    addIcon(jobs, "icon_dustvale.jpg", "Dustvale", dustvaleScene);
    addIcon(jobs, "icon_blackwood.jpg", "Blackwood Ridge", blackwoodScene);
    addIcon(jobs, "icon_lanternpoint.jpg", "Lantern Point", lanternPointScene);
    addIcon(jobs, "icon_midnightmine.jpg", "Midnight Mine", midnightMineScene);
    addIcon(jobs, "icon_riverboat.jpg", "Riverboat Riddles", riverboatScene);
    addIcon(jobs, "icon_sheriffsafe.jpg", "The Sheriff's Safe", sheriffSafeScene);
    addIcon(jobs, "icon_cactuspatience.jpg", "Cactus Patience", cactusPatienceScene);
}

}  // namespace dv::artgen
