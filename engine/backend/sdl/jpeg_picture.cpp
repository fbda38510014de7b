#include "engine/backend/sdl/jpeg_picture.h"

#include <SDL.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace dv::sdl {
namespace {

using Clock = std::chrono::steady_clock;

// libjpeg reports a fatal error by calling error_exit, which must not return: it
// jumps back to the decoding function, which then cleans up.
struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Called by the decoder between pieces of work: the place to stop it.
struct Budget {
    jpeg_progress_mgr manager;
    int maxScans;
    Clock::time_point deadline;
};

[[noreturn]] void stop(j_common_ptr info, const char* why) {
    auto* failure = reinterpret_cast<Failure*>(info->err);
    std::snprintf(failure->message, sizeof failure->message, "%s", why);
    std::longjmp(failure->jump, 1);
}

[[noreturn]] void onError(j_common_ptr info) {
    auto* failure = reinterpret_cast<Failure*>(info->err);
    (*info->err->format_message)(info, failure->message);
    std::longjmp(failure->jump, 1);
}

// Warnings (damaged data the decoder reads past) are not printed.
void onMessage(j_common_ptr) {}

void onProgress(j_common_ptr info) {
    const auto* budget = reinterpret_cast<const Budget*>(info->progress);
    const auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > budget->maxScans) stop(info, "it has too many scans");
    if (Clock::now() > budget->deadline) stop(info, "it takes too long to decode");
}

// One row of CMYK samples to RGB. Adobe's encoders (the usual source of CMYK JPEGs)
// store the inks inverted, 255 meaning none; others store them as they are.
void cmykRow(const JSAMPLE* in, unsigned char* out, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
        const int k = inverted ? in[3] : 255 - in[3];
        for (int c = 0; c < 3; ++c) {
            const int ink = inverted ? in[c] : 255 - in[c];
            out[c] = static_cast<unsigned char>((ink * k + 127) / 255);
        }
    }
}

// Only plain data lives in this frame, as longjmp skips destructors. The surface
// and the row buffer are owned by the caller's variables, freed by it on failure.
bool decodeInto(jpeg_decompress_struct& d, Failure& failure, Budget& budget,
                std::string_view bytes, SDL_Surface*& surface, JSAMPLE*& row) {
    if (setjmp(failure.jump) != 0) return false;
    jpeg_create_decompress(&d);
    d.progress = &budget.manager;
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    const bool fourInks = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
    d.out_color_space = fourInks ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&d);
    surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(d.output_width),
                                             static_cast<int>(d.output_height), 24,
                                             SDL_PIXELFORMAT_RGB24);
    if (!surface) stop(reinterpret_cast<j_common_ptr>(&d), "no memory for its pixels");
    if (fourInks) {
        row = static_cast<JSAMPLE*>(SDL_malloc(static_cast<std::size_t>(d.output_width) * 4));
        if (!row) stop(reinterpret_cast<j_common_ptr>(&d), "no memory for its pixels");
    }
    const bool inverted = d.saw_Adobe_marker != 0;
    while (d.output_scanline < d.output_height) {
        auto* target = static_cast<unsigned char*>(surface->pixels) +
                       static_cast<std::size_t>(d.output_scanline) *
                           static_cast<std::size_t>(surface->pitch);
        JSAMPROW into = fourInks ? row : target;
        jpeg_read_scanlines(&d, &into, 1);
        if (fourInks) cmykRow(row, target, d.output_width, inverted);
    }
    jpeg_finish_decompress(&d);
    return true;
}

}  // namespace

SDL_Surface* decodeJpeg(std::string_view bytes, const PictureLimits& limits, std::string* why) {
    jpeg_decompress_struct d{};
    Failure failure{};
    d.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = onError;
    failure.manager.output_message = onMessage;
    Budget budget{};
    budget.manager.progress_monitor = onProgress;
    budget.maxScans = limits.maxScans;
    budget.deadline = Clock::now() + std::chrono::milliseconds(limits.maxDecodeMs);
    SDL_Surface* surface = nullptr;
    JSAMPLE* row = nullptr;
    const bool ok = decodeInto(d, failure, budget, bytes, surface, row);
    jpeg_destroy_decompress(&d);
    SDL_free(row);
    if (ok) return surface;
    SDL_FreeSurface(surface);
    if (why) *why = failure.message;
    return nullptr;
}

}  // namespace dv::sdl
