#pragma once
#include <cstdint>

namespace dv {

// Colour as 0..255 components; alpha of display objects is a separate 0..1 field.
struct Color {
    std::uint8_t r = 255, g = 255, b = 255;
    friend bool operator==(const Color&, const Color&) = default;
};

// Axis-aligned rectangle in virtual-screen points, inclusive at both ends.
struct Rect {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    constexpr bool contains(float px, float py) const {
        return x1 <= px && px <= x2 && y1 <= py && py <= y2;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    float x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// The virtual screen every coordinate refers to.
inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 640;

}  // namespace dv
