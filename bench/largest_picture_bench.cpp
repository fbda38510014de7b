// The news pop-up with a picture of the given size, built and drawn once with
// nothing cached, so the figure holds the header check, the decoding and the first
// frame: the largest picture the picture limits let through (4096 x 1024, the whole
// pixel budget), and one of a sharp screen's size. peakRssMiB is the process's peak
// resident memory so far: run one case on its own for the game's peak with it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "engine/backend/sdl/screenshot.h"
#include "engine/files.h"
#include "engine/picture_limits.h"
#include "game/service_modules.h"
#include "headless_game.h"
#include "services/news/news.h"

namespace {

namespace fs = std::filesystem;
using dv::bench::HeadlessGame;

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void writeNews(const fs::path& folder, int width, int height) {
    fs::create_directories(folder);
    // Bands and a fine pattern: more work for the decoder than one flat colour.
    dv::sdl::writePicture(folder / "big.png", width, height, [](int x, int y) {
        return dv::sdl::Pixel{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y / 8),
                              static_cast<std::uint8_t>((x ^ y) & 0xFF), 255};
    });
    dv::Files::writeAtomic(folder / "index.xml",
                           "<news><article><title lang=\"en\">Headline</title><titlestyle x=\"100\" "
                           "y=\"-900\" fontsize=\"200\"/><description lang=\"en\">Text</description>"
                           "<img>big.png</img><androidAppPackageName>com.q.n</androidAppPackageName>"
                           "</article></news>");
}

void BM_NewsScreenWithPicture(benchmark::State& state) {
    const auto width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    HeadlessGame game;
    dv::Shell& shell = game.shell();
    writeNews(shell.platform.files.documentsDir() / "bignews", width, height);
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
}
BENCHMARK(BM_NewsScreenWithPicture)
    ->Args({dv::PictureLimits{}.maxWidth,
            static_cast<int>(dv::PictureLimits{}.maxPixels / dv::PictureLimits{}.maxWidth)})
    ->Args({1600, 900})
    ->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
