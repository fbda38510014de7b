// One frame of the carousel of more games with eight icons in flight: the
// animation step and the drawing with the software renderer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/backend/sdl/screenshot.h"
#include "engine/files.h"
#include "game/service_modules.h"
#include "headless_game.h"
#include "services/carousel/carousel.h"

namespace {

namespace fs = std::filesystem;
using dv::bench::HeadlessGame;

constexpr int kGames = 9;
const char* const kIcons[] = {"icon_blackwood.jpg", "icon_lanternpoint.jpg", "icon_midnightmine.jpg",
                              "icon_riverboat.jpg", "icon_sheriffsafe.jpg", "icon_cactuspatience.jpg"};

// A carousel package of nine games in the documents folder, with the built-in icons.
void writePackage(const fs::path& folder) {
    fs::create_directories(folder);
    std::string xml = "<games>";
    for (int i = 0; i < kGames; ++i) {
        const std::string icon = kIcons[i % 6];
        fs::copy_file(fs::path(DUSTVALE_RESOURCE_DIR) / "carousel" / icon, folder / icon,
                      fs::copy_options::overwrite_existing);
        xml += "<game><title lang=\"en\">Game " + std::to_string(i) +
               "</title><description lang=\"en\">A game of the publisher.</description><img>" +
               icon + "</img><shortcode>qx.b" + std::to_string(i) +
               "</shortcode><business type=\"trial\"/></game>";
    }
    dv::Files::writeAtomic(folder / "index.xml", xml + "</games>");
}

int iconsInFlight(dv::Shell& shell) {
    const dv::carousel::Carousel& carousel = *shell.context.modules->carousel;
    int flying = 0;
    for (int slot = 1; slot <= carousel.slotCount(); ++slot)
        if (const dv::DisplayObject* icon = shell.platform.stage.get(carousel.iconOf(slot)))
            flying += icon->visible;
    return flying;
}

void BM_CarouselFrame(benchmark::State& state) {
    HeadlessGame game;
    dv::Shell& shell = game.shell();
    writePackage(shell.platform.files.documentsDir() / "benchcarousel");
    shell.context.modules->carouselSettings.CAROUSEL_ID = "benchcarousel";
    if (!shell.context.services.drawCarousel(false, true)) {
        state.SkipWithError("the carousel did not open");
        return;
    }
    // The eighth icon has set off; seven are already on their way.
    game.wait(7 * 2100 + 400);
    dv::sdl::SoftwareScreenshot shot(DUSTVALE_RESOURCE_DIR);
    shot.render(game.stage(), game.alerts());  // warm the texture cache
    int fewest = kGames;
    for (auto _ : state) {
        game.wait(16);
        shot.render(game.stage(), game.alerts());
        fewest = std::min(fewest, iconsInFlight(shell));
    }
    state.counters["fewestIcons"] = fewest;
}
BENCHMARK(BM_CarouselFrame)->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
