#pragma once
// A cairo drawing surface of a given size that saves itself as PNG (with alpha)
// or JPEG, chosen by the file name.
#include <cairo.h>

#include <filesystem>
#include <string>

namespace dv::artgen {

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    bool save(const std::filesystem::path& target, std::string& error);

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// JPEG of an ARGB32 surface (alpha dropped), quality 0..100.
bool writeJpeg(cairo_surface_t* surface, const std::filesystem::path& target, int quality,
               std::string& error);

}  // namespace dv::artgen
