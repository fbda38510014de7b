// Drawing a full game screen with the software renderer: one background, 32 pictures
// and 10 texts, with the texture cache warm and, for comparison, emptied every frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "engine/alerts.h"
#include "engine/clock.h"
#include "engine/event_loop.h"
#include "engine/stage.h"
#include "engine/backend/sdl/screenshot.h"

namespace dv {
namespace {

constexpr int kPictures = 32;
constexpr int kTexts = 10;

// Generated art in a private temporary folder, removed at exit.
class BenchScreen {
public:
    BenchScreen() {
        dir_ = std::filesystem::temp_directory_path() /
               ("dustvale-render-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        sdl::writePicture(dir_ / "background.jpg", kScreenWidth, kScreenHeight, [](int x, int y) {
            return sdl::Pixel{static_cast<std::uint8_t>(x / 4), static_cast<std::uint8_t>(y / 3),
                              static_cast<std::uint8_t>((x ^ y) & 0xff), 255};
        });
        for (int i = 0; i < kPictures; ++i) {
            // Overlays with transparent corners, as item and overlay pictures have.
            sdl::writePicture(dir_ / picture(i), 128, 128, [i](int x, int y) {
                const int dx = x - 64, dy = y - 64;
                const std::uint8_t a = dx * dx + dy * dy < 60 * 60 ? 255 : 0;
                return sdl::Pixel{static_cast<std::uint8_t>(i * 8), static_cast<std::uint8_t>(x * 2),
                                  static_cast<std::uint8_t>(y * 2), a};
            });
        }
        shot_ = std::make_unique<sdl::SoftwareScreenshot>(dir_);
        build();
    }
    ~BenchScreen() {
        shot_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    static std::string picture(int i) { return "item" + std::to_string(i) + ".png"; }

    void build() {
        stage.clear();
        stage.newImage("background.jpg", kScreenWidth, kScreenHeight, 512, 320);
        for (int i = 0; i < kPictures; ++i) {
            stage.newImage(picture(i), 96, 96, 64.0f + 120.0f * static_cast<float>(i % 8),
                           80.0f + 110.0f * static_cast<float>(i / 8));
        }
        for (int i = 0; i < kTexts; ++i) {
            stage.newText("Message board line " + std::to_string(i), 512,
                          40.0f + 58.0f * static_cast<float>(i), 28, i % 2 == 1);
        }
    }

    sdl::SoftwareScreenshot& shot() { return *shot_; }
    VirtualClock clock;
    EventLoop loop{clock};
    Alerts alerts{loop};
    Stage stage;

private:
    std::filesystem::path dir_;
    std::unique_ptr<sdl::SoftwareScreenshot> shot_;
};

BenchScreen& screen() {
    static BenchScreen s;
    return s;
}

void BM_RenderScreenCached(benchmark::State& state) {
    BenchScreen& s = screen();
    s.build();
    s.shot().render(s.stage, s.alerts);  // warm the cache
    s.shot().renderer().cache().resetStats();
    for (auto _ : state) s.shot().render(s.stage, s.alerts);
    const auto stats = s.shot().renderer().cache().stats();
    state.counters["misses"] = static_cast<double>(stats.misses);
    state.counters["cacheMiB"] = static_cast<double>(stats.bytes) / (1 << 20);
}
BENCHMARK(BM_RenderScreenCached)->Unit(benchmark::kMillisecond);

// What every frame would cost if decoded pictures and rendered texts were not kept.
void BM_RenderScreenUncached(benchmark::State& state) {
    BenchScreen& s = screen();
    s.build();
    for (auto _ : state) {
        s.shot().renderer().cache().clear();
        s.shot().renderer().scaledCache().clear();
        s.shot().render(s.stage, s.alerts);
    }
}
BENCHMARK(BM_RenderScreenUncached)->Unit(benchmark::kMillisecond);

// The composer's pattern: the whole display list thrown away and built again, then drawn.
void BM_RebuildAndRenderScreen(benchmark::State& state) {
    BenchScreen& s = screen();
    s.build();
    s.shot().render(s.stage, s.alerts);
    for (auto _ : state) {
        s.build();
        s.shot().render(s.stage, s.alerts);
    }
}
BENCHMARK(BM_RebuildAndRenderScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dv
