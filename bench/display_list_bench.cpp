// Rebuilding a whole screen on the display list, as the composer does after every
// event: remove what the previous composition created, then create one background,
// 32 pictures and 10 texts.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "engine/stage.h"

namespace {

struct Screen {
    std::vector<dv::ObjectId> ids;
};

const std::array<std::string, 32>& pictureNames() {
    static const auto names = [] {
        std::array<std::string, 32> n;
        for (std::size_t i = 0; i < n.size(); ++i) n[i] = "inventory/item" + std::to_string(i) + ".png";
        return n;
    }();
    return names;
}

void compose(dv::Stage& stage, Screen& screen) {
    for (const dv::ObjectId id : screen.ids) stage.remove(id);
    screen.ids.clear();
    screen.ids.push_back(stage.newImage("134.jpg", 1024, 640, 512, 320));
    const auto& names = pictureNames();
    for (int i = 0; i < 32; ++i) {
        screen.ids.push_back(stage.newImage(names[static_cast<std::size_t>(i)], 96, 96,
                                            80.0f + 110.0f * static_cast<float>(i % 8),
                                            120.0f + 120.0f * static_cast<float>(i / 8)));
    }
    for (int i = 0; i < 10; ++i) {
        screen.ids.push_back(stage.newText("The door is locked.", 512, 40.0f + 60.0f * static_cast<float>(i), 28));
    }
}

void BM_RebuildScreen(benchmark::State& state) {
    dv::Stage stage;
    // Objects created once and kept (buttons, labels) sit under the rebuilt ones.
    for (int i = 0; i < 20; ++i) stage.newRect(10, 10, 5, 5, dv::Color{});
    Screen screen;
    compose(stage, screen);
    for (auto _ : state) {
        compose(stage, screen);
        benchmark::DoNotOptimize(stage.size());
    }
    state.counters["objects"] = static_cast<double>(stage.size());
}
BENCHMARK(BM_RebuildScreen)->Unit(benchmark::kMicrosecond);

// A screen of N pieces built as the carousel builds its hidden ones: each piece
// created, then sent to the back; every tenth raised again, every piece looked up,
// and the screen taken down. About linear in N when each call is logarithmic.
void BM_ScreenOfNPieces(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    dv::Stage stage;
    std::vector<dv::ObjectId> ids;
    ids.reserve(n);
    for (auto _ : state) {
        ids.clear();
        for (std::size_t i = 0; i < n; ++i) {
            ids.push_back(stage.newRect(10, 10, 5, 5, dv::Color{}));
            stage.toBack(ids.back());
        }
        for (std::size_t i = 0; i < n; i += 10) stage.toFront(ids[i]);
        for (const dv::ObjectId id : ids) benchmark::DoNotOptimize(stage.get(id));
        for (const dv::ObjectId id : ids) stage.remove(id);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_ScreenOfNPieces)->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
