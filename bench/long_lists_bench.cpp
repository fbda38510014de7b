// Screens built from long lists in packages: the carousel of N games, and one news
// display from an index of many articles. Each should cost about linear time in
// its list, and the index be read once per display.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/files.h"
#include "game/service_modules.h"
#include "headless_game.h"
#include "services/carousel/carousel.h"
#include "services/news/news.h"
#include "engine/backend/sdl/screenshot.h"

namespace {

namespace fs = std::filesystem;
using dv::bench::HeadlessGame;

// A 500 x 300 picture of one colour, written once and copied for every entry, so
// each entry has a picture file of its own as a real package has.
void writeIcons(const fs::path& folder, int count) {
    fs::create_directories(folder);
    const fs::path first = folder / "icon0.png";
    dv::sdl::writePicture(first, 500, 300, [](int, int) { return dv::sdl::Pixel{90, 60, 30, 255}; });
    for (int i = 1; i < count; ++i)
        fs::copy_file(first, folder / ("icon" + std::to_string(i) + ".png"),
                      fs::copy_options::overwrite_existing);
}

void writeGames(const fs::path& folder, int games) {
    writeIcons(folder, games);
    std::string xml = "<games>";
    for (int i = 0; i < games; ++i) {
        const std::string n = std::to_string(i);
        xml += "<game><title lang=\"en\">Game " + n +
               "</title><description lang=\"en\">A game of the publisher.</description><img>icon" +
               n + ".png</img><shortcode>qx.b" + n +
               "</shortcode><business type=\"trial\"/><link type=\"full\"><androidAppPackageName>"
               "com.q.b" + n + "</androidAppPackageName></link></game>";
    }
    dv::Files::writeAtomic(folder / "index.xml", xml + "</games>");
}

// Opening the carousel and taking it down again, with N games in its package.
void BM_CarouselOfNGames(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    HeadlessGame game;
    dv::Shell& shell = game.shell();
    writeGames(shell.platform.files.documentsDir() / "longlist", games);
    shell.context.modules->carouselSettings.CAROUSEL_ID = "longlist";
    for (auto _ : state) {
        if (!shell.context.services.drawCarousel(false, true)) {
            state.SkipWithError("the carousel did not open");
            return;
        }
        shell.context.modules->carousel->stopCarousel();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CarouselOfNGames)->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity();

void writeArticles(const fs::path& folder, int articles) {
    writeIcons(folder, 1);
    std::string xml = "<news>";
    for (int i = 0; i < articles; ++i) {
        xml += "<article><title lang=\"en\">Headline " + std::to_string(i) +
               "</title><titlestyle x=\"20\" y=\"-180\" fontsize=\"40\"/><description "
               "lang=\"en\">Text</description><descripstyle x=\"0\" y=\"120\" width=\"720\" "
               "height=\"90\" fontsize=\"26\"/><img>icon0.png</img><shortcode>qx.n" +
               std::to_string(i) + "</shortcode><androidAppPackageName>com.q.n" +
               std::to_string(i) + "</androidAppPackageName></article>";
    }
    dv::Files::writeAtomic(folder / "index.xml", xml + "</news>");
}

// One forced display of the news pop-up (as the ad engine asks for it) and its
// removal, with an index of N articles.
void BM_NewsDisplayFromNArticles(benchmark::State& state) {
    const int articles = static_cast<int>(state.range(0));
    HeadlessGame game;
    dv::Shell& shell = game.shell();
    writeArticles(shell.platform.files.documentsDir() / "longnews", articles);
    dv::news::NewsSettings& settings = shell.context.modules->newsSettings;
    settings.NEWSLIST_ID = "longnews";
    for (auto _ : state) {
        if (!shell.context.modules->news->displayNewsNOW(settings, articles / 2)) {
            state.SkipWithError("no news shown");
            return;
        }
        shell.context.modules->news->stopNews();
        game.wait(100);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NewsDisplayFromNArticles)->Arg(2000)->Arg(20000)->Arg(200000)
    ->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
