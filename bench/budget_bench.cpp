// Work at the caps that bound what a package may make the game do, each beside the
// same work on an ordinary input: unpacking a package whose entry is as deep as a
// name may be, decoding a JPEG of as many scans as one may have, and fitting a news
// text at the length cap (letters without a break, clusters as long as one may be)
// into the pop-up's box and drawing it.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backend/libzip_extractor.h"
#include "engine/backend/sdl/font_library.h"
#include "engine/backend/sdl/jpeg_picture.h"
#include "engine/backend/sdl/language_faces.h"
#include "engine/backend/sdl/text_setter.h"
#include "engine/files.h"
#include "engine/picture_limits.h"
#include "engine/text_limits.h"
#include "engine/zip_extractor.h"
#include "engine/zip_writer.h"
#include "services/backbone/backbone_settings.h"
#include "support/jpeg_fixtures.h"

namespace {

namespace fs = std::filesystem;

// The process's peak resident memory so far: run one case alone for its own peak.
double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A throw-away folder for one benchmark's files.
struct Scratch {
    fs::path dir;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "dustvale-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// A package of an index and 40 pictures; the deep one puts the last picture as many
// folders down as the game allows.
std::vector<dv::ZipEntry> package(bool deep) {
    const dv::ZipLimits limits = dv::backbone::packageZipLimits({});
    std::vector<dv::ZipEntry> entries{{"news1/index.xml", std::string(2000, 'x')}};
    for (int i = 0; i < 40; ++i)
        entries.push_back({"news1/p" + std::to_string(i) + ".png", std::string(20000, 'p')});
    if (deep) {
        std::string name = "news1";
        for (std::uint64_t part = 2; part < limits.maxDepth; ++part) name += "/d";
        name += "/" + std::string(limits.maxNameBytes - name.size() - 1, 'f');
        entries.back().name = name;
    }
    return entries;
}

void BM_UnpackPackage(benchmark::State& state) {
    const bool deep = state.range(0) != 0;
    Scratch scratch;
    const fs::path archive = scratch.dir / "p.zip";
    std::string error;
    if (!dv::writeZip(archive, package(deep), &error)) state.SkipWithError(error.c_str());
    const dv::ZipLimits limits = dv::backbone::packageZipLimits({});
    for (auto _ : state) {
        const fs::path out = scratch.dir / "out";
        const dv::ZipResult r = dv::extractZipNow(archive, out, limits);
        if (!r.ok) state.SkipWithError(r.error.c_str());
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
    }
    state.counters["peakRssMiB"] = peakRssMiB();
    state.SetLabel(deep ? "an entry at the depth and name caps" : "ordinary names");
}
BENCHMARK(BM_UnpackPackage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The largest picture the limits let through, 4096 x 1024, progressive; at the scan
// cap its last scan is repeated until it has as many as a JPEG may.
void BM_DecodeJpeg(benchmark::State& state) {
    const bool atCap = state.range(0) != 0;
    const dv::PictureLimits limits;
    const std::string plain = dv::test::jpegOf(
        4096, 1024,
        [](int x, int y) {
            return dv::test::Rgb{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y / 4),
                                 static_cast<std::uint8_t>(x ^ y)};
        },
        dv::test::JpegKind::Progressive);
    const std::string bytes = atCap ? dv::test::withScans(plain, limits.maxScans) : plain;
    std::string why;
    for (auto _ : state) {
        if (!dv::checkPictureBytes(bytes, limits, &why)) state.SkipWithError(why.c_str());
        SDL_Surface* s = dv::sdl::decodeJpeg(bytes, limits, &why);
        if (!s) state.SkipWithError(why.c_str());
        SDL_FreeSurface(s);
    }
    state.counters["peakRssMiB"] = peakRssMiB();
    state.SetLabel(std::to_string(dv::test::scansIn(bytes)) + " scans");
}
BENCHMARK(BM_DecodeJpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct Fonts {
    dv::sdl::FontLibrary library;
    dv::sdl::TextSetter setter{library};
    Fonts() { dv::sdl::registerLanguageFaces(library); }
};

std::string newsText(int kind) {
    const dv::TextLimits limits;
    std::string out;
    switch (kind) {
        case 0:
            return "A new mystery awaits: escape the lighthouse before the tide comes in!";
        case 1:
            return std::string(limits.maxChars, 'w');
        default:
            // Letters, each under marks up to the cluster cap, to the length cap.
            while (out.size() < limits.maxChars * 2) {
                out += 'e';
                for (std::size_t m = 1; m < limits.maxClusterChars; ++m) out += "\u0301";
            }
            return out;
    }
}

// Fitted into the article box of the pop-up (720 x 90 at 26 points) and drawn, as
// the renderer does the first time the pop-up shows.
void BM_FitAndDrawNewsText(benchmark::State& state) {
    static Fonts fonts;
    const std::string text = newsText(static_cast<int>(state.range(0)));
    dv::sdl::TextRequest request{text, &fonts.library.faceFor("en"), 26, false, 720,
                                 dv::TextAlign::Center};
    for (auto _ : state) {
        dv::sdl::TextRequest fitted = request;
        fitted.size = fonts.setter.sizeToFitBox(request, 90);
        SDL_Surface* s = fonts.setter.render(fitted);
        dv::sdl::TextSetter::freeSurface(s);
    }
    state.counters["peakRssMiB"] = peakRssMiB();
    static const char* const kLabels[] = {"ordinary headline", "letters without a break at the cap",
                                          "clusters at their cap, to the length cap"};
    state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_FitAndDrawNewsText)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
