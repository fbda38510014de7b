/*
 * Fills rectangles, optionally rounded and turned, through SDL's renderer. An unturned
 * square-cornered one takes the direct rectangle call; the rest become an outline of points around
 * the origin, which fillShape turns, moves to the centre and draws as a fan of triangles.
 */
#include "engine/backend/sdl/shapes.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace dv::sdl {
namespace {

constexpr float kPi = 3.14159265358979f;

// Clamps before scaling, so values outside 0..1 cannot wrap around in the byte; 0.5 gives 127.5,
// rounded to 128.
Uint8 alphaByte(float alpha) {
    return static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
}

// Outline of the shape relative to its centre, clockwise in screen coordinates.
std::vector<SDL_FPoint> outline(float w, float h, float r) {
    std::vector<SDL_FPoint> pts;
    const float hw = w / 2, hh = h / 2;
    if (r <= 0) {
        pts = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        return pts;
    }
    // Enough segments that a corner looks round at its size, never more than needed.
    const int seg = std::clamp(static_cast<int>(r / 2), 3, 16);
    // Arc centres from the top right corner clockwise, paired by index with startAngles. As y
    // grows downwards, a growing angle runs clockwise: the first arc goes from the top edge to the
    // right edge. The straight sides are the gaps between one arc's end and the next one's start.
    const SDL_FPoint centres[4] = {{hw - r, -hh + r}, {hw - r, hh - r}, {-hw + r, hh - r},
                                   {-hw + r, -hh + r}};
    const float startAngles[4] = {-kPi / 2, 0, kPi / 2, kPi};
    // Both ends of each arc are included: a radius of 10 gives 5 segments, 6 points a corner and
    // 24 in all.
    pts.reserve(static_cast<std::size_t>(4 * (seg + 1)));
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= seg; ++i) {
            const float a = startAngles[c] + (kPi / 2) * static_cast<float>(i) / static_cast<float>(seg);
            pts.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
        }
    }
    return pts;
}

}  // namespace

void fillShape(SDL_Renderer* renderer, float cx, float cy, float w, float h, float radius,
               float rotation, Color color, float alpha) {
    if (w <= 0 || h <= 0) return;
    const Uint8 a = alphaByte(alpha);
    // Tests the rounded byte, so an alpha of 0.001 draws nothing, and 0.999 becomes 255 and counts
    // as opaque below.
    if (a == 0) return;
    // An opaque fill needs no blending, which the software renderer does slowly.
    SDL_SetRenderDrawBlendMode(renderer, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Capped at half the shorter side, or the corner arcs would overlap: a 100 x 20 shape with
    // radius 50 gets 10, making its ends half circles.
    const float r = std::min({radius, w / 2, h / 2});
    if (r <= 0 && rotation == 0) {
        SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, a);
        const SDL_FRect rect{cx - w / 2, cy - h / 2, w, h};
        SDL_RenderFillRectF(renderer, &rect);
        return;
    }
    const std::vector<SDL_FPoint> pts = outline(w, h, r);
    const float rad = rotation * kPi / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const SDL_Color col{color.r, color.g, color.b, a};
    std::vector<SDL_Vertex> verts;
    verts.reserve(pts.size() + 1);
    verts.push_back({{cx, cy}, col, {0, 0}});
    for (const SDL_FPoint& p : pts) {
        // Turned first, then moved to the centre: at 90 degrees the point (10, 0) becomes (0, 10),
        // below the centre, which is clockwise on screen.
        verts.push_back({{cx + p.x * cs - p.y * sn, cy + p.x * sn + p.y * cs}, col, {0, 0}});
    }
    // A fan from the centre: the outline is convex.
    std::vector<int> indices;
    const int n = static_cast<int>(pts.size());
    indices.reserve(static_cast<std::size_t>(3 * n));
    for (int i = 0; i < n; ++i) {
        // Vertex 0 is the centre, so outline point i is vertex 1 + i. The modulo closes the fan:
        // with four points the last triangle is 0, 4, 1.
        indices.insert(indices.end(), {0, 1 + i, 1 + (i + 1) % n});
    }
    SDL_RenderGeometry(renderer, nullptr, verts.data(), static_cast<int>(verts.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

}  // namespace dv::sdl
