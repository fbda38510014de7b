/*
 * Owns a cairo image surface with its drawing context and writes the finished pixels in the format
 * named by the target's extension. Callers draw through cr() or on surface(), then call save(),
 * which flushes the surface, stops if the context has recorded an error, and hands .jpg targets to
 * writeJpeg(). That function converts one row at a time to RGB for libjpeg, whose fatal errors
 * return through a longjmp. Failures give false, with the reason appended to `error`.
 */
#include "canvas.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace dv::artgen {

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

bool Canvas::save(const std::filesystem::path& target, std::string& error) {
    cairo_surface_flush(surface_);
    // A cairo context keeps its first error and ignores later drawing, so this one check covers
    // everything drawn since construction.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        error += std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr_));
        return false;
    }
    const std::string ext = target.extension().string();
    if (ext == ".jpg") return writeJpeg(surface_, target, 88, error);
    if (ext == ".png") {
        const cairo_status_t status = cairo_surface_write_to_png(surface_, target.c_str());
        if (status != CAIRO_STATUS_SUCCESS) error += cairo_status_to_string(status);
        return status == CAIRO_STATUS_SUCCESS;
    }
    error += "no picture format for '" + ext + "'";
    return false;
}

namespace {

struct JpegError {
    // Must stay the first member: onJpegError() casts libjpeg's pointer to `base` back to the
    // whole JpegError.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

}  // namespace

bool writeJpeg(cairo_surface_t* surface, const std::filesystem::path& target, int quality,
               std::string& error) {
    std::FILE* out = std::fopen(target.c_str(), "wb");
    if (out == nullptr) {
        error += "cannot open for writing";
        return false;
    }
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);

    jpeg_compress_struct info{};
    JpegError jerr{};
    info.err = jpeg_std_error(&jerr.base);
    // Set after jpeg_std_error(), which fills in every handler; its default error_exit would end
    // the process.
    jerr.base.error_exit = onJpegError;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    // Armed before jpeg_create_compress(), since that call can fail too. `row` is built earlier so
    // that the jump skips no constructor.
    if (setjmp(jerr.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::fclose(out);
        error += "jpeg encoder failed";
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        // cairo keeps native-endian 0xAARRGGBB words, premultiplied
        const auto* src = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = src[x];
            const unsigned a = p >> 24;
            auto channel = [a](unsigned v) -> unsigned char {
                // a picture saved as JPEG stands on black where it is transparent
                return static_cast<unsigned char>(a == 0 ? 0 : v);
            };
            // Premultiplied values already are the colour blended over black: half-opaque white,
            // 0x80808080, is written as 128, 128, 128.
            row[static_cast<std::size_t>(x) * 3 + 0] = channel((p >> 16) & 0xff);
            row[static_cast<std::size_t>(x) * 3 + 1] = channel((p >> 8) & 0xff);
            row[static_cast<std::size_t>(x) * 3 + 2] = channel(p & 0xff);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffered bytes may reach the disk only here, so a failed close counts as a failed save.
    const bool closed = std::fclose(out) == 0;
    if (!closed) error += "close failed";
    return closed;
}

}  // namespace dv::artgen
