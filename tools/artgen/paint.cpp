/*
 * Draws the shared surfaces, brass trim, lighting and lettering that pictures are built from. Most
 * helpers take the caller's cairo context, lay a path, set a gradient or colour as source and fill
 * or stroke it, while grain edits finished pixels directly. woodPlanks, tiles and dustyLight
 * restore the context afterwards; others leave their source, line width or font set. All variation
 * comes from the caller's Rng, so an equal seed repeats a picture only if the draws keep their
 * number and order: one extra draw changes everything painted after it.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace dv::artgen {

void setColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Only adds the outline to the path; the caller fills or strokes it. The radius is limited to half
// the shorter side so that corners can't overlap: 100 by 20 with radius 14 is drawn with radius
// 10, giving semicircular ends.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    constexpr double kQuarter = std::numbers::pi / 2;
    // Starts without a current point; otherwise the first arc would be joined by a line to
    // whatever was drawn before. The straight sides come from cairo linking each arc to the next.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kQuarter, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kQuarter);
    cairo_arc(cr, x + r, y + h - r, r, kQuarter, 2 * kQuarter);
    cairo_arc(cr, x + r, y + r, r, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cr);
}

// Fills the path the caller has already built and keeps it, so that it can be stroked afterwards.
// The end points are in user space and need not match the shape's bounds.
void linearFill(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb a, Rgb b) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // Releases only this function's reference; the context holds its own for as long as the
    // pattern is its source.
    cairo_pattern_destroy(p);
}

// Unlike linearFill, this lays its own rectangle and uses up the path. Call it with an empty path,
// since an outline still pending would be filled along with the rectangle.
void gradientFill(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void woodPlanks(cairo_t* cr, double x, double y, double w, double h, bool horizontal, double plank,
                Rgb base, Rng& rng) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    // Work in a frame where planks always run along x.
    cairo_translate(cr, x, y);
    // For upright planks the origin moves to the top right corner and turns a quarter, so a point
    // (a, b) in this frame lands at (w - b, a). Plank rows therefore start at the right edge and
    // proceed left, and `length` and `across` swap.
    double length = w, across = h;
    if (!horizontal) {
        cairo_translate(cr, w, 0);
        cairo_rotate(cr, std::numbers::pi / 2);
        length = h;
        across = w;
    }
    for (double p = 0; p < across; p += plank) {
        const Rgb c = base.shade(rng.range(0.82, 1.12));
        // planks are butted end to end at staggered joints
        double start = -rng.range(0, length * 0.5);
        // Starting up to half a length before the edge staggers the joints between rows. With
        // length 600 a row starts between -300 and 0 and its pieces run 270 to 540, so two to four
        // of them cover it; the clip cuts both ends.
        while (start < length) {
            const double run = rng.range(length * 0.45, length * 0.9);
            const Rgb piece = c.shade(rng.range(0.94, 1.05));
            cairo_pattern_t* g = cairo_pattern_create_linear(0, p, 0, p + plank);
            cairo_pattern_add_color_stop_rgb(g, 0, piece.r * 1.08, piece.g * 1.08, piece.b * 1.08);
            cairo_pattern_add_color_stop_rgb(g, 1, piece.r * 0.88, piece.g * 0.88, piece.b * 0.88);
            cairo_rectangle(cr, start, p, run, plank);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            // grain: long wavy strokes
            const int lines = static_cast<int>(plank / 5);
            // A plank 80 wide gets 16 strokes per piece.
            for (int i = 0; i < lines; ++i) {
                const double gy = p + rng.range(2, plank - 2);
                const double amp = rng.range(0.5, 3.0);
                cairo_move_to(cr, start, gy);
                // Each 40-unit curve bends up, then down, and returns to `gy`, so the segments
                // join into one wave. The last may run past the piece, where the next piece paints
                // over it or the clip cuts it.
                for (double gx = start; gx < start + run; gx += 40)
                    cairo_curve_to(cr, gx + 13, gy - amp, gx + 27, gy + amp, gx + 40, gy);
                setColor(cr, piece.shade(rng.range(0.6, 0.8)), rng.range(0.15, 0.4));
                cairo_set_line_width(cr, rng.range(0.6, 1.6));
                cairo_stroke(cr);
            }
            // a knot now and then
            if (rng.uniform() < 0.35) {
                // The max keeps the upper bound above 20 when a piece is shorter than 41 units.
                const double kx = start + rng.range(20, std::max(21.0, run - 20));
                const double ky = p + plank * rng.range(0.3, 0.7);
                // Rings go from large to small so that each darkens the middle further: for an
                // 80-wide plank the radii are 14.4, 9.6 and 4.8, with opacities 0.25, 0.37 and
                // 0.49.
                for (int ring = 3; ring >= 1; --ring) {
                    cairo_save(cr);
                    cairo_translate(cr, kx, ky);
                    cairo_scale(cr, 2.2, 1.0);
                    cairo_arc(cr, 0, 0, ring * plank * 0.06, 0, 2 * std::numbers::pi);
                    // The path keeps its stretched shape once laid, so the scaling can be undone
                    // before the fill.
                    cairo_restore(cr);
                    setColor(cr, piece.shade(0.55), 0.25 + 0.12 * (3 - ring));
                    cairo_fill(cr);
                }
            }
            // the joint and its nails
            cairo_move_to(cr, start, p);
            cairo_line_to(cr, start, p + plank);
            setColor(cr, palette::kWoodDark.shade(0.5), 0.7);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            for (const double ny : {p + plank * 0.25, p + plank * 0.75}) {
                cairo_arc(cr, start + 8, ny, std::max(1.5, plank * 0.035), 0, 2 * std::numbers::pi);
                setColor(cr, palette::kIron.shade(0.7), 0.9);
                cairo_fill(cr);
            }
            start += run;
        }
        // the seam between planks
        cairo_rectangle(cr, 0, p + plank - 1.5, length, 1.5);
        setColor(cr, palette::kWoodDark.shade(0.4), 0.8);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void tiles(cairo_t* cr, double x, double y, double w, double h, double size, Rgb a, Rgb b,
           Rng& rng) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    // The clip limits this paint to the given area. It forms the grout, which shows through
    // because each tile is inset by 2 on every side, leaving gaps of 4; `size` must therefore
    // exceed 4.
    setColor(cr, rgb(190, 180, 160));
    cairo_paint(cr);
    int row = 0;
    for (double ty = y; ty < y + h; ty += size, ++row) {
        int col = 0;
        // Columns continue until the width is covered and the clip trims the last: width 100 with
        // size 30 makes four, the fourth cut to 10.
        for (double tx = x; tx < x + w; tx += size, ++col) {
            const Rgb c = ((row + col) % 2 == 0 ? a : b).shade(rng.range(0.92, 1.05));
            cairo_pattern_t* g = cairo_pattern_create_linear(tx, ty, tx + size, ty + size);
            cairo_pattern_add_color_stop_rgb(g, 0, std::min(1.0, c.r * 1.12), std::min(1.0, c.g * 1.12),
                                             std::min(1.0, c.b * 1.12));
            cairo_pattern_add_color_stop_rgb(g, 1, c.r * 0.9, c.g * 0.9, c.b * 0.9);
            roundedRect(cr, tx + 2, ty + 2, size - 4, size - 4, 3);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
    }
    cairo_restore(cr);
}

void brassFrame(cairo_t* cr, double x, double y, double w, double h, double radius,
                double thickness) {
    cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + w * 0.3, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, palette::kBrassLight.r, palette::kBrassLight.g,
                                     palette::kBrassLight.b);
    cairo_pattern_add_color_stop_rgb(g, 0.5, palette::kBrass.r, palette::kBrass.g, palette::kBrass.b);
    cairo_pattern_add_color_stop_rgb(g, 1, palette::kBrassDark.r, palette::kBrassDark.g,
                                     palette::kBrassDark.b);
    // A stroke is centred on its path, so insetting by half the thickness keeps the band inside
    // the rectangle. With thickness 7 the path lies 3.5 in and the band covers 0 to 7.
    const double half = thickness / 2;
    roundedRect(cr, x + half, y + half, w - thickness, h - thickness, radius);
    cairo_set_source(cr, g);
    cairo_set_line_width(cr, thickness);
    cairo_stroke(cr);
    cairo_pattern_destroy(g);
    // A thin dark line along the band's inner edge. Its radius shrinks with the inset, 12 becoming
    // 8.5 at thickness 7, and stops at 0 for thick frames with tight corners.
    roundedRect(cr, x + thickness, y + thickness, w - 2 * thickness, h - 2 * thickness,
                std::max(0.0, radius - half));
    setColor(cr, palette::kBrassDark.shade(0.5), 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// The gradient's small inner circle sits up and to the left, which puts the highlight there: at
// radius 50 it is 17.5 left and 20 up. The rim is stroked on the edge, so the disc reaches half a
// line width beyond `radius`, here 1.5.
void brassDisc(cairo_t* cr, double cx, double cy, double radius) {
    cairo_pattern_t* g =
        cairo_pattern_create_radial(cx - radius * 0.35, cy - radius * 0.4, radius * 0.1, cx, cy, radius);
    cairo_pattern_add_color_stop_rgb(g, 0, palette::kBrassLight.r, palette::kBrassLight.g,
                                     palette::kBrassLight.b);
    cairo_pattern_add_color_stop_rgb(g, 0.6, palette::kBrass.r, palette::kBrass.g, palette::kBrass.b);
    cairo_pattern_add_color_stop_rgb(g, 1, palette::kBrassDark.r, palette::kBrassDark.g,
                                     palette::kBrassDark.b);
    cairo_arc(cr, cx, cy, radius, 0, 2 * std::numbers::pi);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, palette::kBrassDark.shade(0.55));
    cairo_set_line_width(cr, std::max(1.0, radius * 0.06));
    cairo_stroke(cr);
}

// An overlay meant to go over a painted scene from (0, 0) to (w, h). `strength` scales the opacity
// of beams, motes and vignette alike, so 0 leaves the scene as it was.
void dustyLight(cairo_t* cr, double w, double h, Rng& rng, double strength) {
    cairo_save(cr);
    // beams through a high window
    for (int i = 0; i < 3; ++i) {
        const double x0 = w * (0.08 + 0.17 * i) + rng.range(-20, 20);
        const double width = rng.range(60, 120);
        cairo_move_to(cr, x0, 0);
        cairo_line_to(cr, x0 + width, 0);
        // Beams lean right by 0.7 of the height and widen downwards to 1.3 times their width at
        // the top.
        cairo_line_to(cr, x0 + width + h * 0.7, h);
        cairo_line_to(cr, x0 + h * 0.7 - width * 0.3, h);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(g, 0, palette::kDust.r, palette::kDust.g, palette::kDust.b,
                                          0.10 * strength);
        cairo_pattern_add_color_stop_rgba(g, 1, palette::kDust.r, palette::kDust.g, palette::kDust.b, 0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // motes
    for (int i = 0; i < 160; ++i) {
        cairo_arc(cr, rng.range(0, w), rng.range(0, h), rng.range(0.4, 1.6), 0, 2 * std::numbers::pi);
        setColor(cr, palette::kDust, rng.range(0.08, 0.35) * strength);
        cairo_fill(cr);
    }
    // vignette
    cairo_pattern_t* v = cairo_pattern_create_radial(w / 2, h / 2, h * 0.35, w / 2, h / 2, w * 0.65);
    // Clear in the middle and darkest at the outer circle. At 1024 by 640 the darkening starts 224
    // from the centre and would peak at about 666, beyond the corners at about 604, so no pixel
    // reaches the full value.
    cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(v, 1, 0.08, 0.03, 0, 0.55 * strength);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, v);
    cairo_fill(cr);
    cairo_pattern_destroy(v);
    cairo_restore(cr);
}

// Expects an image surface with 32-bit ARGB pixels and an `amount` of zero or more. The flush
// finishes pending drawing before the pixels are touched, and marking the surface dirty at the end
// tells cairo to drop what it cached.
void grain(cairo_surface_t* surface, int amount, Rng& rng) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are found by the stride in bytes, which may be more than four times the width. The
        // cast widens the product before it can overflow an int.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            const int a = static_cast<int>(p >> 24);
            // Transparent pixels stay untouched and use up no random number, so the noise pattern
            // depends on which pixels are covered.
            if (a == 0) continue;
            const std::uint64_t r = rng.next();
            // Amount 4 takes the remainder by 9 and subtracts 4, giving -4 to 4. One offset serves
            // all three channels, which changes brightness rather than adding coloured specks.
            const int d = static_cast<int>(r % static_cast<std::uint64_t>(2 * amount + 1)) - amount;
            auto ch = [&](int shift) {
                // A premultiplied channel may not exceed its alpha: at alpha 100, a value of 98
                // with offset 4 gives 102 and is held at 100.
                const int v = static_cast<int>((p >> shift) & 0xff) + d;
                return static_cast<std::uint32_t>(std::clamp(v, 0, a)) << shift;  // stay premultiplied
            };
            row[x] = (p & 0xff000000u) | ch(16) | ch(8) | ch(0);
        }
    }
    cairo_surface_mark_dirty(surface);
}

// `y` is the baseline, and `x` is the left end, middle or right end as `align` says. The return
// value is the advance, not the inked width, so a caller can continue the line from there. Font
// and colour stay set on the context.
double text(cairo_t* cr, std::string_view line, double x, double y, double size, Rgb color,
            Align align, bool bold, bool serif) {
    // A string_view need not end in a zero byte, which cairo's text calls rely on.
    const std::string s(line);
    cairo_select_font_face(cr, serif ? "DejaVu Serif" : "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, s.c_str(), &ext);
    double left = x;
    // An advance of 80 centred on x 90 starts at 50.
    if (align == Align::Centre) left = x - ext.x_advance / 2;
    if (align == Align::Right) left = x - ext.x_advance;
    cairo_move_to(cr, left, y);
    setColor(cr, color);
    cairo_show_text(cr, s.c_str());
    cairo_new_path(cr);  // showing text leaves a current point that the next arc would join
    return ext.x_advance;
}

double shadowedText(cairo_t* cr, std::string_view line, double x, double y, double size, Rgb color,
                    Align align, bool bold) {
    // The shadow falls down and right by a sixteenth of the size, but at least 1: size 48 gives 3.
    // It is drawn first so that the coloured text lies on top.
    const double off = std::max(1.0, size / 16);
    cairo_save(cr);
    text(cr, line, x + off, y + off, size, rgb(0, 0, 0), align, bold);
    cairo_restore(cr);
    return text(cr, line, x, y, size, color, align, bold);
}

// Returns a size and draws nothing. The font choice mirrors the one in text, so pass the same
// `bold` and `serif` to both or the measured width won't match.
double fitText(cairo_t* cr, std::string_view line, double width, double size, bool bold, bool serif) {
    const std::string s(line);
    cairo_select_font_face(cr, serif ? "DejaVu Serif" : "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, s.c_str(), &ext);
    // Text that already fits is never enlarged. The second test also keeps an empty line, whose
    // advance is 0, from reaching the division.
    if (ext.x_advance <= width || ext.x_advance <= 0) return size;
    // Width grows in proportion to size: 400 wide at size 40 in a space of 300 gives 30. The floor
    // of 6 keeps letters from vanishing, so a very long line can still be wider than asked.
    return std::max(6.0, size * width / ext.x_advance);
}

}  // namespace dv::artgen
