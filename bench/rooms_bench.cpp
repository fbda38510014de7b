// One tap in a view, through the touch listener, the row search and the whole
// composition: on the piano keyboard (the most rows, the tapped key last) and on
// the hall side with all five overlays. The save is kept out of the figure by a
// documents folder that does not exist (the write fails at once); the "Saved"
// variants include it.
//
// Every tap saves, and even a save that fails first names its temporary file:
// BM_SaveIntoMissingFolder is that part alone, the file write left out. Drawing the
// name's randomness from std::random_device once made it most of a tap's cost.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/files.h"
#include "headless_game.h"

namespace {

using dv::bench::HeadlessGame;

void tapPianoKey(benchmark::State& state, bool save) {
    HeadlessGame game(save);
    game.shell().view = 118;
    game.shell().displayImages();
    for (auto _ : state) game.tap(900, 500);  // a broken key: the last rows of the view
    if (game.shell().view != 118) state.SkipWithError("the tap left the piano");
}

// One tap, kept out of line so that callgrind can count the taps alone
// (--toggle-collect='*tapOnce*', divided by BM_TapPianoKeyCounted's iterations).
[[gnu::noinline]] void tapOnce(HeadlessGame& game, float x, float y) { game.tap(x, y); }

void tapPianoKeyCounted(benchmark::State& state, bool save) {
    HeadlessGame game(save);
    game.shell().view = 118;
    game.shell().displayImages();
    game.tap(900, 500);  // the first composition of its kind left out
    for (auto _ : state) tapOnce(game, 900, 500);
    if (game.shell().view != 118) state.SkipWithError("the tap left the piano");
}
void BM_TapPianoKeyCounted(benchmark::State& state) { tapPianoKeyCounted(state, false); }
void BM_TapPianoKeySavedCounted(benchmark::State& state) { tapPianoKeyCounted(state, true); }
BENCHMARK(BM_TapPianoKeyCounted)->Iterations(2000);
BENCHMARK(BM_TapPianoKeySavedCounted)->Iterations(2000);

void tapHallSide(benchmark::State& state, bool save) {
    HeadlessGame game(save);
    dv::Shell& shell = game.shell();
    for (const char* key : {"cigarunlit", "fireextinguisher", "pokercards", "pokerchips"})
        shell.items[key].found = true;
    shell.view = 96;
    shell.displayImages();
    for (auto _ : state) game.tap(700, 560);  // the floor, the view's last row
    if (shell.view != 96) state.SkipWithError("the tap left the view");
}

void BM_SaveIntoMissingFolder(benchmark::State& state) {
    const std::filesystem::path target =
        std::filesystem::temp_directory_path() / "dv-bench-no-such-folder" / "save.txt";
    for (auto _ : state) benchmark::DoNotOptimize(dv::Files::writeAtomic(target, "x", false));
}

void BM_TapPianoKey(benchmark::State& state) { tapPianoKey(state, false); }
void BM_TapPianoKeySaved(benchmark::State& state) { tapPianoKey(state, true); }
void BM_TapHallSideWithOverlays(benchmark::State& state) { tapHallSide(state, false); }
void BM_TapHallSideWithOverlaysSaved(benchmark::State& state) { tapHallSide(state, true); }

BENCHMARK(BM_TapPianoKey)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveIntoMissingFolder)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TapPianoKeySaved)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TapHallSideWithOverlays)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TapHallSideWithOverlaysSaved)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
