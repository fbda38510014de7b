// The hint screen's background and one picture per hint: the object the hint is
// about on a parchment strip, with the step of its chain and, for the last step,
// the solution's star.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "backdrops.h"
#include "canvas.h"
#include "job.h"
#include "paint.h"
#include "props.h"

namespace dv::artgen {
namespace {

constexpr int kW = 1024, kH = 640;

// A chain of hints: its key stem, its length and what its pictures show.
struct Chain {
    const char* stem;
    int steps;
    const char* item;     // an inventory item, or nullptr
    const char* scenery;  // else a piece of scenery
    bool fire = false;    // flames behind it
};

// The hint chains of the game, in the order the hint screen walks them.
const std::vector<Chain>& chains() {
    static const std::vector<Chain> table = {
        {"look", 2, nullptr, "window"},
        {"lightroom", 4, "cigarlit", nullptr},
        {"openroomsafe", 3, "safecode", nullptr},
        {"findknife", 5, "knife", nullptr},
        {"findhammer", 4, "hammer", nullptr},
        {"openwindow", 3, "windowhandle", nullptr},
        {"findgun", 2, "revolverloaded", nullptr},
        {"findscrewdriver", 2, "screwdriver", nullptr},
        {"openkitchen", 3, nullptr, "kitchen door"},
        {"opensafekitchen", 3, nullptr, "safe"},
        {"foundpianotune", 3, "flour", nullptr},
        {"findcrowbar", 3, "crowbar", nullptr},
        {"findshares", 2, "paper", nullptr},
        {"findfireextinguisher", 5, "fireextinguisher", nullptr},
        {"putfireout", 2, "fireextinguisher", nullptr, true},
    };
    return table;
}

bool hintPicture(const Chain& chain, int step, const std::string& name,
                 const std::filesystem::path& target, std::string& error) {
    constexpr int w = 786, h = 230;
    Canvas c(w, h);
    Rng rng(name);
    cairo_t* cr = c.cr();
    const bool solution = step == chain.steps;
    gradientFill(cr, 0, 0, w, h, palette::kParchment, palette::kParchment.shade(0.82));
    for (int i = 0; i < 40; ++i) {  // foxing on the old paper
        cairo_arc(cr, rng.range(0, w), rng.range(0, h), rng.range(2, 14), 0, 2 * std::numbers::pi);
        setColor(cr, rgb(150, 110, 60), rng.range(0.04, 0.12));
        cairo_fill(cr);
    }
    brassFrame(cr, 0, 0, w, h, 12, 7);
    // the subject, larger as the hints grow more explicit
    const double grow = 0.7 + 0.3 * step / chain.steps;
    if (chain.fire) {
        cairo_save(cr);
        cairo_rectangle(cr, 160, 8, 470, 214);
        cairo_clip(cr);
        flames(cr, 180, 610, 222, 180, 12, rng);
        cairo_restore(cr);
    }
    if (chain.item != nullptr) {
        drawItem(cr, chain.item, {393 - 190 * grow, 115 - 90 * grow, 380 * grow, 180 * grow}, rng);
    } else {  // scenery keeps its own proportions: a door is tall, not wide
        const double h = 190 * grow, w = h * 1.2;
        drawScenery(cr, chain.scenery, {393 - w / 2, 115 - h / 2, w, h}, SceneState{}, rng);
    }
    // the mark on the left: a question for a hint, a star for the solution
    if (solution) {
        star(cr, 90, 115, 58, 24);
        setColor(cr, palette::kBrass);
        cairo_fill_preserve(cr);
        setColor(cr, palette::kBrassDark);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    } else {
        cairo_arc(cr, 90, 115, 52, 0, 2 * std::numbers::pi);
        setColor(cr, palette::kLeather);
        cairo_fill(cr);
        text(cr, "?", 90, 145, 84, palette::kCream, Align::Centre, true);
    }
    // progress through the chain on the right
    for (int i = 1; i <= chain.steps; ++i) {
        const double y = 115 + (i - (chain.steps + 1) / 2.0) * 30;
        cairo_arc(cr, 716, y, i == step ? 11 : 8, 0, 2 * std::numbers::pi);
        if (i <= step)
            setColor(cr, i == chain.steps ? palette::kBrass : palette::kLeather);
        else
            setColor(cr, palette::kInk, 0.25);
        cairo_fill(cr);
    }
    return c.save(target, error);
}

bool hintBackground(const std::filesystem::path& target, std::string& error) {
    Canvas c(kW, kH);
    Rng rng("hints/back");
    cairo_t* cr = c.cr();
    woodPlanks(cr, 0, 0, kW, kH, false, 80, palette::kWoodDark, rng);
    // the board the hint text is written on
    roundedRect(cr, 100, 66, 842, 112, 12);
    setColor(cr, rgb(20, 10, 6), 0.85);
    cairo_fill(cr);
    brassFrame(cr, 100, 66, 842, 112, 12, 5);
    // the frame the hint picture sits in
    roundedRect(cr, 106, 214, 814, 258, 14);
    setColor(cr, rgb(20, 10, 6), 0.7);
    cairo_fill(cr);
    gradientFill(cr, 0, 480, kW, 160, rgb(40, 22, 12), rgb(20, 10, 6));
    dustyLight(cr, kW, kH, rng, 0.6);
    grain(c.surface(), 4, rng);
    return c.save(target, error);
}

}  // namespace

void addHintArt(JobList& jobs) {
    for (const Chain& chain : chains()) {
        for (int step = 1; step <= chain.steps; ++step) {
            const std::string name = "hints/" + std::string(chain.stem) + std::to_string(step) + ".jpg";
            jobs.push_back({name, [chain, step, name](const std::filesystem::path& t, std::string& e) {
                                return hintPicture(chain, step, name, t, e);
                            }});
        }
    }
    jobs.push_back({"hints/back.jpg", hintBackground});
}

}  // namespace dv::artgen
