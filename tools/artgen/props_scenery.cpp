// Scenery drawn under a hotspot, chosen by the words of its caption. Each kind
// fills the box it is given, so a spot's object covers the spot.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "backdrops.h"
#include "paint.h"
#include "props.h"

namespace dv::artgen {
namespace {

// Paints room objects for hotspots, guided by the caption's words and the game state. drawScenery
// lowers the caption, kindOf turns it into a Kind, and one switch calls the matching drawing
// function with the flags it needs. Those functions lay out their parts mainly as fractions of the
// box, so one drawing serves many sizes. sceneryShows uses the same kindOf and answers which flags
// the switch reacts to, so its table and the switch must change together. Paths need care
// throughout: linearFill keeps the path, hence the many cairo_new_path calls after it.
constexpr double kPi = std::numbers::pi;

// A new kind needs an entry in vocabulary to be found and a case in drawScenery to be drawn. Two
// values don't come from the word list: PianoKey is set by isNote, and Generic is the result when
// nothing matches. Item hands over to drawItem, with the key picked by itemFor.
enum class Kind {
    Generic, Darkness, Gap, Wall, Floor, Door, Lock, Window, Lamp, Candle, Bottles, Glasses, Table,
    Sheet, Chair, Crate, Shelves, Cabinet, Plate, Paper, Poster, Picture, Mirror, Barrel, Fireplace,
    Counter, Jar, Clock, Piano, Keys, Stones, Moose, Dartboard, Stairs, Stove, Sink, Hooks, Bed, Sack,
    Balloons, Vista, Tool, Button, Cartridges, Dial, StuckDigits, Safe, Item, PianoKey, BrokenKeys
};

// First match wins, so the longer phrases come before the words they contain.
const std::vector<std::pair<const char*, Kind>>& vocabulary() {
    // Built once, on the first call. The words are lower case and match anywhere in the lowered
    // caption, so "shel" finds both shelf and shelves. Order also settles captions with two known
    // words: "clock" stands before "lock", which it contains, "locked door" needs its own entry
    // because "lock" comes before "door", and "poker" means a tool only after the card, chip and
    // table phrases have failed.
    static const std::vector<std::pair<const char*, Kind>> words = {
        {"darkness", Kind::Darkness}, {"gap", Kind::Gap}, {"safe code", Kind::Item},
        {"clock", Kind::Clock},
        {"safe wall", Kind::Wall},
        {"safe door", Kind::Safe}, {"safe dials", Kind::Safe}, {"safe handle", Kind::Lock},
        {"dial", Kind::Dial}, {"stuck digits", Kind::StuckDigits}, {"safe", Kind::Safe},
        {"dartboard", Kind::Dartboard}, {"window handle", Kind::Item}, {"window", Kind::Window},
        {"kitchen door", Kind::Door}, {"hall door", Kind::Door}, {"locked door", Kind::Door},
        {"door handle", Kind::Lock}, {"locked handle", Kind::Lock}, {"handle", Kind::Lock},
        {"lock", Kind::Lock}, {"keyhole", Kind::Lock}, {"doorway", Kind::Door},
        {"storeroom", Kind::Door}, {"door", Kind::Door}, {"wall", Kind::Wall}, {"corner", Kind::Wall},
        {"floor", Kind::Floor}, {"rug", Kind::Floor}, {"lamp", Kind::Lamp}, {"candle", Kind::Candle},
        {"bottle", Kind::Bottles}, {"wine", Kind::Bottles}, {"glasses", Kind::Glasses},
        {"music", Kind::Sheet}, {"written tune", Kind::Sheet}, {"poker table", Kind::Table},
        {"cards and chips", Kind::Item}, {"poker cards", Kind::Item}, {"poker chips", Kind::Item},
        {"poker", Kind::Tool}, {"cards", Kind::Item}, {"broken keys", Kind::BrokenKeys},
        {"table", Kind::Table}, {"worktop", Kind::Table}, {"wash stand", Kind::Sink},
        {"stand", Kind::Table}, {"bench", Kind::Table}, {"seat", Kind::Chair}, {"chair", Kind::Chair},
        {"cigar box", Kind::Crate}, {"cartridge", Kind::Cartridges}, {"crate", Kind::Crate},
        {"trunk", Kind::Crate}, {"chest", Kind::Crate}, {"shel", Kind::Shelves},
        {"cabinet", Kind::Cabinet}, {"cupboard", Kind::Cabinet}, {"wardrobe", Kind::Cabinet},
        {"drawer", Kind::Cabinet}, {"plate", Kind::Plate}, {"bowl", Kind::Plate}, {"stew", Kind::Plate},
        {"paper", Kind::Paper}, {"poster", Kind::Poster}, {"painting", Kind::Picture},
        {"picture", Kind::Picture}, {"mirror", Kind::Mirror}, {"barrel", Kind::Barrel},
        {"fire extinguisher", Kind::Item}, {"fire", Kind::Fireplace}, {"mantel", Kind::Fireplace},
        {"ashes", Kind::Fireplace}, {"logs", Kind::Fireplace}, {"chimney", Kind::Stones},
        {"counter", Kind::Counter}, {"jar", Kind::Jar}, {"clock", Kind::Clock},
        {"keyboard", Kind::Keys}, {"piano", Kind::Piano}, {"strings", Kind::Piano}, {"lid", Kind::Piano},
        {"stones", Kind::Stones}, {"brick", Kind::Stones}, {"moose", Kind::Moose},
        {"dart", Kind::Item}, {"stairs", Kind::Stairs}, {"stove", Kind::Stove}, {"oven", Kind::Stove},
        {"pot", Kind::Stove}, {"sink", Kind::Sink}, {"tap", Kind::Sink}, {"saddle", Kind::Hooks},
        {"coat", Kind::Hooks}, {"hooks", Kind::Hooks}, {"pillow", Kind::Bed}, {"cushion", Kind::Bed},
        {"blanket", Kind::Bed}, {"bed", Kind::Bed}, {"flour", Kind::Item}, {"sack", Kind::Sack},
        {"balloon", Kind::Balloons}, {"street", Kind::Vista}, {"passage", Kind::Vista},
        {"roof", Kind::Vista}, {"shovel", Kind::Tool}, {"brush", Kind::Tool},
        {"try again", Kind::Button}, {"restart", Kind::Button}, {"more games", Kind::Button},
        {"next part", Kind::Button}, {"share", Kind::Button}, {"facebook", Kind::Button},
        {"knife", Kind::Item}, {"hammer", Kind::Item}, {"shotgun", Kind::Item},
        {"screwdriver", Kind::Item}, {"money", Kind::Item}, {"crowbar", Kind::Item},
        {"cigar", Kind::Item}, {"safe code", Kind::Item}, {"key", Kind::Item},
    };
    return words;
}

// The item a caption names, for the kinds drawn as an inventory item.
const char* itemFor(std::string_view words) {
    // Searched in order like the vocabulary: "cards and chips" and "poker chips" must come before
    // "poker" and "cards", or they would give the playing cards. The second strings have to be
    // keys that drawItem knows, since drawScenery doesn't check its result.
    const std::pair<const char*, const char*> items[] = {
        {"window handle", "windowhandle"}, {"cards and chips", "pokerchips"},
        {"poker chips", "pokerchips"}, {"chips", "pokerchips"}, {"poker", "pokercards"},
        {"cards", "pokercards"}, {"fire extinguisher", "fireextinguisher"}, {"dart", "singledart"},
        {"flour", "flour"}, {"knife", "knife"}, {"hammer", "hammer"}, {"shotgun", "shotgun"},
        {"screwdriver", "screwdriver"}, {"money", "money"}, {"crowbar", "crowbar"},
        {"cigar", "cigarunlit"}, {"safe code", "safecode"}, {"key", "key"},
    };
    for (const auto& [word, key] : items)
        if (words.find(word) != std::string_view::npos) return key;
    return "hand";
}

// Strokes and thereby clears the current path. Called right after linearFill it outlines the shape
// just filled, and no cairo_new_path is needed afterwards.
void edge(cairo_t* cr, Rgb c, double width) {
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Must come before the object, which then covers all but the strip that sticks out. The offset of
// 5 and 7 is fixed and doesn't grow with the box; the fill clears the path again.
void shadow(cairo_t* cr, Box b, double r) {
    roundedRect(cr, b.x + 5, b.y + 7, b.w, b.h, r);
    setColor(cr, rgb(0, 0, 0), 0.35);
    cairo_fill(cr);
}

// A line width that follows the shorter side but never drops below 2: a box of 200 by 120 gives 3,
// one of 60 by 60 would give 1.5 and gets 2.
double unit(Box b) { return std::max(2.0, std::min(b.w, b.h) / 40); }

// fx and fy are cut from each side, not in total: a width of 200 with fx 0.1 starts 20 further
// right and is 160 wide. Both must stay below 0.5, or the box shrinks to nothing or turns
// negative.
Box inset(Box b, double fx, double fy) { return {b.x + b.w * fx, b.y + b.h * fy, b.w * (1 - 2 * fx), b.h * (1 - 2 * fy)}; }

// An open door ignores handle and uses no random numbers; a closed one passes rng to the planks
// and then draws either the knob or the hole. The frame is painted last in both cases and covers
// the edges of what lies inside.
void door(cairo_t* cr, Box b, bool open, bool handle, Rng& rng) {
    shadow(cr, b, 4);
    if (open) {  // the doorway and the light beyond
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        linearFill(cr, b.x, b.y, b.x + b.w, b.y, rgb(250, 220, 160), rgb(150, 110, 70));
        // linearFill leaves the doorway's rectangle in the path. Without this the leaf would be
        // added to it, and the next fill and stroke would take in the whole doorway.
        cairo_new_path(cr);
        cairo_move_to(cr, b.x, b.y);
        cairo_line_to(cr, b.x + b.w * 0.25, b.y + b.h * 0.06);
        cairo_line_to(cr, b.x + b.w * 0.25, b.y + b.h * 0.94);
        cairo_line_to(cr, b.x, b.y + b.h);
        cairo_close_path(cr);
        linearFill(cr, b.x, 0, b.x + b.w * 0.25, 0, palette::kWood, palette::kWoodDark);
        edge(cr, palette::kWoodDark.shade(0.5), 2);
    } else {
        woodPlanks(cr, b.x, b.y, b.w, b.h, false, std::max(12.0, b.w / 4), palette::kWood.shade(0.9), rng);
        for (int i = 0; i < 2; ++i) {
            cairo_rectangle(cr, b.x + b.w * 0.15, b.y + b.h * (0.08 + 0.48 * i), b.w * 0.7, b.h * 0.38);
            setColor(cr, palette::kWoodDark, 0.6);
            cairo_set_line_width(cr, std::max(2.0, b.w * 0.025));
            cairo_stroke(cr);
        }
        // The handle sits in the middle of the door's width, where the pictures of
        // the handle taken off are cut.
        if (handle) {
            brassDisc(cr, b.cx(), b.y + b.h * 0.52, std::max(4.0, b.w * 0.06));
        } else {  // the hole the handle left
            cairo_arc(cr, b.cx(), b.y + b.h * 0.52, std::max(3.0, b.w * 0.035), 0, 2 * kPi);
            setColor(cr, rgb(10, 6, 4));
            cairo_fill(cr);
        }
    }
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    edge(cr, palette::kWoodDark.shade(0.6), std::max(3.0, b.w * 0.04));
}

// The plate shows two states independently: whether a key fills the hole and whether the handle is
// still on. Sizes come from r, 12% of the plate's shorter side, so a box of 100 by 120 gives a
// plate about 60 by 101 and r = 7.2.
void lockPlate(cairo_t* cr, Box b, bool keyIn, bool handle) {
    const Box p = inset(b, 0.2, 0.08);
    shadow(cr, p, 6);
    roundedRect(cr, p.x, p.y, p.w, p.h, p.w * 0.2);
    linearFill(cr, p.x, p.y, p.x + p.w, p.y + p.h, palette::kBrassLight, palette::kBrassDark);
    edge(cr, palette::kBrassDark.shade(0.6), 2);
    const double kx = p.cx(), ky = p.y + p.h * 0.65, r = std::min(p.w, p.h) * 0.12;
    cairo_arc(cr, kx, ky - r * 0.5, r, 0, 2 * kPi);
    // The round hole and the slot are one path. Both run clockwise, so the default winding rule
    // fills their overlap as well and a single keyhole appears.
    cairo_rectangle(cr, kx - r * 0.45, ky - r * 0.5, r * 0.9, r * 2.2);
    setColor(cr, rgb(12, 8, 4));
    cairo_fill(cr);
    if (keyIn) {
        cairo_rectangle(cr, kx - r * 0.3, ky - r * 2.0, r * 0.6, r * 2.2);
        setColor(cr, palette::kIron);
        cairo_fill(cr);
    }
    if (handle) {
        brassDisc(cr, kx, p.y + p.h * 0.25, r * 1.4);
        roundedRect(cr, kx, p.y + p.h * 0.25 - r * 0.5, p.w * 0.7, r, r * 0.5);
        linearFill(cr, kx, 0, kx + p.w * 0.7, 0, palette::kBrassLight, palette::kBrassDark);
        edge(cr, palette::kBrassDark.shade(0.6), 1.5);
    }
}

void window(cairo_t* cr, Box b, bool handlePlaced, Rng& rng) {
    shadow(cr, b, 3);
    gradientFill(cr, b.x, b.y, b.w, b.h, rgb(120, 160, 210), rgb(240, 200, 140));
    cairo_rectangle(cr, b.x, b.y + b.h * 0.7, b.w, b.h * 0.3);
    setColor(cr, rgb(170, 110, 70), 0.8);
    cairo_fill(cr);
    const double u = unit(b);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_move_to(cr, b.cx(), b.y);
    cairo_line_to(cr, b.cx(), b.y + b.h);
    cairo_move_to(cr, b.x, b.cy());
    cairo_line_to(cr, b.x + b.w, b.cy());
    edge(cr, palette::kWoodDark, u * 2.5);
    for (int i = 0; i < 4; ++i) {  // dust on the panes
        cairo_arc(cr, rng.range(b.x, b.x + b.w), rng.range(b.y, b.y + b.h), rng.range(b.w * 0.05, b.w * 0.15), 0, 2 * kPi);
        setColor(cr, palette::kDust, 0.15);
        cairo_fill(cr);
    }
    if (handlePlaced) {
        roundedRect(cr, b.cx() - u, b.cy() - u * 1.5, u * 8, u * 3, u);
        linearFill(cr, b.cx(), 0, b.cx() + u * 8, 0, palette::kBrassLight, palette::kBrassDark);
        edge(cr, palette::kBrassDark.shade(0.6), 1);
        brassDisc(cr, b.cx(), b.cy(), u * 2);
    }
}

// Fades from alpha at the centre to nothing at r, the radius of the filled arc, so the light has
// no visible edge. Callers paint it before the lamp or candle so that it lies behind. The pattern
// must be destroyed here, because the context keeps only its own reference.
void glow(cairo_t* cr, double x, double y, double r, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 1, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.9, 0.6, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.6, 0.2, 0);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void lamp(cairo_t* cr, Box b) {
    const double w = b.w * 0.5, h = b.h * 0.6;
    const double x = b.cx() - w / 2, y = b.y + b.h * 0.3;
    // The radius is 0.8 of the longer side, so the light spills past the box: 50 by 100 gives 80,
    // from a centre only 25 away from the sides.
    glow(cr, b.cx(), y + h * 0.45, std::max(b.w, b.h) * 0.8, 0.45);
    roundedRect(cr, x, y, w, h, w * 0.3);  // glass chimney
    setColor(cr, rgb(255, 236, 180), 0.85);
    cairo_fill(cr);
    cairo_rectangle(cr, x - w * 0.1, y + h * 0.85, w * 1.2, h * 0.18);
    linearFill(cr, x, 0, x + w, 0, palette::kBrassLight, palette::kBrassDark);
    cairo_new_path(cr);
    cairo_rectangle(cr, x + w * 0.1, y - h * 0.12, w * 0.8, h * 0.12);
    linearFill(cr, x, 0, x + w, 0, palette::kBrassLight, palette::kBrassDark);
    cairo_new_path(cr);
    cairo_move_to(cr, b.cx(), b.y);
    cairo_line_to(cr, b.cx(), y - h * 0.12);
    edge(cr, palette::kIron, 2);
    cairo_move_to(cr, b.cx(), y + h * 0.7);  // the flame
    cairo_curve_to(cr, b.cx() - w * 0.2, y + h * 0.5, b.cx(), y + h * 0.3, b.cx(), y + h * 0.25);
    cairo_curve_to(cr, b.cx(), y + h * 0.3, b.cx() + w * 0.2, y + h * 0.5, b.cx(), y + h * 0.7);
    setColor(cr, rgb(255, 150, 40));
    cairo_fill(cr);
}

void candle(cairo_t* cr, Box b) {
    const double w = b.w * 0.25, h = b.h * 0.5;
    const double x = b.cx() - w / 2, y = b.y + b.h * 0.42;
    glow(cr, b.cx(), y - h * 0.1, std::max(b.w, b.h) * 0.7, 0.5);
    cairo_save(cr);
    cairo_translate(cr, b.cx(), b.y + b.h * 0.92);
    cairo_scale(cr, 1, 0.3);
    // The circle is built under a flattened scale and filled after the restore. cairo has already
    // stored its points transformed, so the dish stays an ellipse while the gradient uses the
    // plain coordinates.
    cairo_arc(cr, 0, 0, b.w * 0.4, 0, 2 * kPi);
    cairo_restore(cr);
    linearFill(cr, b.x, 0, b.x + b.w, 0, palette::kBrassLight, palette::kBrassDark);
    cairo_new_path(cr);
    roundedRect(cr, x, y, w, h, w * 0.2);
    linearFill(cr, x, 0, x + w, 0, palette::kCream, rgb(200, 190, 160));
    cairo_new_path(cr);
    cairo_move_to(cr, b.cx(), y - 2);
    cairo_curve_to(cr, b.cx() - w * 0.4, y - h * 0.2, b.cx(), y - h * 0.4, b.cx(), y - h * 0.45);
    cairo_curve_to(cr, b.cx(), y - h * 0.4, b.cx() + w * 0.4, y - h * 0.2, b.cx(), y - 2);
    setColor(cr, rgb(255, 170, 50));
    cairo_fill(cr);
}

void bottles(cairo_t* cr, Box b, Rng& rng) {
    // As many bottles as fit at 30 units or 30% of the height each, whichever is more, but at
    // least 1 and at most 6. A box of 200 by 100 gives 200 / 30, cut to 6; one of 90 by 200 gives
    // 90 / 60, cut to 1.
    const int n = std::clamp(static_cast<int>(b.w / std::max(30.0, b.h * 0.3)), 1, 6);
    const double slot = b.w / n;
    for (int i = 0; i < n; ++i) {
        const double bw = slot * 0.6, bh = b.h * rng.range(0.7, 0.95);
        const double x = b.x + slot * i + (slot - bw) / 2, y = b.y + b.h - bh;
        const Rgb glass = rng.uniform() < 0.5 ? rgb(50, 100, 50) : rgb(110, 56, 24);
        roundedRect(cr, x, y + bh * 0.35, bw, bh * 0.65, bw * 0.2);
        roundedRect(cr, x + bw * 0.35, y, bw * 0.3, bh * 0.4, bw * 0.1);
        linearFill(cr, x, 0, x + bw, 0, glass.shade(1.5), glass.shade(0.6));
        edge(cr, glass.shade(0.4), 1);
        cairo_rectangle(cr, x + bw * 0.1, y + bh * 0.55, bw * 0.8, bh * 0.2);
        setColor(cr, palette::kParchment);
        cairo_fill(cr);
        cairo_rectangle(cr, x + bw * 0.15, y + bh * 0.4, bw * 0.12, bh * 0.5);  // shine
        setColor(cr, rgb(255, 255, 255), 0.25);
        cairo_fill(cr);
    }
}

void glasses(cairo_t* cr, Box b) {
    const int n = std::clamp(static_cast<int>(b.w / std::max(24.0, b.h * 0.35)), 1, 7);
    const double slot = b.w / n;
    for (int i = 0; i < n; ++i) {
        const double gw = slot * 0.6, gh = b.h * 0.6;
        const double x = b.x + slot * i + (slot - gw) / 2, y = b.y + b.h - gh;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + gw, y);
        cairo_line_to(cr, x + gw * 0.85, y + gh);
        cairo_line_to(cr, x + gw * 0.15, y + gh);
        cairo_close_path(cr);
        setColor(cr, rgb(220, 235, 240), 0.45);
        cairo_fill_preserve(cr);
        edge(cr, rgb(240, 250, 255), 1.5);
        cairo_rectangle(cr, x + gw * 0.15, y + gh * 0.5, gw * 0.7, gh * 0.5);
        setColor(cr, rgb(200, 130, 40), 0.7);  // whiskey
        cairo_fill(cr);
    }
}

void table(cairo_t* cr, Box b, Rng& rng, bool felt) {
    // The upper quarter of the box is the table top seen at a slant, and below it comes the front
    // edge. With a height of 200 the top takes 50, the edge 24 and the legs the remaining 126.
    const double top = b.y + b.h * 0.25, thick = b.h * 0.12;
    shadow(cr, {b.x, top, b.w, b.h * 0.75}, 4);
    for (const double lx : {b.x + b.w * 0.08, b.x + b.w * 0.86}) {
        cairo_rectangle(cr, lx, top + thick, b.w * 0.06, b.y + b.h - top - thick);
        linearFill(cr, lx, 0, lx + b.w * 0.06, 0, palette::kWood, palette::kWoodDark);
        // Without this the second leg's fill would cover the first leg too, with a gradient meant
        // for another place.
        cairo_new_path(cr);
    }
    cairo_move_to(cr, b.x + b.w * 0.06, b.y);
    cairo_line_to(cr, b.x + b.w * 0.94, b.y);
    cairo_line_to(cr, b.x + b.w, top);
    cairo_line_to(cr, b.x, top);
    cairo_close_path(cr);
    if (felt)
        linearFill(cr, 0, b.y, 0, top, palette::kGreenFelt.shade(1.2), palette::kGreenFelt.shade(0.8));
    else
        linearFill(cr, 0, b.y, 0, top, palette::kWoodLight, palette::kWood);
    edge(cr, palette::kWoodDark, 2);
    woodPlanks(cr, b.x, top, b.w, thick, true, thick, palette::kWoodDark.shade(1.3), rng);
}

void chair(cairo_t* cr, Box b) {
    const double u = unit(b);
    const Rgb w = palette::kWood;
    for (const double x : {b.x + b.w * 0.15, b.x + b.w * 0.75}) {
        cairo_rectangle(cr, x, b.y, b.w * 0.1, b.h);
        linearFill(cr, x, 0, x + b.w * 0.1, 0, w.shade(1.2), w.shade(0.7));
        cairo_new_path(cr);
    }
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, b.x + b.w * 0.15, b.y + b.h * (0.06 + 0.12 * i), b.w * 0.7, b.h * 0.06);
        linearFill(cr, 0, 0, 0, b.h, w.shade(1.3), w.shade(0.8));
        cairo_new_path(cr);
    }
    cairo_rectangle(cr, b.x + b.w * 0.08, b.y + b.h * 0.55, b.w * 0.84, b.h * 0.1);
    linearFill(cr, 0, b.y + b.h * 0.55, 0, b.y + b.h * 0.65, palette::kWoodLight, w.shade(0.7));
    edge(cr, palette::kWoodDark, u * 0.5);
}

void crate(cairo_t* cr, Box b, Rng& rng) {
    shadow(cr, b, 2);
    woodPlanks(cr, b.x, b.y, b.w, b.h, true, std::max(10.0, b.h / 4), palette::kWoodLight.shade(0.85), rng);
    const double u = unit(b) * 2;
    // A stroke spreads to both sides of its path. Setting the rectangle in by half the width u
    // puts the outer edge of the frame exactly on the box.
    cairo_rectangle(cr, b.x + u / 2, b.y + u / 2, b.w - u, b.h - u);
    cairo_move_to(cr, b.x + u, b.y + u);
    cairo_line_to(cr, b.x + b.w - u, b.y + b.h - u);
    edge(cr, palette::kWoodDark, u);
}

void shelves(cairo_t* cr, Box b, Rng& rng) {
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    setColor(cr, palette::kWoodDark.shade(0.7));
    cairo_fill(cr);
    // One row for each full 60 units of height, between 1 and 4: 200 gives 3, and less than 60
    // still gives one.
    const int rows = std::clamp(static_cast<int>(b.h / 60), 1, 4);
    for (int r = 0; r < rows; ++r) {
        const double y = b.y + b.h * (r + 1) / rows;
        // y is the lower edge of the row. The slot starts 80% of a row above it and is 75% of a
        // row high, so for rows of 60 it runs from y - 48 to y - 3.
        const Box slot{b.x + b.w * 0.05, y - b.h / rows * 0.8, b.w * 0.9, b.h / rows * 0.75};
        if (rng.uniform() < 0.5)
            bottles(cr, slot, rng);
        else
            crate(cr, inset(slot, 0.25, 0.1), rng);
        cairo_rectangle(cr, b.x, y - b.h * 0.03, b.w, b.h * 0.03);
        linearFill(cr, 0, y - b.h * 0.03, 0, y, palette::kWoodLight, palette::kWood);
        cairo_new_path(cr);
    }
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    edge(cr, palette::kWoodDark.shade(0.5), unit(b));
}

// holdsPaper matters only when open is true. The open doors are painted outside the box, 12% of
// its width on each side, so the picture is then wider than the hotspot.
void cabinet(cairo_t* cr, Box b, bool open, bool holdsPaper, Rng& rng) {
    shadow(cr, b, 4);
    woodPlanks(cr, b.x, b.y, b.w, b.h, false, std::max(14.0, b.w / 6), palette::kWood, rng);
    const Box in = inset(b, 0.06, 0.06);
    if (open) {
        cairo_rectangle(cr, in.x, in.y, in.w, in.h);
        setColor(cr, rgb(30, 16, 8));
        cairo_fill(cr);
        cairo_rectangle(cr, in.x, in.cy(), in.w, in.h * 0.03);
        setColor(cr, palette::kWood);
        cairo_fill(cr);
        if (holdsPaper) {
            // drawItem asks for a generator but doesn't use it. A local one leaves the caller's
            // sequence out of it.
            Rng none(0);
            drawItem(cr, "paper", inset({in.x, in.y, in.w, in.h / 2}, 0.2, 0.1), none);
        }
        for (const double side : {0.0, 1.0}) {  // the doors swung out
            const double x = side == 0 ? b.x - b.w * 0.12 : b.x + b.w;
            cairo_rectangle(cr, x, b.y + b.h * 0.02, b.w * 0.12, b.h * 0.96);
            linearFill(cr, x, 0, x + b.w * 0.12, 0, palette::kWoodLight, palette::kWoodDark);
            cairo_new_path(cr);
        }
    } else {
        cairo_move_to(cr, b.cx(), in.y);
        cairo_line_to(cr, b.cx(), in.y + in.h);
        cairo_rectangle(cr, in.x, in.y, in.w, in.h);
        edge(cr, palette::kWoodDark.shade(0.6), unit(b));
        for (const double x : {b.cx() - b.w * 0.08, b.cx() + b.w * 0.08})
            brassDisc(cr, x, b.cy(), std::max(3.0, b.w * 0.03));
    }
}

void plate(cairo_t* cr, Box b) {
    cairo_save(cr);
    cairo_translate(cr, b.cx(), b.cy());
    // Each of the three ovals is a unit circle under a scale, filled after the restore. In a box
    // of 100 by 50 the half axes are 50 by 20 for the shadow, 47.5 by 18.75 for the plate and 30
    // by 11.25 for the food; the 0.1 in the shadow's centre pushes it down by 2.
    cairo_scale(cr, b.w / 2, b.h / 2 * 0.8);
    cairo_arc(cr, 0, 0.1, 1, 0, 2 * kPi);
    cairo_restore(cr);
    setColor(cr, rgb(0, 0, 0), 0.3);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, b.cx(), b.cy());
    cairo_scale(cr, b.w / 2 * 0.95, b.h / 2 * 0.75);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    setColor(cr, palette::kCream);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, b.cx(), b.cy());
    cairo_scale(cr, b.w / 2 * 0.6, b.h / 2 * 0.45);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    setColor(cr, rgb(140, 80, 40));  // beans
    cairo_fill(cr);
}

void paper(cairo_t* cr, Box b, bool pulled) {
    // Before it is pulled, 40% is cut from the top and from the bottom, and only a strip of 20% of
    // the height shows. Pulled, it takes 80% and gets its writing: the loop below tests pulled
    // too.
    const Box p = pulled ? inset(b, 0.1, 0.1) : inset(b, 0.1, 0.4);
    shadow(cr, p, 2);
    cairo_rectangle(cr, p.x, p.y, p.w, p.h);
    linearFill(cr, p.x, p.y, p.x + p.w, p.y + p.h, palette::kParchment, palette::kParchment.shade(0.8));
    edge(cr, palette::kParchment.shade(0.5), 1);
    for (int i = 1; i < 5 && pulled; ++i) {
        cairo_move_to(cr, p.x + p.w * 0.1, p.y + p.h * i / 5);
        cairo_line_to(cr, p.x + p.w * 0.9, p.y + p.h * i / 5);
        edge(cr, palette::kInk, 0.8);
    }
}

void poster(cairo_t* cr, Box b) {
    shadow(cr, b, 2);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    linearFill(cr, b.x, b.y, b.x + b.w, b.y + b.h, palette::kParchment, palette::kParchment.shade(0.78));
    edge(cr, palette::kParchment.shade(0.5), 1.5);
    const double size = fitText(cr, "WANTED", b.w * 0.8, b.h * 0.16);
    text(cr, "WANTED", b.cx(), b.y + b.h * 0.2, size, palette::kInk, Align::Centre, true);
    const Box face = {b.cx() - b.w * 0.22, b.y + b.h * 0.28, b.w * 0.44, b.h * 0.4};
    cairo_rectangle(cr, face.x, face.y, face.w, face.h);
    edge(cr, palette::kInk, 1.5);
    cairo_arc(cr, face.cx(), face.y + face.h * 0.45, face.w * 0.25, 0, 2 * kPi);  // a face
    setColor(cr, palette::kInk, 0.6);
    cairo_fill(cr);
    cairo_rectangle(cr, face.x + face.w * 0.15, face.y + face.h * 0.15, face.w * 0.7, face.h * 0.12);  // the hat
    // No colour is set for the hat: a fill clears the path but keeps the source, so it gets the
    // same faint ink as the face.
    cairo_fill(cr);
    const double reward = fitText(cr, "$ 500", b.w * 0.6, b.h * 0.12);
    text(cr, "$ 500", b.cx(), b.y + b.h * 0.86, reward, palette::kLeather, Align::Centre, true);
}

void picture(cairo_t* cr, Box b, Rng& rng) {
    shadow(cr, b, 2);
    const Box in = inset(b, 0.08, 0.08);
    cairo_save(cr);
    cairo_rectangle(cr, in.x, in.y, in.w, in.h);
    // The clip holds the scene inside the frame, and the move puts its origin at the inner corner,
    // since townAtDusk is given only a size. Both end with the restore, which has to come before
    // brassFrame or the frame itself would be cut off.
    cairo_clip(cr);
    cairo_translate(cr, in.x, in.y);
    townAtDusk(cr, in.w, in.h, 0.4, rng);
    cairo_restore(cr);
    brassFrame(cr, b.x, b.y, b.w, b.h, 2, std::max(4.0, b.w * 0.06));
}

void mirror(cairo_t* cr, Box b) {
    shadow(cr, b, b.w * 0.2);
    roundedRect(cr, b.x, b.y, b.w, b.h, b.w * 0.2);
    linearFill(cr, b.x, b.y, b.x + b.w, b.y + b.h, rgb(200, 215, 225), rgb(90, 100, 110));
    cairo_new_path(cr);
    cairo_move_to(cr, b.x + b.w * 0.2, b.y + b.h * 0.8);
    cairo_line_to(cr, b.x + b.w * 0.7, b.y + b.h * 0.15);
    setColor(cr, rgb(255, 255, 255), 0.35);
    cairo_set_line_width(cr, b.w * 0.06);
    cairo_stroke(cr);
    brassFrame(cr, b.x, b.y, b.w, b.h, b.w * 0.2, std::max(4.0, b.w * 0.05));
}

void barrel(cairo_t* cr, Box b, Rng& rng) {
    shadow(cr, b, b.w * 0.2);
    cairo_move_to(cr, b.x + b.w * 0.1, b.y);
    // The control points lie 5% outside the box, but the curve is pulled only part of the way: at
    // mid height it reaches about 1% of the width beyond the edge, while the hoops stop at the
    // edge.
    cairo_curve_to(cr, b.x - b.w * 0.05, b.y + b.h * 0.3, b.x - b.w * 0.05, b.y + b.h * 0.7, b.x + b.w * 0.1, b.y + b.h);
    cairo_line_to(cr, b.x + b.w * 0.9, b.y + b.h);
    cairo_curve_to(cr, b.x + b.w * 1.05, b.y + b.h * 0.7, b.x + b.w * 1.05, b.y + b.h * 0.3, b.x + b.w * 0.9, b.y);
    cairo_close_path(cr);
    linearFill(cr, b.x, 0, b.x + b.w, 0, palette::kWood.shade(0.8), palette::kWoodLight);
    cairo_new_path(cr);
    for (int i = 1; i < 6; ++i) {
        cairo_move_to(cr, b.x + b.w * i / 6, b.y);
        cairo_line_to(cr, b.x + b.w * i / 6, b.y + b.h);
        edge(cr, palette::kWoodDark, 1);
    }
    for (const double f : {0.15, 0.5, 0.85}) {
        cairo_rectangle(cr, b.x, b.y + b.h * f - b.h * 0.03, b.w, b.h * 0.06);
        setColor(cr, palette::kIron.shade(rng.range(0.8, 1.1)));
        cairo_fill(cr);
    }
}

void fireplace(cairo_t* cr, Box b, Rng& rng) {
    shadow(cr, b, 4);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    setColor(cr, rgb(110, 70, 60));
    cairo_fill(cr);
    // Bricks are twice as long as high, so moving a course by one brick height shifts it by half a
    // brick and the upright joints don't line up. With a height of 200 a course is 20 high, a
    // brick 40 long and the shift 20.
    const double brick = std::max(8.0, b.h / 10);
    for (double y = b.y; y < b.y + b.h; y += brick) {
        const double off = (static_cast<int>((y - b.y) / brick) % 2) * brick;
        for (double x = b.x - off; x < b.x + b.w; x += brick * 2) {
            // A brick that starts left of the box is moved to the edge at full length, and the
            // next one, painted later, covers the surplus. At the right the length is limited by
            // what is left of the box. The 1 and 2 leave the mortar showing.
            cairo_rectangle(cr, std::max(b.x, x) + 1, y + 1, std::min(brick * 2 - 2, b.x + b.w - std::max(b.x, x)), brick - 2);
            setColor(cr, rgb(150, 70, 50).shade(rng.range(0.8, 1.1)));
            cairo_fill(cr);
        }
    }
    const Box hearth = inset(b, 0.18, 0.25);
    cairo_rectangle(cr, hearth.x, hearth.y + hearth.h * 0.1, hearth.w, hearth.h * 0.9);
    cairo_arc(cr, hearth.cx(), hearth.y + hearth.h * 0.1, hearth.w / 2, kPi, 2 * kPi);
    setColor(cr, rgb(20, 10, 6));
    cairo_fill(cr);
    // The clip keeps flame tips from running over the bricks. It must be lifted again before the
    // mantel, which reaches 4% past the box on both sides.
    cairo_save(cr);
    cairo_rectangle(cr, hearth.x, hearth.y, hearth.w, hearth.h);
    cairo_clip(cr);
    flames(cr, hearth.x + hearth.w * 0.2, hearth.x + hearth.w * 0.8, hearth.y + hearth.h, hearth.h * 0.6, 5, rng);
    cairo_restore(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, hearth.x + hearth.w * (0.15 + 0.22 * i), hearth.y + hearth.h * 0.86, hearth.w * 0.25, hearth.h * 0.1);
        setColor(cr, palette::kWoodDark);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, b.x - b.w * 0.04, b.y, b.w * 1.08, b.h * 0.1);  // mantel
    linearFill(cr, 0, b.y, 0, b.y + b.h * 0.1, palette::kWoodLight, palette::kWoodDark);
    cairo_new_path(cr);
}

void counter(cairo_t* cr, Box b, Rng& rng) {
    woodPlanks(cr, b.x, b.y + b.h * 0.15, b.w, b.h * 0.85, false, std::max(16.0, b.w / 12), palette::kWoodDark.shade(1.2), rng);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h * 0.15);
    linearFill(cr, 0, b.y, 0, b.y + b.h * 0.15, palette::kWoodLight, palette::kWood);
    cairo_new_path(cr);
    cairo_rectangle(cr, b.x, b.y + b.h * 0.85, b.w, b.h * 0.04);
    setColor(cr, palette::kBrass);
    cairo_fill(cr);
}

void jar(cairo_t* cr, Box b, bool broken, bool screwdriverInside) {
    const Box j = inset(b, 0.2, 0.05);
    if (broken) {
        // A generator with a fixed seed: the shards lie the same way each time the same box is
        // drawn, and the caller's sequence isn't touched, so this branch can't shift the random
        // details of other objects.
        Rng shards(7);
        for (int i = 0; i < 9; ++i) {
            const double x = shards.range(b.x, b.x + b.w), y = b.y + b.h * shards.range(0.7, 0.98);
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + shards.range(6, 20), y + shards.range(-4, 4));
            cairo_line_to(cr, x + shards.range(0, 10), y - shards.range(6, 14));
            cairo_close_path(cr);
            setColor(cr, rgb(200, 230, 230), 0.6);
            cairo_fill(cr);
        }
        if (screwdriverInside) {
            Rng none(0);
            drawItem(cr, "screwdriver", {b.x, b.y + b.h * 0.5, b.w, b.h * 0.5}, none);
        }
        return;
    }
    roundedRect(cr, j.x, j.y + j.h * 0.15, j.w, j.h * 0.85, j.w * 0.2);
    setColor(cr, rgb(200, 230, 230), 0.45);
    cairo_fill_preserve(cr);
    edge(cr, rgb(240, 255, 255), 2);
    cairo_rectangle(cr, j.x + j.w * 0.1, j.y, j.w * 0.8, j.h * 0.16);
    linearFill(cr, j.x, 0, j.x + j.w, 0, palette::kSteel, palette::kIron);
    cairo_new_path(cr);
    if (screwdriverInside) {
        Rng none(0);
        cairo_save(cr);
        cairo_translate(cr, j.cx(), j.y + j.h * 0.6);
        cairo_rotate(cr, -kPi / 2.6);
        // The box is centred on the origin, which the translate has put inside the jar. After the
        // turn of about 69 degrees its long side runs up the jar, which is why the width is taken
        // from j.h and the height from j.w.
        drawItem(cr, "screwdriver", {-j.h * 0.4, -j.w * 0.3, j.h * 0.8, j.w * 0.6}, none);
        cairo_restore(cr);
    }
}

void clock(cairo_t* cr, Box b) {
    const double r = std::min(b.w, b.h) * 0.45;
    cairo_arc(cr, b.cx() + 4, b.cy() + 6, r, 0, 2 * kPi);
    setColor(cr, rgb(0, 0, 0), 0.35);
    cairo_fill(cr);
    brassDisc(cr, b.cx(), b.cy(), r);
    cairo_arc(cr, b.cx(), b.cy(), r * 0.82, 0, 2 * kPi);
    setColor(cr, palette::kCream);
    cairo_fill(cr);
    for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6;
        // The angle starts at twelve and grows clockwise, because x uses the sine and y subtracts
        // the cosine. For i = 3 it is a quarter turn and the mark lies straight to the right.
        cairo_move_to(cr, b.cx() + r * 0.68 * std::sin(a), b.cy() - r * 0.68 * std::cos(a));
        cairo_line_to(cr, b.cx() + r * 0.78 * std::sin(a), b.cy() - r * 0.78 * std::cos(a));
        edge(cr, palette::kInk, std::max(1.0, r * 0.04));
    }
    // the clock stopped at twenty-five past twelve
    const double minute = 25.0 / 60 * 2 * kPi, hour = (0 + 25.0 / 60) / 12 * 2 * kPi;
    // In the scheme of the marks, 25 minutes are 150 degrees, and the hour hand stands at 12.5
    // degrees, 25/60 of the way from twelve to one.
    cairo_move_to(cr, b.cx(), b.cy());
    cairo_line_to(cr, b.cx() + r * 0.7 * std::sin(minute), b.cy() - r * 0.7 * std::cos(minute));
    edge(cr, palette::kInk, std::max(1.5, r * 0.05));
    cairo_move_to(cr, b.cx(), b.cy());
    cairo_line_to(cr, b.cx() + r * 0.45 * std::sin(hour), b.cy() - r * 0.45 * std::cos(hour));
    edge(cr, palette::kInk, std::max(2.0, r * 0.08));
}

void keys(cairo_t* cr, Box b) {
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    setColor(cr, palette::kCream);
    cairo_fill(cr);
    // A key is meant to be at least 12 units wide, or 15% of the height if that is more: 300 by 60
    // gives 300 / 12 = 25. The clamp keeps the count between 4 and 30, so on very narrow or wide
    // boxes the keys are squeezed or stretched.
    const int white = std::clamp(static_cast<int>(b.w / std::max(12.0, b.h * 0.15)), 4, 30);
    const double kw = b.w / white;
    for (int i = 0; i <= white; ++i) {
        cairo_move_to(cr, b.x + kw * i, b.y);
        cairo_line_to(cr, b.x + kw * i, b.y + b.h);
        edge(cr, rgb(120, 110, 90), 1);
    }
    for (int i = 0; i < white - 1; ++i) {
        // Counting from a C, the white keys 2 and 6 of each octave are E and B, which have no
        // black key after them. A black key runs from 0.65 to 1.35 key widths past i and so sits
        // on the line between two white ones; stopping at white - 1 keeps the last from hanging
        // over the end.
        if (i % 7 == 2 || i % 7 == 6) continue;
        cairo_rectangle(cr, b.x + kw * (i + 0.65), b.y, kw * 0.7, b.h * 0.6);
        setColor(cr, rgb(20, 16, 12));
        cairo_fill(cr);
    }
}

// open swaps the front panels for the strings; the body and the keyboard strip, at 66% of the
// height, are the same in both states, so nothing else moves when the flag is set.
void piano(cairo_t* cr, Box b, bool open, Rng& rng) {
    shadow(cr, b, 4);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    linearFill(cr, b.x, b.y, b.x + b.w, b.y + b.h, rgb(70, 36, 20), rgb(30, 14, 8));
    cairo_new_path(cr);
    if (open) {  // the strings inside
        const Box in = inset(b, 0.06, 0.08);
        cairo_rectangle(cr, in.x, in.y, in.w, in.h * 0.55);
        setColor(cr, rgb(20, 10, 6));
        cairo_fill(cr);
        for (double x = in.x + 4; x < in.x + in.w; x += 6) {
            cairo_move_to(cr, x, in.y);
            cairo_line_to(cr, x + 4, in.y + in.h * 0.55);
            edge(cr, palette::kBrass, 0.8);
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            cairo_rectangle(cr, b.x + b.w * (0.08 + 0.3 * i), b.y + b.h * 0.1, b.w * 0.25, b.h * 0.4);
            edge(cr, rgb(110, 60, 30), unit(b));
        }
    }
    keys(cr, {b.x + b.w * 0.04, b.y + b.h * 0.66, b.w * 0.92, b.h * 0.14});
    (void)rng;
}

void stones(cairo_t* cr, Box b, Rng& rng) {
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    setColor(cr, rgb(70, 66, 60));
    cairo_fill(cr);
    const double s = std::max(14.0, std::min(b.w, b.h) / 4);
    for (double y = b.y; y < b.y + b.h; y += s * 0.7) {
        // Each row starts at a random distance to the left of the box, so joints don't line up,
        // and the steps vary too. Rows are 0.7 s apart and stones 0.6 s high, which leaves a line
        // of mortar. The clip below cuts what runs past the box.
        for (double x = b.x - rng.range(0, s); x < b.x + b.w; x += s * rng.range(0.8, 1.2)) {
            cairo_save(cr);
            cairo_rectangle(cr, b.x, b.y, b.w, b.h);
            cairo_clip(cr);
            roundedRect(cr, x + 2, y + 2, s * rng.range(0.7, 1.0), s * 0.6, s * 0.2);
            const Rgb c = rgb(140, 132, 120).shade(rng.range(0.75, 1.15));
            linearFill(cr, x, y, x, y + s * 0.6, c.shade(1.15), c.shade(0.8));
            cairo_restore(cr);
        }
    }
}

void moose(cairo_t* cr, Box b) {
    // A small spot is the nose of the head (the spot of a close-up); a large one
    // holds the whole trophy.
    const bool nose = std::max(b.w, b.h) < 160;
    // All parts of the head are measured in u from cx and cy. In a small box 56 wide, u is 2 and
    // the middle is moved up by 28 u, so the nostrils, drawn at cy + 28 u, land on the centre of
    // the spot and the head rises well above it. A large box of 300 by 200 also gives u = 2, with
    // the head near its centre.
    const double u = nose ? b.w / 28 : std::min(b.w, b.h) / 100;
    const double cx = b.cx(), cy = nose ? b.cy() - 28 * u : b.cy() + 6 * u;
    roundedRect(cr, cx - 24 * u, cy + 10 * u, 48 * u, 36 * u, 8 * u);  // the mount
    linearFill(cr, 0, cy, 0, cy + 46 * u, palette::kWoodLight, palette::kWoodDark);
    cairo_new_path(cr);
    const Rgb fur = rgb(110, 70, 40);
    for (const double side : {-1.0, 1.0}) {  // antlers
        cairo_move_to(cr, cx + side * 10 * u, cy - 14 * u);
        cairo_curve_to(cr, cx + side * 30 * u, cy - 40 * u, cx + side * 50 * u, cy - 30 * u, cx + side * 48 * u, cy - 48 * u);
        for (int t = 0; t < 3; ++t) {
            // The three tines are added to the same path as the main beam, so the one stroke below
            // draws the whole antler in one colour and width.
            cairo_move_to(cr, cx + side * (26 + t * 8) * u, cy - (30 + t * 3) * u);
            cairo_line_to(cr, cx + side * (24 + t * 9) * u, cy - (46 + t * 2) * u);
        }
        edge(cr, palette::kParchment.shade(0.85), 6 * u);
    }
    cairo_move_to(cr, cx - 14 * u, cy - 20 * u);  // the head
    cairo_curve_to(cr, cx - 20 * u, cy + 10 * u, cx - 12 * u, cy + 30 * u, cx, cy + 34 * u);
    cairo_curve_to(cr, cx + 12 * u, cy + 30 * u, cx + 20 * u, cy + 10 * u, cx + 14 * u, cy - 20 * u);
    cairo_close_path(cr);
    linearFill(cr, cx - 20 * u, 0, cx + 20 * u, 0, fur.shade(1.2), fur.shade(0.7));
    cairo_new_path(cr);
    for (const double side : {-1.0, 1.0}) {
        cairo_arc(cr, cx + side * 8 * u, cy - 6 * u, 2.5 * u, 0, 2 * kPi);
        setColor(cr, rgb(10, 6, 4));
        cairo_fill(cr);
        cairo_arc(cr, cx + side * 4 * u, cy + 28 * u, 1.8 * u, 0, 2 * kPi);  // nostrils
        cairo_fill(cr);
    }
}

// Once won, the board shows the compartment that opened in its middle.
void dartboard(cairo_t* cr, Box b, bool open) {
    const double r = std::min(b.w, b.h) * 0.45;
    const double cx = b.cx(), cy = b.cy();
    cairo_arc(cr, cx + 4, cy + 6, r, 0, 2 * kPi);
    setColor(cr, rgb(0, 0, 0), 0.4);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    setColor(cr, rgb(20, 20, 20));
    cairo_fill(cr);
    for (int i = 0; i < 20; ++i) {
        const double a0 = i * kPi / 10 - kPi / 20, a1 = a0 + kPi / 10;
        for (const auto& [inner, outer, red] :
             {std::tuple{0.12, 0.58, false}, std::tuple{0.58, 0.64, true}, std::tuple{0.64, 0.92, false},
              std::tuple{0.92, 0.98, true}}) {
            cairo_arc(cr, cx, cy, r * outer, a0, a1);
            // A ring piece is walked along the outer arc and back along the inner one; cairo joins
            // the two with a straight line, and closing the path adds the other side.
            cairo_arc_negative(cr, cx, cy, r * inner, a1, a0);
            cairo_close_path(cr);
            const bool dark = i % 2 == 0;
            // red marks the two narrow rings, 0.58 to 0.64 and 0.92 to 0.98 of the radius. They
            // alternate between red and green where the wide fields alternate between dark and
            // pale, in step with the sector's number.
            if (red)
                setColor(cr, dark ? rgb(180, 30, 30) : rgb(30, 120, 50));
            else
                setColor(cr, dark ? rgb(30, 24, 20) : rgb(230, 214, 170));
            cairo_fill(cr);
        }
    }
    cairo_arc(cr, cx, cy, r * 0.12, 0, 2 * kPi);
    setColor(cr, rgb(30, 120, 50));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r * 0.05, 0, 2 * kPi);
    setColor(cr, rgb(180, 30, 30));
    cairo_fill(cr);
    if (open) {
        const double w = r * 1.1, h = r * 0.7;
        roundedRect(cr, cx - w / 2, cy - h / 2, w, h, 6);
        setColor(cr, rgb(14, 10, 8));
        cairo_fill_preserve(cr);
        edge(cr, palette::kBrassDark, 3);
    }
}

void stairs(cairo_t* cr, Box b, Rng& rng) {
    const int steps = 6;
    for (int i = 0; i < steps; ++i) {
        const double y = b.y + b.h * i / steps;
        // The left end moves in towards the top: the first step, at the top, starts 25% of the
        // width in, the last at 0, and all end at the right side. The lower steps are also
        // lighter, from 0.70 to 0.95.
        const double x = b.x + b.w * 0.3 * (steps - 1 - i) / steps;
        woodPlanks(cr, x, y, b.x + b.w - x, b.h / steps, true, b.h / steps, palette::kWood.shade(0.7 + 0.05 * i), rng);
    }
}

void stove(cairo_t* cr, Box b, Rng& rng) {
    shadow(cr, b, 6);
    roundedRect(cr, b.x, b.y + b.h * 0.2, b.w, b.h * 0.8, 6);
    linearFill(cr, b.x, 0, b.x + b.w, 0, rgb(70, 70, 74), rgb(24, 24, 26));
    cairo_new_path(cr);
    const Box door = inset({b.x, b.y + b.h * 0.45, b.w, b.h * 0.45}, 0.2, 0.15);
    roundedRect(cr, door.x, door.y, door.w, door.h, 4);
    setColor(cr, rgb(20, 10, 6));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_rectangle(cr, door.x, door.y, door.w, door.h);
    cairo_clip(cr);
    flames(cr, door.x, door.x + door.w, door.y + door.h, door.h * 0.8, 4, rng);
    cairo_restore(cr);
    // The pot is 26% high and the stove's body starts at 20%, so the pot overlaps it and seems to
    // stand on the plate.
    const Box pot = {b.x + b.w * 0.25, b.y, b.w * 0.5, b.h * 0.26};  // a pot on top
    roundedRect(cr, pot.x, pot.y, pot.w, pot.h, pot.h * 0.2);
    linearFill(cr, pot.x, 0, pot.x + pot.w, 0, palette::kSteel, palette::kIron.shade(0.6));
    cairo_new_path(cr);
    for (int i = 0; i < 3; ++i) {  // steam
        cairo_move_to(cr, pot.x + pot.w * (0.3 + 0.2 * i), pot.y);
        cairo_curve_to(cr, pot.x + pot.w * (0.2 + 0.2 * i), pot.y - 12, pot.x + pot.w * (0.4 + 0.2 * i), pot.y - 20, pot.x + pot.w * (0.3 + 0.2 * i), pot.y - 30);
        edge(cr, rgb(240, 240, 240), 2);
        setColor(cr, rgb(240, 240, 240), 0.5);
    }
}

void sink(cairo_t* cr, Box b) {
    const Box basin = {b.x, b.y + b.h * 0.4, b.w, b.h * 0.5};
    shadow(cr, basin, 8);
    roundedRect(cr, basin.x, basin.y, basin.w, basin.h, basin.h * 0.3);
    linearFill(cr, 0, basin.y, 0, basin.y + basin.h, rgb(235, 235, 225), rgb(160, 160, 150));
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, basin.cx(), basin.y + basin.h * 0.25);
    cairo_scale(cr, basin.w * 0.42, basin.h * 0.15);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    setColor(cr, rgb(110, 130, 140));
    cairo_fill(cr);
    const double u = unit(b);  // the tap
    // The tap is one open line: up from the basin, across and a short way down. It ends at 25% of
    // the height, above the basin that starts at 40%.
    cairo_move_to(cr, b.cx(), basin.y);
    cairo_line_to(cr, b.cx(), b.y + b.h * 0.12);
    cairo_line_to(cr, b.cx() + b.w * 0.15, b.y + b.h * 0.12);
    cairo_line_to(cr, b.cx() + b.w * 0.15, b.y + b.h * 0.25);
    edge(cr, palette::kBrass, u * 2);
}

void hooks(cairo_t* cr, Box b) {
    cairo_rectangle(cr, b.x, b.y, b.w, b.h * 0.08);
    linearFill(cr, 0, b.y, 0, b.y + b.h * 0.08, palette::kWoodLight, palette::kWoodDark);
    cairo_new_path(cr);
    const Rgb coat = rgb(90, 70, 50);
    cairo_move_to(cr, b.cx() - b.w * 0.15, b.y + b.h * 0.08);
    cairo_line_to(cr, b.cx() + b.w * 0.15, b.y + b.h * 0.08);
    cairo_line_to(cr, b.cx() + b.w * 0.35, b.y + b.h);
    cairo_line_to(cr, b.cx() - b.w * 0.35, b.y + b.h);
    cairo_close_path(cr);
    linearFill(cr, b.x, 0, b.x + b.w, 0, coat.shade(1.2), coat.shade(0.6));
    edge(cr, coat.shade(0.4), 1.5);
    brassDisc(cr, b.cx(), b.y + b.h * 0.05, std::max(3.0, b.w * 0.04));
}

void bed(cairo_t* cr, Box b, Rng& rng) {
    shadow(cr, b, 8);
    roundedRect(cr, b.x, b.y + b.h * 0.3, b.w, b.h * 0.7, 10);
    linearFill(cr, 0, b.y, 0, b.y + b.h, rgb(150, 40, 40), rgb(80, 20, 20));
    cairo_new_path(cr);
    for (int i = 0; i < 4; ++i) {  // a quilt's squares
        cairo_move_to(cr, b.x + b.w * i / 4, b.y + b.h * 0.3);
        cairo_line_to(cr, b.x + b.w * i / 4, b.y + b.h);
        edge(cr, rgb(220, 190, 120), 1);
    }
    roundedRect(cr, b.x + b.w * 0.1, b.y, b.w * 0.35, b.h * 0.35, b.h * 0.12);
    linearFill(cr, 0, b.y, 0, b.y + b.h * 0.35, palette::kCream, rgb(200, 190, 160));
    cairo_new_path(cr);
    (void)rng;
}

void sack(cairo_t* cr, Box b) {
    Rng none(0);
    // A sack is the flour item drawn into the spot, with its label. drawItem keeps the
    // proportions, so this kind may leave part of the box empty.
    drawItem(cr, "flour", b, none);
}

void balloons(cairo_t* cr, Box b, bool popped) {
    const Rgb colours[] = {rgb(200, 40, 40), rgb(40, 90, 200), rgb(230, 190, 40)};
    for (int i = 0; i < 3; ++i) {
        const double cx = b.x + b.w * (0.25 + 0.25 * i), cy = b.y + b.h * (0.28 + 0.08 * (i % 2));
        const double r = std::min(b.w * 0.16, b.h * 0.2);
        cairo_move_to(cr, cx, cy + r * 1.2);
        cairo_curve_to(cr, cx - r * 0.3, b.y + b.h * 0.7, cx + r * 0.3, b.y + b.h * 0.85, cx, b.y + b.h);
        edge(cr, rgb(230, 230, 230), 1.2);
        // Popped balloons keep their strings; only the body is replaced by four strips that spread
        // from -0.45 r to 0.45 r.
        if (popped) {  // shreds of rubber
            for (int s = 0; s < 4; ++s) {
                cairo_move_to(cr, cx, cy + r);
                cairo_line_to(cr, cx + (s - 1.5) * r * 0.3, cy + r * (1.3 + 0.1 * s));
                edge(cr, colours[i], 4);
            }
        } else {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, r, r * 1.2);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            linearFill(cr, cx - r, cy - r, cx + r, cy + r, colours[i].shade(1.3), colours[i].shade(0.7));
            cairo_new_path(cr);
            cairo_arc(cr, cx - r * 0.35, cy - r * 0.45, r * 0.18, 0, 2 * kPi);
            setColor(cr, rgb(255, 255, 255), 0.5);
            cairo_fill(cr);
        }
    }
}

void vista(cairo_t* cr, Box b, Rng& rng) {
    cairo_save(cr);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_clip(cr);
    // As in picture, the scene is drawn from its own origin and cut to the box. The frame follows
    // after the restore, because a stroke centred on the border would otherwise lose its outer
    // half to the clip.
    cairo_translate(cr, b.x, b.y);
    townAtDusk(cr, b.w, b.h, 0.5, rng);
    cairo_restore(cr);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    edge(cr, palette::kWoodDark, std::max(4.0, unit(b) * 2));
}

void tool(cairo_t* cr, Box b) {
    const double u = unit(b);
    cairo_move_to(cr, b.x + b.w * 0.3, b.y);
    cairo_line_to(cr, b.x + b.w * 0.6, b.y + b.h * 0.7);
    edge(cr, palette::kWoodLight, u * 2.5);
    cairo_move_to(cr, b.x + b.w * 0.45, b.y + b.h * 0.65);
    cairo_line_to(cr, b.x + b.w * 0.8, b.y + b.h * 0.6);
    cairo_line_to(cr, b.x + b.w * 0.75, b.y + b.h);
    cairo_line_to(cr, b.x + b.w * 0.5, b.y + b.h * 0.95);
    cairo_close_path(cr);
    linearFill(cr, b.x, 0, b.x + b.w, 0, palette::kSteel, palette::kIron);
    cairo_new_path(cr);
}

void button(cairo_t* cr, Box b, std::string_view words, bool onScreen, Rng& rng) {
    shadow(cr, b, 12);
    if (!onScreen) {  // in a room: a painted sign board with the publisher's star
        cairo_save(cr);
        roundedRect(cr, b.x, b.y, b.w, b.h, 12);
        cairo_clip(cr);
        woodPlanks(cr, b.x, b.y, b.w, b.h, true, std::max(20.0, b.h / 4), palette::kWoodLight.shade(0.8), rng);
        cairo_restore(cr);
        brassFrame(cr, b.x, b.y, b.w, b.h, 12, 6);
        star(cr, b.cx(), b.cy() - b.h * 0.08, std::min(b.w, b.h) * 0.3, std::min(b.w, b.h) * 0.12);
        setColor(cr, palette::kBrass);
        cairo_fill(cr);
        return;
    }
    cairo_save(cr);
    roundedRect(cr, b.x, b.y, b.w, b.h, 12);
    cairo_clip(cr);
    // words is already lower case, since drawScenery passes its lowered copy. This caption alone
    // gets the blue sign and the letter; for the others no text is drawn here.
    const bool blue = words.find("facebook") != std::string_view::npos;
    if (blue) {
        setColor(cr, rgb(59, 89, 152));
        cairo_paint(cr);
    } else {
        woodPlanks(cr, b.x, b.y, b.w, b.h, true, b.h / 2, palette::kWoodDark, rng);
    }
    cairo_restore(cr);
    brassFrame(cr, b.x, b.y, b.w, b.h, 12, 5);
    if (blue) text(cr, "f", b.cx(), b.y + b.h * 0.75, b.h * 0.7, rgb(255, 255, 255), Align::Centre, true, false);
}

void cartridges(cairo_t* cr, Box b) {
    const int n = 6;
    for (int i = 0; i < n; ++i) {
        // Dividing by n + 1 leaves a margin: at a width of 140 a slot is 20, the cartridges start
        // at 10, 30 and so on up to 110, and the last ends at 126.
        const double w = b.w / (n + 1), x = b.x + w * (i + 0.5), y = b.y + b.h * 0.25;
        roundedRect(cr, x, y + b.h * 0.2, w * 0.8, b.h * 0.55, 2);
        linearFill(cr, x, 0, x + w * 0.8, 0, palette::kBrassLight, palette::kBrassDark);
        cairo_new_path(cr);
        cairo_move_to(cr, x, y + b.h * 0.2);
        cairo_curve_to(cr, x, y, x + w * 0.8, y, x + w * 0.8, y + b.h * 0.2);
        cairo_close_path(cr);
        linearFill(cr, x, 0, x + w * 0.8, 0, rgb(190, 120, 80), rgb(110, 60, 40));
        cairo_new_path(cr);
    }
}

// A light plate behind a safe's digit, which the game writes in black on top.
void dial(cairo_t* cr, Box b) {
    shadow(cr, b, 10);
    roundedRect(cr, b.x, b.y, b.w, b.h, 10);
    linearFill(cr, 0, b.y, 0, b.y + b.h, palette::kCream, palette::kParchment.shade(0.8));
    edge(cr, palette::kBrassDark, 2);
    brassFrame(cr, b.x, b.y, b.w, b.h, 10, 6);
    for (const double y : {b.y + 12.0, b.y + b.h - 12.0}) {  // the turn marks
        // The arms lie 6 below the tip in the upper half and 6 above it in the lower, so one mark
        // points up and the other down. This needs a box more than 24 high; at less, the first
        // mark is no longer above the centre.
        cairo_move_to(cr, b.cx() - 10, y + (y < b.cy() ? 6 : -6));
        cairo_line_to(cr, b.cx(), y);
        cairo_line_to(cr, b.cx() + 10, y + (y < b.cy() ? 6 : -6));
        edge(cr, palette::kBrassDark, 2);
    }
}

void safe(cairo_t* cr, Box b, bool open) {
    shadow(cr, b, 8);
    roundedRect(cr, b.x, b.y, b.w, b.h, 8);
    linearFill(cr, b.x, b.y, b.x + b.w, b.y + b.h, rgb(82, 86, 92), rgb(30, 32, 36));
    cairo_new_path(cr);
    const Box in = inset(b, 0.1, 0.1);
    if (open) {
        roundedRect(cr, in.x, in.y, in.w, in.h, 4);
        setColor(cr, rgb(16, 12, 10));
        cairo_fill(cr);
        cairo_rectangle(cr, in.x, in.cy(), in.w, in.h * 0.03);  // a shelf inside
        setColor(cr, rgb(60, 60, 64));
        cairo_fill(cr);
        // The open door stands outside the box, 8% of its width to the right. The return then
        // skips the closed front with its ring and wheel.
        cairo_rectangle(cr, b.x + b.w, b.y, b.w * 0.08, b.h);  // the door swung open
        linearFill(cr, b.x + b.w, 0, b.x + b.w * 1.08, 0, rgb(82, 86, 92), rgb(30, 32, 36));
        cairo_new_path(cr);
        return;
    }
    roundedRect(cr, in.x, in.y, in.w, in.h, 6);
    edge(cr, palette::kBrass, std::max(2.0, b.w * 0.02));
    const double r = std::min(b.w, b.h) * 0.2;
    brassDisc(cr, b.cx(), b.cy(), r);
    for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6;
        cairo_move_to(cr, b.cx() + r * 0.7 * std::cos(a), b.cy() + r * 0.7 * std::sin(a));
        cairo_line_to(cr, b.cx() + r * 0.9 * std::cos(a), b.cy() + r * 0.9 * std::sin(a));
        edge(cr, palette::kBrassDark.shade(0.6), 1.5);
    }
}

void wall(cairo_t* cr, Box b) {
    // a hanging horseshoe in a faint frame: enough to show the spot is there
    roundedRect(cr, b.x + 6, b.y + 6, b.w - 12, b.h - 12, 8);
    setColor(cr, palette::kDust, 0.07);
    // The path is kept so that the same rounded frame can be stroked after this very faint fill.
    // The inset takes 12 off the box in each direction, so the spot must be larger than that.
    cairo_fill_preserve(cr);
    setColor(cr, palette::kWoodDark, 0.5);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    const double r = std::min(b.w, b.h) * 0.12;
    cairo_arc_negative(cr, b.cx(), b.cy(), r, kPi * 0.8, kPi * 0.2);
    edge(cr, palette::kIron, r * 0.35);
}

void floorSpot(cairo_t* cr, Box b) {
    // a patch of boards worn pale by boots, with a brass-headed nail or two
    cairo_pattern_t* g = cairo_pattern_create_radial(b.cx(), b.cy(), 0, b.cx(), b.cy(), std::max(b.w, b.h) / 2);
    cairo_pattern_add_color_stop_rgba(g, 0, palette::kDust.r, palette::kDust.g, palette::kDust.b, 0.22);
    cairo_pattern_add_color_stop_rgba(g, 1, palette::kDust.r, palette::kDust.g, palette::kDust.b, 0);
    cairo_save(cr);
    cairo_translate(cr, b.cx(), b.cy());
    // Scaling between the two moves flattens the circle about the box's centre: 200 by 80 gives
    // 0.4, so half axes of 100 and 40. max keeps a box without width from dividing by zero.
    cairo_scale(cr, 1, b.h / std::max(1.0, b.w));
    cairo_translate(cr, -b.cx(), -b.cy());
    cairo_arc(cr, b.cx(), b.cy(), b.w / 2, 0, 2 * kPi);
    cairo_restore(cr);
    // Set after the restore, so the gradient isn't flattened with the path: cairo ties a pattern
    // to the transform in force when it becomes the source.
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    for (const double f : {0.35, 0.65}) brassDisc(cr, b.x + b.w * f, b.cy() + b.h * (f - 0.5) * 0.4, 3);
}

// The foot of a door and the dark slit under it, with the paper pushed under
// once it has been put down.
void gap(cairo_t* cr, Box b, bool paperDown, Rng& rng) {
    // The door takes the upper 45%, the slit the next 15%, and the floor below is left as the
    // background.
    const double slitTop = b.y + b.h * 0.45, slitBottom = b.y + b.h * 0.6;
    woodPlanks(cr, b.x, b.y, b.w, slitTop - b.y, false, std::max(16.0, b.w / 8), palette::kWood.shade(0.85), rng);
    cairo_rectangle(cr, b.x, slitTop - 6, b.w, 6);  // the door's bottom rail
    setColor(cr, palette::kWoodDark.shade(0.6));
    cairo_fill(cr);
    cairo_rectangle(cr, b.x, slitTop, b.w, slitBottom - slitTop);
    setColor(cr, rgb(8, 4, 2));
    cairo_fill(cr);
    if (paperDown) {
        // The sheet starts just below the top of the slit and widens from 70% to 84% of the width
        // towards the viewer, so it seems to lie on the floor and come out from under the door.
        cairo_move_to(cr, b.x + b.w * 0.15, slitTop + 4);
        cairo_line_to(cr, b.x + b.w * 0.85, slitTop + 4);
        cairo_line_to(cr, b.x + b.w * 0.92, b.y + b.h * 0.95);
        cairo_line_to(cr, b.x + b.w * 0.08, b.y + b.h * 0.95);
        cairo_close_path(cr);
        linearFill(cr, 0, b.y, 0, b.y + b.h, palette::kParchment, palette::kParchment.shade(0.8));
        cairo_new_path(cr);
    }
}

void sheet(cairo_t* cr, Box b, std::string_view words) {
    paper(cr, b, true);
    if (words.find("tune") == std::string_view::npos) return;
    // the tune, as the flour shows it
    // in the upper part of the sheet, clear of a caption written across its middle
    const double size = fitText(cr, "C  D#  E  F#  G", b.w * 0.66, b.h * 0.26);
    // Text is placed by its baseline, so about a third of the size is added to bring the middle of
    // the letters to 36% of the height.
    text(cr, "C  D#  E  F#  G", b.cx(), b.y + b.h * 0.36 + size * 0.35, size, palette::kInk, Align::Centre, true);
}

// One piece of a key of the keyboard close-up. A key is often several rectangles,
// so the pieces are filled flat and only faintly edged, and each note has its own
// tint, so neighbouring keys stay apart while the pieces of one key merge.
void pianoKey(cairo_t* cr, Box b, const std::string& note) {
    const bool sharp = note.ends_with("sharp");
    // The hash depends on the name alone, so all pieces of one key get the same factor, one of
    // 0.9, 0.95 and 1.0.
    const double tint = 0.9 + 0.05 * static_cast<double>(hashName(note) % 3);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    if (sharp)
        setColor(cr, rgb(40, 32, 28).shade(tint));
    else
        setColor(cr, rgb(246, 238, 218).shade(tint));
    cairo_fill_preserve(cr);
    setColor(cr, rgb(90, 70, 50), 0.3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void brokenKeys(cairo_t* cr, Box b) {
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    linearFill(cr, 0, b.y, 0, b.y + b.h, rgb(200, 186, 150), rgb(150, 130, 100));
    edge(cr, rgb(90, 80, 70), 1.5);
    cairo_move_to(cr, b.x + b.w * 0.2, b.y);  // cracks
    cairo_line_to(cr, b.x + b.w * 0.45, b.y + b.h * 0.4);
    cairo_line_to(cr, b.x + b.w * 0.3, b.y + b.h * 0.7);
    cairo_move_to(cr, b.x + b.w * 0.7, b.y + b.h * 0.2);
    cairo_line_to(cr, b.x + b.w * 0.55, b.y + b.h * 0.9);
    edge(cr, rgb(60, 40, 30), 2);
}

bool isNote(const std::string& words) {
    // A note is exactly one letter from a to g, or that letter followed by " sharp", which makes 7
    // characters. The exact length keeps captions such as "bed" out. Upper case would fail, so the
    // caption must be lowered first.
    return (words.size() == 1 && words[0] >= 'a' && words[0] <= 'g') ||
           (words.size() == 7 && words.ends_with(" sharp") && words[0] >= 'a' && words[0] <= 'g');
}

void generic(cairo_t* cr, Box b, Rng& rng) {
    shadow(cr, b, 10);
    roundedRect(cr, b.x, b.y, b.w, b.h, 10);
    setColor(cr, palette::kWoodDark.shade(rng.range(0.8, 1.2)), 0.85);
    cairo_fill(cr);
    // The frame is 6% of the shorter side, held between 2 and 8: 100 by 50 gives 3.
    brassFrame(cr, b.x, b.y, b.w, b.h, 10, std::clamp(std::min(b.w, b.h) * 0.06, 2.0, 8.0));
}

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower is only defined for values of unsigned char and EOF, so the lambda takes
    // unsigned char: a byte of a non-ASCII letter could otherwise arrive as a negative number.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

Kind kindOf(const std::string& words) {
    // Notes are tested first because no vocabulary word would match them: "c sharp" would end as
    // Generic.
    if (isNote(words)) return Kind::PianoKey;
    for (const auto& [word, kind] : vocabulary())
        if (words.find(word) != std::string::npos) return kind;
    return Kind::Generic;
}

}  // namespace

// The caller's colour, line settings, clip and transform come back with the restore; its current
// path does not, as cairo doesn't save it. Some kinds paint beyond the box, for example with
// shadows, glows and opened doors, so neighbouring spots can be touched.
void drawScenery(cairo_t* cr, std::string_view caption, Box b, const SceneState& state, Rng& rng) {
    const std::string words = lower(caption);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Flags that aren't set mean the untouched state, so an empty SceneState gives a closed door
    // with its handle, a key in the lock and a whole jar. A misspelt flag name isn't noticed: isOn
    // simply returns false.
    switch (kindOf(words)) {
        case Kind::Darkness:
            cairo_rectangle(cr, b.x, b.y, b.w, b.h);
            setColor(cr, rgb(4, 3, 2), 0.85);
            cairo_fill(cr);
            break;
        case Kind::Gap: gap(cr, b, state.isOn("paperPlaced"), rng); break;
        case Kind::Wall: wall(cr, b); break;
        case Kind::Floor: floorSpot(cr, b); break;
        case Kind::Door:
            door(cr, b, state.isOn("doorUnlocked"), !state.isOn("doorHandleRemoved"), rng);
            break;
        case Kind::Lock:
            lockPlate(cr, b, !state.isOn("keyDropped"), !state.isOn("doorHandleRemoved"));
            break;
        case Kind::Window: window(cr, b, state.isOn("windowHandlePlaced"), rng); break;
        case Kind::Lamp: lamp(cr, b); break;
        case Kind::Candle: candle(cr, b); break;
        case Kind::Bottles: bottles(cr, b, rng); break;
        case Kind::Glasses: glasses(cr, b); break;
        case Kind::Table: table(cr, b, rng, words.find("poker") != std::string::npos); break;
        case Kind::Sheet: sheet(cr, b, words); break;
        case Kind::Chair: chair(cr, b); break;
        case Kind::Crate: crate(cr, b, rng); break;
        case Kind::Shelves: shelves(cr, b, rng); break;
        case Kind::Cabinet:
            // The paper is shown inside only while it hasn't been taken and no row of the view
            // draws it, since it would otherwise appear twice. The screwdriver in the jar follows
            // the same rule.
            cabinet(cr, b, state.isOn("cabinetOpen"),
                    !state.taken("paper") && !state.ownSpots.contains("paper"), rng);
            break;
        case Kind::Plate: plate(cr, b); break;
        case Kind::Paper: paper(cr, b, state.isOn("paperPulled")); break;
        case Kind::Poster: poster(cr, b); break;
        case Kind::Picture: picture(cr, b, rng); break;
        case Kind::Mirror: mirror(cr, b); break;
        case Kind::Barrel: barrel(cr, b, rng); break;
        case Kind::Fireplace: fireplace(cr, b, rng); break;
        case Kind::Counter: counter(cr, b, rng); break;
        case Kind::Jar:
            jar(cr, b, state.isOn("jarBroken"),
                !state.taken("screwdriver") && !state.ownSpots.contains("screwdriver"));
            break;
        case Kind::Clock: clock(cr, b); break;
        case Kind::Piano: piano(cr, b, state.isOn("pianoOpen"), rng); break;
        case Kind::Keys: keys(cr, b); break;
        case Kind::Stones: stones(cr, b, rng); break;
        case Kind::Moose: moose(cr, b); break;
        case Kind::Dartboard: dartboard(cr, b, state.isOn("wonDarts")); break;
        case Kind::Stairs: stairs(cr, b, rng); break;
        case Kind::Stove: stove(cr, b, rng); break;
        case Kind::Sink: sink(cr, b); break;
        case Kind::Hooks: hooks(cr, b); break;
        case Kind::Bed: bed(cr, b, rng); break;
        case Kind::Sack: sack(cr, b); break;
        case Kind::Balloons: balloons(cr, b, state.isOn("balloonsPopped")); break;
        case Kind::Vista: vista(cr, b, rng); break;
        case Kind::Tool: tool(cr, b); break;
        case Kind::Button: button(cr, b, words, state.screen, rng); break;
        case Kind::Cartridges: cartridges(cr, b); break;
        case Kind::Dial: dial(cr, b); break;
        case Kind::StuckDigits:
            dial(cr, inset(b, 0.02, 0.05));
            break;
        case Kind::Safe:
            safe(cr, b, state.isOn("pov3SafeUnlocked"));
            break;
        // The result can be ignored, because itemFor returns only keys that drawItem knows.
        case Kind::Item: drawItem(cr, itemFor(words), b, rng); break;
        case Kind::PianoKey: pianoKey(cr, b, words); break;
        case Kind::BrokenKeys: brokenKeys(cr, b); break;
        case Kind::Generic: generic(cr, b, rng); break;
    }
    cairo_restore(cr);
}

}  // namespace dv::artgen

namespace dv::artgen {

// The caption may be in upper or lower case, but flag must match exactly. The answer depends on
// the kind, not on single words: "safe door" is a Safe and so reacts to pov3SafeUnlocked, while
// doorUnlocked gives false for it.
bool sceneryShows(std::string_view caption, std::string_view flag) {
    const std::string words = lower(caption);
    struct Shows {
        Kind kind;
        const char* flag;
    };
    // Each row mirrors an isOn call in the switch of drawScenery. A flag handled there but missing
    // here would be reported as one the scenery doesn't draw. Taken items aren't flags and so have
    // no rows.
    static constexpr Shows kShows[] = {
        {Kind::Safe, "pov3SafeUnlocked"},
        {Kind::Door, "doorUnlocked"},      {Kind::Door, "doorHandleRemoved"},
        {Kind::Lock, "keyDropped"},        {Kind::Lock, "doorHandleRemoved"},
        {Kind::Window, "windowHandlePlaced"}, {Kind::Cabinet, "cabinetOpen"},
        {Kind::Paper, "paperPulled"},      {Kind::Jar, "jarBroken"},
        {Kind::Piano, "pianoOpen"},        {Kind::Balloons, "balloonsPopped"},
        {Kind::Gap, "paperPlaced"},        {Kind::Dartboard, "wonDarts"},
    };
    const Kind kind = kindOf(words);
    return std::any_of(std::begin(kShows), std::end(kShows),
                       [&](const Shows& s) { return s.kind == kind && flag == s.flag; });
}

}  // namespace dv::artgen
