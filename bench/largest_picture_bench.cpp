// The news pop-up with a picture of the given size, built and drawn once with
// nothing cached, so the figure holds the header check, the decoding and the first
// frame: the largest picture the picture limits let through (4096 x 1024, the whole
// pixel budget), one of a sharp screen's size, and the worst a package may bring
// within every cap. peakRssMiB is the process's peak
// resident memory so far: run one case on its own for the game's peak with it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "engine/backend/sdl/screenshot.h"
#include "engine/files.h"
#include "engine/picture_limits.h"
#include "engine/text_limits.h"
#include "game/service_modules.h"
#include "headless_game.h"
#include "services/news/news.h"
#include "support/jpeg_fixtures.h"

namespace {

namespace fs = std::filesystem;
using dv::bench::HeadlessGame;

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The picture as a PNG; or, for the worst a package may hold within the caps, as a
// progressive JPEG of as many scans as one may have, under a headline and a text of
// letters without a break as long as a text may be.
void writeNews(const fs::path& folder, int width, int height, bool worst) {
    fs::create_directories(folder);
    // Bands and a fine pattern: more work for the decoder than one flat colour.
    const auto pattern = [](int x, int y) {
        return dv::sdl::Pixel{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y / 8),
                              static_cast<std::uint8_t>((x ^ y) & 0xFF), 255};
    };
    std::string picture = "big.png", title = "Headline", text = "Text";
    if (worst) {
        picture = "big.jpg";
        const std::string jpeg = dv::test::jpegOf(
            width, height,
            [&](int x, int y) {
                const dv::sdl::Pixel p = pattern(x, y);
                return dv::test::Rgb{p.r, p.g, p.b};
            },
            dv::test::JpegKind::Progressive);
        dv::Files::writeAtomic(folder / picture,
                               dv::test::withScans(jpeg, dv::PictureLimits{}.maxScans));
        title = text = std::string(dv::TextLimits{}.maxChars, 'w');
    } else {
        dv::sdl::writePicture(folder / picture, width, height, pattern);
    }
    dv::Files::writeAtomic(folder / "index.xml",
                           "<news><article><title lang=\"en\">" + title +
                               "</title><titlestyle x=\"100\" y=\"-900\" fontsize=\"200\"/>"
                               "<description lang=\"en\">" + text + "</description><img>" +
                               picture +
                               "</img><androidAppPackageName>com.q.n</androidAppPackageName>"
                               "</article></news>");
}

void BM_NewsScreenWithPicture(benchmark::State& state) {
    const auto width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    HeadlessGame game;
    dv::Shell& shell = game.shell();
    const bool worst = state.range(2) != 0;
    writeNews(shell.platform.files.documentsDir() / "bignews", width, height, worst);
    dv::news::NewsSettings& settings = shell.context.modules->newsSettings;
    settings.NEWSLIST_ID = "bignews";
    dv::sdl::SoftwareScreenshot shot(DUSTVALE_RESOURCE_DIR);
    for (auto _ : state) {
        shot.renderer().cache().clear();
        shot.renderer().scaledCache().clear();
        if (!shell.context.modules->news->displayNewsNOW(settings, 1)) {
            state.SkipWithError("no news shown");
            return;
        }
        game.wait(200);  // slid in
        shot.render(game.stage(), game.alerts());
        state.PauseTiming();
        shell.context.modules->news->stopNews();
        game.wait(100);
        state.ResumeTiming();
    }
    state.counters["peakRssMiB"] = peakRssMiB();
    if (worst) state.SetLabel("JPEG at the scan cap, texts at the length cap");
}
constexpr int kWidest = dv::PictureLimits{}.maxWidth;
constexpr int kTallestAtWidest = static_cast<int>(dv::PictureLimits{}.maxPixels / kWidest);
BENCHMARK(BM_NewsScreenWithPicture)
    ->Args({kWidest, kTallestAtWidest, 0})
    ->Args({1600, 900, 0})
    ->Args({kWidest, kTallestAtWidest, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
