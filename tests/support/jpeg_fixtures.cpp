/*
 * Builds JPEG bytes in memory with libjpeg, then alters them byte by byte. jpegOf() asks the
 * colour function for every pixel, row by row, and returns a finished file; withScans() and
 * withPrecision() take such a file and return a changed copy. withScans() and scansIn() find scans
 * with the same marker walk, so their counts agree.
 */
#include "support/jpeg_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace dv::test {
namespace {

// The inks of a colour, inverted as Adobe stores them (255: no ink).
void invertedInks(Rgb c, JSAMPLE* out) {
    // The largest channel becomes the fourth ink and the others are scaled against it, so ink *
    // fourth / 255 gives the channel back within rounding. (200, 100, 50) is stored as 255, 127,
    // 63, 200, and 127 * 200 / 255 is about 99. Black has its own branch because it would divide
    // by zero.
    const int most = std::max({c.r, c.g, c.b});
    if (most == 0) {
        out[0] = out[1] = out[2] = 255;
        out[3] = 0;
        return;
    }
    out[0] = static_cast<JSAMPLE>(c.r * 255 / most);
    out[1] = static_cast<JSAMPLE>(c.g * 255 / most);
    out[2] = static_cast<JSAMPLE>(c.b * 255 / most);
    out[3] = static_cast<JSAMPLE>(most);
}

// Offsets of every scan's marker, found by walking the segments and then the
// entropy-coded data, where 0xFF 0x00 and restart markers are no segment.
std::vector<std::size_t> scanOffsets(const std::string& j) {
    std::vector<std::size_t> out;
    std::size_t at = 2;
    while (at + 4 <= j.size()) {
        if (static_cast<unsigned char>(j[at]) != 0xFF) {
            ++at;
            continue;
        }
        const auto marker = static_cast<unsigned char>(j[at + 1]);
        if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {
            ++at;
            continue;
        }
        if (marker == 0xD9) break;
        if (marker == 0xDA) out.push_back(at);
        const std::size_t length = (static_cast<unsigned char>(j[at + 2]) << 8) |
                                   static_cast<unsigned char>(j[at + 3]);
        // The length counts its own two bytes but not the marker's, hence the 2. After a scan
        // header this lands in the entropy-coded data, which the single steps above cross up to
        // the next marker.
        at += 2 + length;
    }
    return out;
}

}  // namespace

std::string jpegOf(int width, int height, const std::function<Rgb(int x, int y)>& colour,
                   JpegKind kind) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer itself. Its address and size are final only after
    // jpeg_finish_compress(), and destroying the compressor leaves it to the caller to free.
    jpeg_mem_dest(&c, &buffer, &size);
    const bool inks = kind == JpegKind::Cmyk || kind == JpegKind::Ycck;
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = inks ? 4 : 3;
    c.in_color_space = inks ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    // Must follow jpeg_set_defaults(), which picks plain CMYK for four-ink input.
    if (inks) jpeg_set_colorspace(&c, kind == JpegKind::Cmyk ? JCS_CMYK : JCS_YCCK);
    if (kind == JpegKind::Progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * (inks ? 4 : 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb p = colour(x, y);
            JSAMPLE* at = row.data() + static_cast<std::size_t>(x) * (inks ? 4 : 3);
            if (inks) {
                invertedInks(p, at);
            } else {
                at[0] = p.r, at[1] = p.g, at[2] = p.b;
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::string withScans(const std::string& jpeg, int scans) {
    const std::vector<std::size_t> at = scanOffsets(jpeg);
    if (at.empty() || jpeg.size() < 2) throw std::invalid_argument("no scan in the JPEG");
    const std::size_t end = jpeg.size() - 2;  // the closing EOI
    const std::string last = jpeg.substr(at.back(), end - at.back());
    std::string out = jpeg.substr(0, end);
    // The copies go in before the EOI. With one scan present and `scans` 3, two copies are added;
    // a file that already holds enough comes back unchanged.
    for (int n = static_cast<int>(at.size()); n < scans; ++n) out += last;
    return out + jpeg.substr(end);
}

std::string withPrecision(const std::string& jpeg, int bits) {
    std::string out = jpeg;
    for (std::size_t i = 2; i + 4 < out.size(); ++i) {
        const auto marker = static_cast<unsigned char>(out[i + 1]);
        if (static_cast<unsigned char>(out[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            // The precision follows the two marker bytes and the two length bytes.
            out[i + 4] = static_cast<char>(bits);
            return out;
        }
    }
    throw std::invalid_argument("no frame header in the JPEG");
}

int scansIn(const std::string& jpeg) { return static_cast<int>(scanOffsets(jpeg).size()); }

}  // namespace dv::test
