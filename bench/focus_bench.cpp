// What one key press costs before it acts: the controls of the screen with their tap
// points, on the piano keyboard (the most rows, each searched for a point no earlier
// row covers) and in the hall.
#include <benchmark/benchmark.h>

#include "game/focus_targets.h"
#include "headless_game.h"

namespace {

using dv::bench::HeadlessGame;

void focusTargetsOf(benchmark::State& state, int view) {
    HeadlessGame game(false);
    game.shell().view = view;
    game.shell().displayImages();
    std::size_t count = 0;
    for (auto _ : state) {
        const auto targets = dv::focusTargets(game.shell());
        count = targets.size();
        benchmark::DoNotOptimize(targets.data());
    }
    state.counters["controls"] = static_cast<double>(count);
}

void BM_FocusTargetsPiano(benchmark::State& state) { focusTargetsOf(state, 118); }
void BM_FocusTargetsHall(benchmark::State& state) { focusTargetsOf(state, 1); }

BENCHMARK(BM_FocusTargetsPiano)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FocusTargetsHall)->Unit(benchmark::kMicrosecond);

}  // namespace
