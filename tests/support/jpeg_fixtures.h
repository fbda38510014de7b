#pragma once
// JPEG files made on the spot with libjpeg: plain, progressive and four-ink ones,
// and the shapes a hostile package gives them (a scan repeated many times, a
// precision the decoder does not take).
#include <cstdint>
#include <functional>
#include <string>

namespace dv::test {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

enum class JpegKind {
    Baseline,
    Progressive,  // the encoder's own scan script: ten scans
    Cmyk,         // four inks stored inverted behind an Adobe segment, as Photoshop does
    Ycck,         // the same inks, stored as YCCK
};

std::string jpegOf(int width, int height, const std::function<Rgb(int x, int y)>& colour,
                   JpegKind kind = JpegKind::Baseline);
// The bytes with the last scan repeated until the file holds `scans` scans.
std::string withScans(const std::string& jpeg, int scans);
// The bytes with the frame header's sample precision changed.
std::string withPrecision(const std::string& jpeg, int bits);
int scansIn(const std::string& jpeg);

}  // namespace dv::test
