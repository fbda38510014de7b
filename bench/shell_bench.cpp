// The composer on the inventory grid with 18 items, the save of the game, and the
// number of live display objects over many compositions.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "engine/platform.h"
#include "engine/recording_audio.h"
#include "game/game.h"
#include "game/shell.h"

namespace {

// The game on a headless platform with a virtual clock, real message tables and a
// temporary documents folder, past its intro.
class HeadlessGame {
public:
    HeadlessGame()
        : docs_(std::filesystem::temp_directory_path() /
                ("dv-shell-bench-" + std::to_string(::getpid()))),
          loop_(clock_), animator_(stage_), alerts_(loop_), audio_(loop_, DUSTVALE_RESOURCE_DIR),
          device_(dv::DeviceInfo{}, 1767225600, 1, false),
          files_(DUSTVALE_RESOURCE_DIR, docs_, docs_ / "caches"), log_([](std::string_view) {}),
          platform_{loop_, stage_, alerts_, audio_, device_, files_, http_, system_, settings_, log_} {
        std::filesystem::create_directories(docs_);
        loop_.attachAnimator(animator_);
        game_.start(platform_);
        shell().introRunning = false;
        shell().displayImages();
    }
    ~HeadlessGame() {
        std::error_code ec;
        std::filesystem::remove_all(docs_, ec);
    }
    dv::Shell& shell() { return *game_.shell(); }
    dv::Stage& stage() { return stage_; }

private:
    class NoHttp final : public dv::HttpClient {
    public:
        void post(const std::string&, const std::vector<std::string>&, const std::string&,
                  Done) override {}
        void download(const std::string&, const std::filesystem::path&, Done) override {}
        std::size_t pending() const override { return 0; }
    };

    std::filesystem::path docs_;
    dv::VirtualClock clock_;
    dv::EventLoop loop_;
    dv::Stage stage_;
    dv::Animator animator_;
    dv::Alerts alerts_;
    dv::RecordingAudio audio_;
    dv::Device device_;
    dv::Files files_;
    NoHttp http_;
    dv::RecordingSystemServices system_;
    dv::Settings settings_;
    dv::Logger log_;
    dv::Platform platform_;
    dv::Game game_;
};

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
    for (auto _ : state) shell.displayImages();
}
BENCHMARK(BM_InventoryGridCompositionWithSave);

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
