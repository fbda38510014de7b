// The inventory items, each drawn in a 170 × 100 design box centred on the origin
// and scaled into the box it is given.
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "paint.h"
#include "props.h"

namespace dv::artgen {
namespace {

// Draws single objects as cairo vector pictures in a fixed design space of 170 by 100 units around
// the origin. drawItem is the entry: it moves and scales the context so that this space fits the
// caller's box, then picks a drawing function by an exact key. The drawing functions build on
// shape and outline, which fill and stroke the current path and leave it empty for the next part.
// Parts are painted from back to front, so the order of the calls decides what covers what.
// Functions that turn or move the context save and restore it themselves.
constexpr double kPi = std::numbers::pi;
// The drawing functions below use plain numbers in this space, x from about -85 to 85 and y from
// about -50 to 50. Changing these constants only changes the scale in drawItem, not the drawings,
// so the pictures would then overflow or underfill their boxes.
constexpr double kDesignW = 170, kDesignH = 100;

// cairo_stroke uses up the current path, so the next part starts with none and can't be joined to
// this one. The width is in design units and grows with the item: in a box of 340 by 200 the scale
// is 2 and the default 1.6 becomes 3.2.
void outline(cairo_t* cr, Rgb c, double width = 1.6) {
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Fill first, stroke second: linearFill keeps the path, so outline can stroke the same rounded
// rectangle. The gradient runs from top to bottom, or from left to right when vertical is false,
// which suits upright round bodies.
void shape(cairo_t* cr, double x, double y, double w, double h, double r, Rgb light, Rgb dark,
           bool vertical = true) {
    roundedRect(cr, x, y, w, h, r);
    if (vertical)
        linearFill(cr, 0, y, 0, y + h, light, dark);
    else
        linearFill(cr, x, 0, x + w, 0, light, dark);
    outline(cr, dark.shade(0.55));
}

const Rgb kSkin = rgb(228, 182, 142);
const Rgb kSteelLight = rgb(205, 208, 214);
const Rgb kGripWood = rgb(120, 62, 30);

void hand(cairo_t* cr) {
    const Rgb dark = kSkin.shade(0.75);
    cairo_save(cr);
    cairo_rotate(cr, -0.15);
    const double fingers[4][2] = {{-27, 40}, {-12, 46}, {3, 44}, {18, 36}};
    // Each pair holds a finger's left edge and its length above y = -5. The height adds 10, so
    // every finger ends at y = 5 whatever its length: for 40 the top is -45 and the height 50. The
    // palm is painted last, starts at -12 and covers the final 17 units.
    for (const auto& f : fingers) shape(cr, f[0], -5 - f[1], 14, f[1] + 10, 7, kSkin, dark);
    cairo_save(cr);
    cairo_translate(cr, -32, 18);
    cairo_rotate(cr, -0.9);
    shape(cr, -7, -30, 15, 34, 7, kSkin, dark);
    cairo_restore(cr);
    shape(cr, -32, -12, 66, 54, 20, kSkin, dark);
    cairo_restore(cr);
}

// Painted from back to front: grip, barrel, frame, hammer, guard and trigger, then the cylinder
// over the frame. The loaded and the empty gun share all of this, and loaded only adds the brass
// rims at the end, so both pictures line up exactly.
void revolver(cairo_t* cr, bool loaded) {
    // grip
    cairo_move_to(cr, -38, -4);
    cairo_line_to(cr, -12, -4);
    cairo_curve_to(cr, -14, 14, -20, 34, -28, 44);
    cairo_line_to(cr, -54, 40);
    cairo_curve_to(cr, -48, 26, -42, 10, -38, -4);
    cairo_close_path(cr);
    linearFill(cr, -54, 0, -12, 0, kGripWood.shade(1.2), kGripWood.shade(0.7));
    outline(cr, kGripWood.shade(0.4));
    for (int i = 0; i < 4; ++i) {  // checkering
        cairo_move_to(cr, -40 + i * 4, 6 + i * 7);
        cairo_line_to(cr, -24 + i * 2, 4 + i * 7);
        setColor(cr, kGripWood.shade(0.45), 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    // barrel and frame
    shape(cr, 10, -30, 72, 12, 3, kSteelLight, palette::kIron);
    shape(cr, 74, -34, 5, 5, 1, kSteelLight, palette::kIron);  // front sight
    shape(cr, -40, -32, 52, 30, 6, kSteelLight.shade(0.95), palette::kIron.shade(0.9));
    // hammer spur
    cairo_move_to(cr, -40, -28);
    cairo_line_to(cr, -54, -40);
    cairo_line_to(cr, -46, -26);
    cairo_close_path(cr);
    linearFill(cr, -54, -40, -40, -26, kSteelLight, palette::kIron);
    outline(cr, palette::kIron.shade(0.5), 1.2);
    // trigger and guard
    cairo_arc(cr, -14, 4, 11, 0, kPi);
    outline(cr, palette::kIron.shade(0.7), 3);
    cairo_move_to(cr, -16, -2);
    cairo_curve_to(cr, -14, 4, -18, 8, -20, 10);
    outline(cr, palette::kIron.shade(0.5), 2.5);
    // cylinder
    shape(cr, -24, -36, 34, 36, 7, kSteelLight.shade(1.05), palette::kIron.shade(0.8));
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, -18, -29 + i * 11);
        cairo_line_to(cr, 4, -29 + i * 11);
        outline(cr, palette::kIron.shade(0.6), 1.4);
    }
    if (loaded) {  // cartridge rims showing at the back of the chambers
        for (int i = 0; i < 3; ++i) {
            // The rims use the same step of 11 as the lines on the cylinder: a rim from -33 to -25
            // is centred on the line at -29, the next on -18, then -7. They reach from x = -29 to
            // -23 and so overlap the cylinder's left edge at -24 by one unit.
            roundedRect(cr, -29, -33 + i * 11, 6, 8, 1.5);
            linearFill(cr, -29, 0, -23, 0, palette::kBrassLight, palette::kBrassDark);
            outline(cr, palette::kBrassDark.shade(0.6), 0.8);
        }
    }
}

void hammerTool(cairo_t* cr) {
    cairo_save(cr);
    cairo_rotate(cr, -0.25);
    shape(cr, -78, -6, 122, 12, 5, palette::kWoodLight, palette::kWood.shade(0.8));
    shape(cr, 34, -26, 20, 52, 3, kSteelLight, palette::kIron);
    cairo_move_to(cr, 54, -22);  // claw
    cairo_curve_to(cr, 70, -22, 78, -12, 80, -2);
    cairo_line_to(cr, 72, -4);
    cairo_curve_to(cr, 68, -12, 62, -14, 54, -12);
    cairo_close_path(cr);
    linearFill(cr, 54, -22, 80, 0, kSteelLight, palette::kIron);
    outline(cr, palette::kIron.shade(0.5));
    shape(cr, 24, -18, 10, 36, 2, kSteelLight, palette::kIron);  // striking face
    cairo_restore(cr);
}

void dart(cairo_t* cr, double angle, double dx, double dy) {
    cairo_save(cr);
    // Translate comes before rotate, so dx and dy are measured in the unturned design space.
    // drawItem relies on this to spread two or three darts up and down while giving each its own
    // angle.
    cairo_translate(cr, dx, dy);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 78, 0);  // point
    cairo_line_to(cr, 44, -2.5);
    cairo_line_to(cr, 44, 2.5);
    cairo_close_path(cr);
    linearFill(cr, 44, -3, 44, 3, kSteelLight, palette::kIron);
    outline(cr, palette::kIron.shade(0.5), 0.8);
    shape(cr, 8, -5, 38, 10, 4, palette::kBrassLight, palette::kBrassDark);  // barrel
    for (int i = 0; i < 5; ++i) {
        cairo_move_to(cr, 14 + i * 6, -5);
        cairo_line_to(cr, 14 + i * 6, 5);
        outline(cr, palette::kBrassDark.shade(0.7), 0.8);
    }
    shape(cr, -30, -2, 40, 4, 2, rgb(60, 60, 60), rgb(20, 20, 20));  // shaft
    const Rgb flight = rgb(196, 40, 36);
    for (const double side : {-1.0, 1.0}) {
        cairo_move_to(cr, -10, 0);
        cairo_line_to(cr, -48, side * 17);
        cairo_line_to(cr, -56, side * 15);
        cairo_line_to(cr, -46, 0);
        cairo_close_path(cr);
        linearFill(cr, -56, 0, -10, 0, flight.shade(1.2), flight.shade(0.7));
        outline(cr, flight.shade(0.4), 1);
    }
    cairo_restore(cr);
}

void cigar(cairo_t* cr, bool lit) {
    cairo_save(cr);
    cairo_rotate(cr, -0.12);
    const Rgb leaf = rgb(122, 72, 38);
    shape(cr, -66, -10, 132, 20, 10, leaf.shade(1.25), leaf.shade(0.7));
    for (int i = 0; i < 6; ++i) {  // wrapper seams
        cairo_move_to(cr, -50 + i * 20, -9);
        cairo_line_to(cr, -40 + i * 20, 9);
        outline(cr, leaf.shade(0.6), 0.8);
    }
    shape(cr, 30, -10.5, 14, 21, 2, palette::kBrassLight, palette::kBrassDark);  // band
    cairo_rectangle(cr, 33, -4, 8, 8);
    setColor(cr, rgb(170, 30, 30));
    cairo_fill(cr);
    if (lit) {
        shape(cr, -68, -9, 12, 18, 6, rgb(160, 160, 150), rgb(90, 90, 86));  // ash
        // The gradient runs from radius 1 to radius 22 and its last stop has alpha 0. The arc that
        // is filled has the same radius of 22, so the glow fades out right at its edge and no ring
        // shows.
        cairo_pattern_t* glow = cairo_pattern_create_radial(-66, 0, 1, -66, 0, 22);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.9, 0.4, 1);
        cairo_pattern_add_color_stop_rgba(glow, 0.4, 1, 0.4, 0.05, 0.8);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.2, 0, 0);
        cairo_arc(cr, -66, 0, 22, 0, 2 * kPi);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        cairo_move_to(cr, -70, -8);  // smoke
        cairo_curve_to(cr, -80, -20, -60, -30, -72, -46);
        setColor(cr, rgb(220, 220, 220), 0.7);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void card(cairo_t* cr, double angle, const char* face, bool red) {
    cairo_save(cr);
    // The pivot lies below the card: after this move the card spans y from -86 to -28, so turning
    // it swings it along an arc, like cards fanned from one hand.
    cairo_translate(cr, 0, 44);
    cairo_rotate(cr, angle);
    roundedRect(cr, -20, -86, 40, 58, 4);
    setColor(cr, palette::kCream);
    cairo_fill_preserve(cr);
    outline(cr, rgb(90, 80, 70), 1.2);
    text(cr, face, -15, -70, 13, red ? rgb(180, 20, 20) : rgb(20, 20, 20), Align::Left, true, false);
    cairo_restore(cr);
}

void cards(cairo_t* cr) {
    const char* faces[] = {"A\u2660", "K\u2665", "Q\u2663", "J\u2666", "10\u2660"};
    // The angles are -0.56, -0.28, 0, 0.28 and 0.56, and later cards lie over earlier ones. Colour
    // follows from position: the hearts and the diamonds stand at the odd indexes 1 and 3, so a
    // reordered face list must keep them there.
    for (int i = 0; i < 5; ++i) card(cr, (i - 2) * 0.28, faces[i], i % 2 == 1);
}

// Chips go from the bottom up, each 6 units higher and painted over the one before. With base 38
// and count 8 the top chip lies at 38 - 42 = -4. A count of zero draws nothing.
void chipStack(cairo_t* cr, double x, double base, int count, Rgb c) {
    for (int i = 0; i < count; ++i) {
        const double y = base - i * 6;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 1, 0.4);
        cairo_arc(cr, 0, 0, 22, 0, 2 * kPi);
        // cairo keeps the path across restore, with its points already transformed, so the ellipse
        // with half axes of 22 and 8.8 stays. Stroking after the restore gives a line of even
        // width, where stroking under the scale would flatten it.
        cairo_restore(cr);
        linearFill(cr, x - 22, 0, x + 22, 0, c.shade(1.2), c.shade(0.7));
        outline(cr, c.shade(0.4), 1);
        for (int s = -1; s <= 1; ++s) {  // edge stripes
            cairo_rectangle(cr, x + s * 12 - 2, y + 6, 4, 3);
            setColor(cr, palette::kCream);
            cairo_fill(cr);
        }
    }
}

void chips(cairo_t* cr) {
    chipStack(cr, -44, 34, 5, rgb(180, 30, 30));
    chipStack(cr, 0, 38, 8, rgb(30, 60, 150));
    chipStack(cr, 44, 34, 4, rgb(225, 220, 205));
}

// The corners are slightly uneven, so the sheet doesn't look like a perfect rectangle. The
// rotation is undone before returning, so callers that write on the paper must turn the context by
// the same angle again.
void note(cairo_t* cr, double angle, Rgb paper) {
    cairo_save(cr);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, -60, -40);
    cairo_line_to(cr, 58, -44);
    cairo_line_to(cr, 62, 40);
    cairo_line_to(cr, -56, 44);
    cairo_close_path(cr);
    linearFill(cr, -60, -44, 60, 44, paper, paper.shade(0.85));
    outline(cr, paper.shade(0.55), 1.2);
    cairo_restore(cr);
}

void safeCode(cairo_t* cr) {
    note(cr, -0.06, palette::kParchment);
    cairo_save(cr);
    cairo_rotate(cr, -0.06);
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 30);
    cairo_move_to(cr, -44, 12);
    setColor(cr, palette::kInk);
    cairo_show_text(cr, "5 2 2 5");
    // cairo_show_text leaves a current point behind the last glyph. Clearing it gives the
    // underline that follows a path of its own.
    cairo_new_path(cr);
    cairo_move_to(cr, -44, 24);
    cairo_line_to(cr, 44, 22);
    outline(cr, palette::kInk, 1);
    cairo_restore(cr);
}

void knife(cairo_t* cr) {
    cairo_save(cr);
    cairo_rotate(cr, -0.1);
    cairo_move_to(cr, 0, -10);
    cairo_line_to(cr, 62, -9);
    cairo_curve_to(cr, 74, -8, 82, -2, 84, 2);
    cairo_curve_to(cr, 60, 8, 30, 8, 0, 6);
    cairo_close_path(cr);
    linearFill(cr, 0, -10, 0, 8, kSteelLight.shade(1.1), palette::kSteel.shade(0.8));
    outline(cr, palette::kIron.shade(0.6), 1.2);
    shape(cr, -6, -14, 8, 24, 2, palette::kBrassLight, palette::kBrassDark);
    shape(cr, -72, -9, 66, 17, 7, kGripWood.shade(1.3), kGripWood.shade(0.7));
    for (const double x : {-58.0, -36.0, -16.0}) {
        cairo_arc(cr, x, -0.5, 2.5, 0, 2 * kPi);
        setColor(cr, palette::kBrassLight);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void windowHandle(cairo_t* cr) {
    shape(cr, -52, -26, 30, 52, 8, palette::kBrassLight, palette::kBrassDark);
    for (const double y : {-16.0, 16.0}) {
        cairo_arc(cr, -37, y, 3, 0, 2 * kPi);
        setColor(cr, palette::kBrassDark.shade(0.6));
        cairo_fill(cr);
    }
    brassDisc(cr, -37, 0, 10);
    cairo_move_to(cr, -37, -6);
    cairo_curve_to(cr, 0, -10, 30, -12, 70, -4);
    cairo_line_to(cr, 72, 8);
    cairo_curve_to(cr, 30, 2, 0, 6, -37, 6);
    cairo_close_path(cr);
    linearFill(cr, 0, -12, 0, 8, palette::kBrassLight, palette::kBrassDark);
    outline(cr, palette::kBrassDark.shade(0.6));
}

void screwdriver(cairo_t* cr) {
    cairo_save(cr);
    cairo_rotate(cr, 0.12);
    shape(cr, -74, -13, 56, 26, 11, rgb(220, 150, 40), rgb(140, 70, 10));
    for (int i = 0; i < 4; ++i) {
        cairo_move_to(cr, -66 + i * 11, -10);
        cairo_line_to(cr, -66 + i * 11, 10);
        outline(cr, rgb(120, 60, 10), 1);
    }
    shape(cr, -20, -5, 8, 10, 2, kSteelLight, palette::kIron);
    shape(cr, -14, -3, 74, 6, 2, kSteelLight, palette::kSteel.shade(0.7));
    cairo_move_to(cr, 60, -3);
    cairo_line_to(cr, 76, -5);
    cairo_line_to(cr, 76, 5);
    cairo_line_to(cr, 60, 3);
    cairo_close_path(cr);
    linearFill(cr, 60, -5, 60, 5, kSteelLight, palette::kIron);
    outline(cr, palette::kIron.shade(0.5), 1);
    cairo_restore(cr);
}

void money(cairo_t* cr) {
    const Rgb note = rgb(120, 150, 100);
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, -10 + i * 6, -4 + i * 4);
        cairo_rotate(cr, -0.2 + i * 0.12);
        shape(cr, -56, -26, 112, 52, 3, note.shade(1.2), note.shade(0.8));
        cairo_rectangle(cr, -48, -19, 96, 38);
        outline(cr, note.shade(0.5), 1);
        text(cr, "$", 0, 14, 34, note.shade(0.4), Align::Centre, true);
        text(cr, "100", -44, -7, 10, note.shade(0.4), Align::Left, true, false);
        cairo_restore(cr);
    }
    for (int i = 0; i < 3; ++i) brassDisc(cr, 56 - i * 4, 36 - i * 6, 12);
}

void flour(cairo_t* cr) {
    const Rgb sack = rgb(214, 196, 158);
    cairo_move_to(cr, -42, -26);
    cairo_curve_to(cr, -50, 10, -54, 40, -40, 46);
    cairo_line_to(cr, 40, 46);
    cairo_curve_to(cr, 54, 40, 50, 10, 42, -26);
    cairo_curve_to(cr, 20, -30, -20, -30, -42, -26);
    cairo_close_path(cr);
    linearFill(cr, -54, 0, 54, 0, sack.shade(1.1), sack.shade(0.75));
    outline(cr, sack.shade(0.5));
    cairo_move_to(cr, -30, -28);  // gathered neck
    cairo_curve_to(cr, -20, -42, -10, -50, 0, -46);
    cairo_curve_to(cr, 10, -50, 20, -42, 30, -28);
    // The neck's path is left open at the bottom. A fill closes it by itself, while the stroke
    // doesn't, so no line is drawn between the neck and the sack.
    linearFill(cr, -30, -50, 30, -28, sack, sack.shade(0.7));
    outline(cr, sack.shade(0.5));
    shape(cr, -18, -34, 36, 6, 2, rgb(140, 90, 50), rgb(90, 50, 20));  // string
    text(cr, "FLOUR", 0, 18, 20, rgb(120, 40, 30), Align::Centre, true);
    for (int i = 0; i < 12; ++i) {  // dusting
        cairo_arc(cr, -40 + i * 7, 48 + (i % 3), 2.5, 0, 2 * kPi);
        setColor(cr, rgb(250, 248, 240), 0.8);
        cairo_fill(cr);
    }
}

void shares(cairo_t* cr) {
    note(cr, 0.04, rgb(240, 230, 200));
    cairo_save(cr);
    // The same 0.04 as in the call above, so the border, the lines and the seal lie square on the
    // sheet.
    cairo_rotate(cr, 0.04);
    cairo_rectangle(cr, -50, -34, 102, 70);
    outline(cr, rgb(60, 90, 60), 2);
    cairo_rectangle(cr, -46, -30, 94, 62);
    outline(cr, rgb(60, 90, 60), 0.8);
    text(cr, "SHARES", 2, -12, 14, rgb(40, 70, 40), Align::Centre, true);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, -36, i * 7);
        cairo_line_to(cr, 20, i * 7);
        outline(cr, rgb(120, 110, 90), 0.8);
    }
    cairo_arc(cr, 34, 18, 9, 0, 2 * kPi);
    setColor(cr, rgb(170, 30, 30));
    cairo_fill(cr);
    cairo_restore(cr);
}

void crowbar(cairo_t* cr) {
    const Rgb paint = rgb(170, 40, 30);
    cairo_save(cr);
    cairo_rotate(cr, -0.18);
    cairo_move_to(cr, -74, 2);
    cairo_line_to(cr, 52, 2);
    cairo_curve_to(cr, 76, 2, 80, -24, 62, -30);
    cairo_line_to(cr, 56, -34);
    cairo_line_to(cr, 56, -27);
    cairo_curve_to(cr, 70, -22, 68, -6, 52, -6);
    cairo_line_to(cr, -74, -6);
    cairo_line_to(cr, -84, -10);
    cairo_close_path(cr);
    linearFill(cr, 0, -34, 0, 2, paint.shade(1.25), paint.shade(0.7));
    outline(cr, paint.shade(0.4));
    cairo_restore(cr);
}

void shotgun(cairo_t* cr) {
    cairo_save(cr);
    cairo_rotate(cr, -0.08);
    shape(cr, -20, -14, 104, 6, 2, kSteelLight, palette::kIron);
    shape(cr, -20, -8, 104, 6, 2, kSteelLight.shade(0.95), palette::kIron.shade(0.8));
    shape(cr, -8, -3, 60, 8, 3, palette::kWoodLight, palette::kWood);  // fore-end
    shape(cr, -34, -16, 18, 20, 3, kSteelLight, palette::kIron);        // action
    cairo_move_to(cr, -34, -14);  // stock
    cairo_line_to(cr, -50, -12);
    cairo_line_to(cr, -86, -4);
    cairo_line_to(cr, -84, 22);
    cairo_line_to(cr, -56, 8);
    cairo_line_to(cr, -34, 4);
    cairo_close_path(cr);
    linearFill(cr, -86, -14, -86, 22, palette::kWoodLight, palette::kWood.shade(0.7));
    outline(cr, palette::kWoodDark.shade(0.6));
    cairo_arc(cr, -26, 8, 7, 0, kPi);
    outline(cr, palette::kIron, 2);
    cairo_restore(cr);
}

void skeletonKey(cairo_t* cr) {
    const Rgb light = palette::kBrassLight, dark = palette::kBrassDark;
    cairo_arc(cr, -52, 0, 20, 0, 2 * kPi);
    // This arc runs the other way round. Under cairo's default winding rule the two directions
    // cancel inside the inner circle, so the bow is a ring with an open middle instead of a solid
    // disc.
    cairo_arc_negative(cr, -52, 0, 10, 2 * kPi, 0);
    linearFill(cr, -72, -20, -32, 20, light, dark);
    outline(cr, dark.shade(0.6));
    shape(cr, -33, -4, 98, 8, 3, light, dark);
    cairo_move_to(cr, 44, 4);  // bit
    cairo_line_to(cr, 44, 24);
    cairo_line_to(cr, 52, 24);
    cairo_line_to(cr, 52, 16);
    cairo_line_to(cr, 58, 16);
    cairo_line_to(cr, 58, 24);
    cairo_line_to(cr, 64, 24);
    cairo_line_to(cr, 64, 4);
    cairo_close_path(cr);
    linearFill(cr, 44, 4, 64, 24, light, dark);
    outline(cr, dark.shade(0.6));
}

void extinguisher(cairo_t* cr) {
    const Rgb red = rgb(196, 32, 28);
    shape(cr, -20, -34, 40, 82, 14, red.shade(1.25), red.shade(0.65), false);
    shape(cr, -12, -44, 24, 12, 4, palette::kBrassLight, palette::kBrassDark);  // head
    shape(cr, -22, -50, 34, 6, 2, rgb(60, 60, 60), rgb(20, 20, 20));           // lever
    cairo_move_to(cr, 12, -40);  // hose
    cairo_curve_to(cr, 40, -40, 44, 0, 34, 30);
    setColor(cr, rgb(20, 20, 20));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // Painted after the hose so that it covers the hose's end at (34, 30).
    shape(cr, 28, 28, 12, 16, 3, palette::kBrassLight, palette::kBrassDark);  // nozzle
    cairo_rectangle(cr, -16, -6, 32, 20);  // label
    setColor(cr, palette::kCream);
    cairo_fill(cr);
    text(cr, "FIRE", 0, 9, 10, red.shade(0.6), Align::Centre, true, false);
    brassDisc(cr, 0, -22, 6);  // gauge
}

}  // namespace

// Keys are matched exactly, in lower case and without spaces. For an unknown key the transform is
// still undone and false is returned, but the caller's current path is gone, since it is cleared
// before the key is looked at. The generator isn't used: the same key and box give the same
// picture, whichever Rng is passed.
bool drawItem(cairo_t* cr, std::string_view key, Box box, Rng& rng) {
    (void)rng;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, box.cx(), box.cy());
    // One scale for both directions keeps the proportions, and the smaller ratio makes the item
    // fit. A box of 340 by 150 gives min(2, 1.5) = 1.5, so the drawing takes 255 by 150 and is
    // centred across. Width and height must be above zero, because cairo rejects a scale of 0 and
    // the context then stays in an error state.
    const double s = std::min(box.w / kDesignW, box.h / kDesignH);
    cairo_scale(cr, s, s);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    bool known = true;
    if (key == "hand") hand(cr);
    else if (key == "revolverempty") revolver(cr, false);
    else if (key == "revolverloaded") revolver(cr, true);
    else if (key == "hammer") hammerTool(cr);
    else if (key == "singledart" || key == "fireplacedart" || key == "dartboarddart") dart(cr, -0.2, 0, 0);
    else if (key == "twodarts") {
        dart(cr, -0.35, 0, -10);
        dart(cr, -0.05, 0, 12);
    } else if (key == "threedarts") {
        dart(cr, -0.45, -4, -16);
        dart(cr, -0.2, 0, 2);
        dart(cr, 0.05, 4, 20);
    } else if (key == "cigarunlit") cigar(cr, false);
    else if (key == "cigarlit") cigar(cr, true);
    else if (key == "pokercards") cards(cr);
    else if (key == "pokerchips") chips(cr);
    else if (key == "safecode") safeCode(cr);
    else if (key == "knife") knife(cr);
    else if (key == "windowhandle") windowHandle(cr);
    else if (key == "screwdriver") screwdriver(cr);
    else if (key == "money") money(cr);
    else if (key == "flour") flour(cr);
    else if (key == "paper") shares(cr);
    else if (key == "crowbar") crowbar(cr);
    else if (key == "shotgun") shotgun(cr);
    else if (key == "key") skeletonKey(cr);
    else if (key == "fireextinguisher") extinguisher(cr);
    else known = false;
    cairo_restore(cr);
    return known;
}

}  // namespace dv::artgen
