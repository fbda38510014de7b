// Draws the pictures of the demonstration scene: a desert at dusk behind a lone
// saloon, and a tin star with a transparent background.
// Usage: demo_art OUTPUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <string>
#include <string_view>

#include "engine/backend/sdl/screenshot.h"

namespace {

using dv::sdl::Pixel;

struct Rgb {
    float r, g, b;
};

// Linear blend: t = 0 gives a and t = 1 gives b. The clamp matters to callers whose weight runs
// outside that range, such as the ripple sine in backdrop() and the shade in star().
Rgb mix(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Pixel pixel(Rgb c, float alpha = 1) {
    // Clamping comes before the cast, so a channel that grain pushes to 258 or -3 becomes 255 or 0
    // instead of wrapping around.
    const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(alpha * 255)};
}

// Repeatable grain, so the picture is the same on every build.
float grain(int x, int y) {
    // Unsigned arithmetic makes the overflow of these products well defined, which the repeatable
    // result depends on. The low 16 bits end up scaled to -0.5..0.5.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f - 0.5f;
}

// Height of the mesa skyline above the horizon at column x.
float mesaTop(float x) {
    // Each row holds the left edge, the right edge and the image row of the flat top. Rows count
    // downward, so a smaller value stands higher.
    const float plateaus[][3] = {{60, 300, 330}, {250, 420, 300}, {640, 860, 318}, {820, 1000, 352}};
    float top = 405;
    for (const auto& p : plateaus) {
        const float slope = 38;
        if (x > p[0] - slope && x < p[1] + slope) {
            // Distance in from the nearer foot of the slope. For the first plateau at x = 41 it is
            // 41 - 22 = 19, half the slope, giving 405 - 19 * 75 / 38 = 367.5. Further in, the
            // max() holds the top flat at 330.
            const float edge = std::min(x - (p[0] - slope), (p[1] + slope) - x);
            // Where two plateaus overlap, the outer min() keeps the higher one.
            top = std::min(top, std::max(p[2], 405 - edge * (405 - p[2]) / slope));
        }
    }
    return top;
}

bool inSaloon(float x, float y) {
    const bool body = x >= 790 && x <= 970 && y >= 330 && y <= 470;
    const bool porch = x >= 776 && x <= 984 && y >= 410 && y <= 418;
    const bool front = x >= 820 && x <= 940 && y >= 296 && y <= 330;  // false front
    const bool door = x >= 862 && x <= 898 && y >= 420 && y <= 470;
    // The porch is a solid strip wider than the body, so it is decided before the door is cut out
    // of the rest.
    if (porch) return true;
    return (body || front) && !door;
}

// Colours one pixel by painting layers in order, each covering the ones before it. The saloon
// spans rows on both sides of the horizon, so both branches have to draw it with the same colours.
Pixel backdrop(int ix, int iy) {
    const float x = static_cast<float>(ix), y = static_cast<float>(iy);
    const Rgb night{34, 26, 72}, dusk{196, 92, 78}, glow{250, 178, 96};
    const Rgb rock{92, 44, 40}, sandNear{214, 160, 104}, sandFar{176, 112, 78};
    const float horizon = 405;
    Rgb c;
    if (y < horizon) {
        const float t = y / horizon;
        // Two gradients meet at t = 0.6, row 243, where both give dusk. Row 324 has t = 0.8 and
        // lies halfway between dusk and glow.
        c = t < 0.6f ? mix(night, dusk, t / 0.6f) : mix(dusk, glow, (t - 0.6f) / 0.4f);
        const float sunD = std::hypot(x - 150, y - 360);
        // Solid disc up to radius 52, then a soft rim six pixels wide: at distance 55 the sun
        // colour has weight 0.5.
        if (sunD < 58) c = mix(c, Rgb{255, 226, 150}, 1.0f - std::max(0.0f, sunD - 52) / 6);
        else c = mix(c, Rgb{255, 200, 120}, 0.35f * std::exp(-(sunD - 58) / 90));
        // Painted after the sun, so the mesa, whose top is at row 330 there, hides the lower part
        // of the disc.
        if (y > mesaTop(x)) c = mix(rock, dusk, 0.25f * (y - mesaTop(x)) / 80);
        if (inSaloon(x, y)) c = Rgb{48, 26, 30};
        if (x >= 862 && x <= 898 && y >= 420) c = Rgb{240, 160, 80};  // the open door
        // The saloon's lit windows.
        if ((x >= 812 && x <= 842 && y >= 360 && y <= 392) || (x >= 918 && x <= 948 && y >= 360 && y <= 392))
            c = Rgb{255, 196, 92};
    } else {
        // 0 at the horizon and nearly 1 at the bottom; 640 has to match the height main() passes
        // to writePicture.
        const float t = (y - horizon) / (640 - horizon);
        c = mix(sandFar, sandNear, t);
        // Ripples that fade out towards the viewer. mix() turns the negative half of the sine into
        // weight 0, so the bands only darken the sand.
        c = mix(c, Rgb{120, 70, 50}, 0.18f * std::sin(x / 57 + t * 9) * (1 - t));
        if (inSaloon(x, y)) c = Rgb{48, 26, 30};
        if (x >= 862 && x <= 898 && y >= 420 && y <= 470) c = Rgb{240, 160, 80};  // the open door
        // Light from the door and the windows falling on the sand.
        const float spill = std::exp(-std::hypot((x - 880) / 60, (y - 475) / 18));
        c = mix(c, Rgb{255, 196, 110}, 0.5f * spill);
    }
    const float g = grain(ix, iy) * 10;
    return pixel({c.r + g, c.g + g, c.b + g});
}

// Coverage of a six-pointed star with round tips, in a unit box centred on 0.
float starCoverage(float x, float y) {
    const float r = std::hypot(x, y);
    const float a = std::atan2(y, x) + std::numbers::pi_v<float> / 2;
    const float sector = std::numbers::pi_v<float> / 3;
    // The inner fmod can be negative, as atan2 is, so a sector is added and fmod taken again. The
    // result runs from -30 to 30 degrees, with a notch at 0 and the tips at both ends.
    const float local = std::fmod(std::fmod(a, sector) + sector, sector) - sector / 2;
    // Radius of the star's outline at this angle: a straight edge between a tip at
    // 0.78 and a notch at 0.40.
    const float tip = 0.78f, notch = 0.40f;
    const float u = std::abs(local) / (sector / 2);
    // At u = 1 this gives the tip, 0.78, and at u = 0 the notch, 0.40. The last factor pulls the
    // sides slightly inward between them and leaves both ends unchanged.
    const float edge = tip * notch / (notch + (tip - notch) * (1 - u)) * (1 - 0.15f * u * (1 - u));
    float cover = r <= edge ? 1.0f : 0.0f;
    for (int k = 0; k < 6; ++k) {
        // Same tip directions as the sectors above, the first one pointing up. The discs reach out
        // to 0.82 + 0.12 = 0.94, still inside the box.
        const float ang = static_cast<float>(k) * sector - std::numbers::pi_v<float> / 2;
        if (std::hypot(x - 0.82f * std::cos(ang), y - 0.82f * std::sin(ang)) < 0.12f) cover = 1;
    }
    return cover;
}

Pixel star(int ix, int iy) {
    constexpr int kSize = 256, kSamples = 4;
    float cover = 0, light = 0;
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            // Samples sit at the centres of a 4 x 4 grid within the pixel, mapped to -1..1.
            const float x = ((static_cast<float>(ix) + (sx + 0.5f) / kSamples) / kSize) * 2 - 1;
            const float y = ((static_cast<float>(iy) + (sy + 0.5f) / kSamples) / kSize) * 2 - 1;
            const float c = starCoverage(x, y);
            cover += c;
            // Light falls from the upper left. Only covered samples count, so dividing by cover
            // later keeps edge pixels from darkening.
            light += c * (0.75f - 0.35f * (x + y));
        }
    }
    constexpr float n = kSamples * kSamples;
    // Also keeps the division below from being 0 / 0.
    if (cover == 0) return {0, 0, 0, 0};
    const float shade = light / cover;
    const float x = (static_cast<float>(ix) / kSize) * 2 - 1, y = (static_cast<float>(iy) / kSize) * 2 - 1;
    Rgb c = mix(Rgb{150, 104, 36}, Rgb{255, 222, 130}, shade);
    const float r = std::hypot(x, y);
    if (std::abs(r - 0.24f) < 0.025f) c = Rgb{120, 80, 30};  // the stamped ring
    // Edge smoothing goes into alpha alone: 5 covered samples of 16 give alpha 80 while the colour
    // stays at full strength.
    return pixel(c, cover / n);
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage =
        "usage: demo_art OUTPUT_DIR\n"
        "  draws the demonstration scene's backdrop.jpg and star.png into OUTPUT_DIR\n";
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc == 2 && first == "--version") {
        std::cout << "demo_art " << DUSTVALE_VERSION << "\n";
        return 0;
    }
    if (argc != 2 || first.starts_with("-")) {
        std::cerr << "demo_art: " << (argc != 2 ? "give one output folder" : "unknown option " + std::string(first))
                  << "\n" << kUsage;
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const bool ok = dv::sdl::writePicture(out / "backdrop.jpg", 1024, 640, backdrop) &&
                    dv::sdl::writePicture(out / "star.png", 256, 256, star);
    if (!ok) {
        std::cerr << "demo_art: cannot write the pictures into " << out.string() << std::endl;
        return 1;
    }
    return 0;
}
