// Inventory pictures: the small picture of every item (grid cell and held-item
// box), its full-screen zoom picture, and the grid's background.
#include <cmath>
#include <string>

#include "canvas.h"
#include "model/state.h"
#include "job.h"
#include "paint.h"
#include "props.h"

namespace dv::artgen {
namespace {

// Size shared by the zoom pictures and the grid background. The layout numbers below, such as
// bands that end at y 640, are worked out for it, so changing it means changing them too.
constexpr int kW = 1024, kH = 640;

// Grid geometry of the inventory screen: three rows of six cells.
constexpr double kGridX = 40, kGridY = 40, kCellW = 120, kCellH = 70, kGap = 40;

// Draws the item once into a group and uses the result twice, first as the mask of its shadow,
// then as the picture itself. The canvas is one grid cell, 120 by 70. The item's box leaves 4
// pixels free at the right and bottom, enough for the shadow's offset of 2 and 3.
bool smallPicture(const std::string& key, const std::filesystem::path& target, std::string& error) {
    Canvas c(120, 70);
    Rng rng("inventory/" + key);
    // a soft shadow under the object so it stands off any background
    cairo_push_group(c.cr());
    drawItem(c.cr(), key, {6, 6, 110, 60}, rng);
    cairo_pattern_t* shape = cairo_pop_group(c.cr());
    // The shift must apply to the shadow alone; the restore puts the origin back before the item
    // is painted over it.
    cairo_save(c.cr());
    cairo_translate(c.cr(), 2, 3);
    cairo_set_source_rgba(c.cr(), 0, 0, 0, 0.45);
    cairo_mask(c.cr(), shape);
    cairo_restore(c.cr());
    cairo_set_source(c.cr(), shape);
    cairo_paint(c.cr());
    cairo_pattern_destroy(shape);
    return c.save(target, error);
}

// The outer stop has zero alpha and the outer circle nearly reaches the side edges, so the cloth
// fades into the planks without a visible border.
void velvetBackdrop(cairo_t* cr, Rng& rng) {
    woodPlanks(cr, 0, 0, kW, kH, true, 64, palette::kWoodDark, rng);
    // the spot-lit cloth the item lies on
    cairo_pattern_t* spot = cairo_pattern_create_radial(512, 250, 40, 512, 260, 520);
    cairo_pattern_add_color_stop_rgba(spot, 0, 0.55, 0.16, 0.12, 0.95);
    cairo_pattern_add_color_stop_rgba(spot, 0.7, 0.30, 0.07, 0.06, 0.9);
    cairo_pattern_add_color_stop_rgba(spot, 1, 0.10, 0.03, 0.02, 0.0);
    cairo_rectangle(cr, 0, 0, kW, kH);
    cairo_set_source(cr, spot);
    cairo_fill(cr);
    cairo_pattern_destroy(spot);
}

bool zoomPicture(const std::string& key, const std::filesystem::path& target, std::string& error) {
    Canvas c(kW, kH);
    Rng rng("inventory/" + key + "_zoom");
    cairo_t* cr = c.cr();
    // This has to come before the group is opened, otherwise the shadow mask would cover the whole
    // backdrop instead of just the item.
    velvetBackdrop(cr, rng);
    cairo_push_group(cr);
    // Centred on x 512. The box ends at y 430 and its shadow 14 lower at 444, clear of the band
    // that starts at 455.
    drawItem(cr, key, {212, 70, 600, 360}, rng);
    cairo_pattern_t* shape = cairo_pop_group(cr);
    cairo_save(cr);
    cairo_translate(cr, 10, 14);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_mask(cr, shape);
    cairo_restore(cr);
    cairo_set_source(cr, shape);
    cairo_paint(cr);
    cairo_pattern_destroy(shape);
    // a dark band where the description is written
    gradientFill(cr, 0, 455, kW, 185, rgb(20, 10, 6), rgb(8, 4, 2));
    cairo_rectangle(cr, 0, 455, kW, 3);
    setColor(cr, palette::kBrass, 0.8);
    cairo_fill(cr);
    dustyLight(cr, kW, kH, rng, 0.6);
    // Grain comes last because it alters finished pixels; anything drawn after it would look
    // smooth.
    grain(c.surface(), 5, rng);
    return c.save(target, error);
}

bool gridBackground(const std::filesystem::path& target, std::string& error) {
    Canvas c(kW, kH);
    Rng rng("inventory/background");
    cairo_t* cr = c.cr();
    woodPlanks(cr, 0, 0, kW, kH, false, 80, palette::kWood, rng);
    // a leather-lined drawer holding the cells
    roundedRect(cr, 16, 16, 992, 344, 14);
    setColor(cr, palette::kLeather.shade(0.7));
    cairo_fill(cr);
    brassFrame(cr, 16, 16, 992, 344, 14, 8);
    for (int p = 0; p < 18; ++p) {
        // Cells run left to right, then down. Cell 7 is column 1, row 1, so left is 40 + 160 = 200
        // and top is 40 + 110 = 150.
        const double left = kGridX + (kGap + kCellW) * (p % 6);
        const double top = kGridY + (kGap + kCellH) * (p / 6);
        roundedRect(cr, left - 6, top - 6, kCellW + 12, kCellH + 12, 8);
        setColor(cr, rgb(30, 12, 8), 0.75);
        cairo_fill(cr);
        // The fill used up the path, so the same outline is built again for the rim.
        roundedRect(cr, left - 6, top - 6, kCellW + 12, kCellH + 12, 8);
        setColor(cr, palette::kBrassDark, 0.9);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // the strip behind the share label and the buttons
    gradientFill(cr, 0, 470, kW, 170, rgb(40, 22, 12), rgb(20, 10, 6));
    dustyLight(cr, kW, kH, rng, 0.5);
    grain(c.surface(), 4, rng);
    return c.save(target, error);
}

}  // namespace

void addItemArt(JobList& jobs) {
    const ItemTable items;
    for (const Item& item : items) {
        // The jobs run after this function has returned and the table is gone, so each closure
        // holds its own copy of the key.
        const std::string key = item.key;
        jobs.push_back({"inventory/" + key + ".png",
                        [key](const std::filesystem::path& t, std::string& e) {
                            return smallPicture(key, t, e);
                        }});
        jobs.push_back({"inventory/" + key + "_zoom.jpg",
                        [key](const std::filesystem::path& t, std::string& e) {
                            return zoomPicture(key, t, e);
                        }});
    }
    jobs.push_back({"inventory/background.jpg", gridBackground});
}

}  // namespace dv::artgen
