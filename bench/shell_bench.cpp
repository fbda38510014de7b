// The composer on the inventory grid with 18 items, the save of the game (alone, and
// for several compositions in one turn), and the number of live display objects over
// many compositions.
#include <benchmark/benchmark.h>

#include "headless_game.h"

namespace {

using dv::bench::HeadlessGame;

// One item in every cell of the grid.
void fillGrid(dv::Shell& shell) {
    for (const char* key : {"safecode", "hammer", "singledart", "cigarunlit", "pokercards",
                            "pokerchips", "knife", "windowhandle", "screwdriver", "money", "flour",
                            "paper", "crowbar", "shotgun", "key", "fireextinguisher"}) {
        shell.items[key].found = true;
        shell.items[key].presentInInventory = true;
    }
    shell.inventoryShown = true;
}

void BM_InventoryGridComposition(benchmark::State& state) {
    HeadlessGame game;
    dv::Shell& shell = game.shell();
    fillGrid(shell);
    shell.saveOnCompose = false;
    for (auto _ : state) shell.displayImages();
    int shown = 0;
    for (int slot = 1; slot <= dv::kOverlaySlots; ++slot) shown += shell.overlays[slot] != 0;
    state.counters["items"] = shown;
}
BENCHMARK(BM_InventoryGridComposition);

void BM_SaveGame(benchmark::State& state) {
    HeadlessGame game;
    dv::Shell& shell = game.shell();
    fillGrid(shell);
    for (auto _ : state) dv::saveGame(shell);
}
BENCHMARK(BM_SaveGame);

void BM_InventoryGridCompositionWithSave(benchmark::State& state) {
    HeadlessGame game;
    dv::Shell& shell = game.shell();
    fillGrid(shell);
    for (auto _ : state) {
        shell.displayImages();
        game.endTurn();
    }
}
BENCHMARK(BM_InventoryGridCompositionWithSave);

// One turn that changes the state and composes four times (a tap whose answer
// redraws, then timers due at the same moment): the file is written once a turn.
void BM_FourCompositionsInOneTurn(benchmark::State& state) {
    HeadlessGame game;
    dv::Shell& shell = game.shell();
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            ++shell.flags.mooseCounter;
            shell.displayImages();
        }
        game.endTurn();
    }
}
BENCHMARK(BM_FourCompositionsInOneTurn);

// Views, grid, zoom and hint screens in turn; the display list must not grow.
void BM_LiveObjectsOverCompositions(benchmark::State& state) {
    HeadlessGame game;
    dv::Shell& shell = game.shell();
    shell.saveOnCompose = false;
    const int views[] = {1, 96, 134, 128, 1};
    long i = 0;
    auto compose = [&] {
        shell.view = views[i % 5];
        shell.inventoryShown = i % 3 == 0;
        shell.zoomedItem = i % 6 == 0 ? "hand" : "";
        shell.hintShown = i % 7 == 0;
        shell.currentHintKey = "look1";
        shell.setMessage(300);
        shell.displayImages();
        ++i;
    };
    for (int k = 0; k < 210; ++k) compose();
    const auto before = static_cast<double>(game.stage().size());
    for (auto _ : state) compose();
    while (i % 210 != 0) compose();
    state.counters["live_before"] = before;
    state.counters["live_after"] = static_cast<double>(game.stage().size());
}
BENCHMARK(BM_LiveObjectsOverCompositions)->Iterations(10080);

}  // namespace
