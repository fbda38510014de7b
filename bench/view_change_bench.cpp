// A view change as the player meets it: the tap and the whole frame drawn after it,
// between the hall (many captions on their plates) and the mirror's close-up, with
// the software renderer and the texts measured as it draws them. Saving is left out
// (the documents folder does not exist).
#include <benchmark/benchmark.h>

#include "engine/backend/sdl/screenshot.h"
#include "headless_game.h"

namespace {

using dv::bench::HeadlessGame;

void step(HeadlessGame& game, dv::sdl::SoftwareScreenshot& shot) {
    if (game.shell().view == 1) {
        game.tap(860, 180);  // the mirror
    } else {
        game.tap(760, 575);  // back
    }
    shot.render(game.stage(), game.alerts());
}

// One measured change, kept out of line so that callgrind can count the loop's
// changes alone (--toggle-collect='*changeView*', then divide by the iterations).
[[gnu::noinline]] void changeView(HeadlessGame& game, dv::sdl::SoftwareScreenshot& shot) { step(game, shot); }

void BM_ViewChangeFrame(benchmark::State& state) {
    HeadlessGame game(false);
    dv::sdl::SoftwareScreenshot shot(DUSTVALE_RESOURCE_DIR);
    game.stage().setTextMeasurer(shot.renderer().measurer());
    game.shell().view = 1;
    game.shell().displayImages();
    shot.render(game.stage(), game.alerts());
    for (int i = 0; i < 2; ++i) step(game, shot);  // both views' pictures and texts decoded
    for (auto _ : state) changeView(game, shot);
    if (game.shell().view != 1 && game.shell().view != 101) state.SkipWithError("the taps left the hall");
}

// A fixed count, so that a callgrind run divides by a known number.
BENCHMARK(BM_ViewChangeFrame)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace
