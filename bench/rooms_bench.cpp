// One tap in a view, through the touch listener, the row search and the whole
// composition: on the piano keyboard (the most rows, the tapped key last) and on
// the hall side with all five overlays. The save is kept out of the figure by a
// documents folder that does not exist (the write fails at once); the "Saved"
// variants include it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "engine/platform.h"
#include "engine/recording_audio.h"
#include "game/game.h"
#include "game/shell.h"

namespace {

class HeadlessGame {
public:
    explicit HeadlessGame(bool save)
        : root_(std::filesystem::temp_directory_path() /
                ("dv-rooms-bench-" + std::to_string(::getpid()))),
          loop_(clock_), animator_(stage_), alerts_(loop_), audio_(loop_, DUSTVALE_RESOURCE_DIR),
          device_(dv::DeviceInfo{}, 1767225600, 1, false),
          files_(DUSTVALE_RESOURCE_DIR, save ? root_ : root_ / "missing", root_ / "caches"),
          log_([](std::string_view) {}),
          platform_{loop_, stage_, alerts_, audio_, device_, files_, http_, system_, settings_, log_} {
        std::filesystem::create_directories(root_);
        loop_.attachAnimator(animator_);
        game_.start(platform_);
        shell().introRunning = false;
        shell().displayImages();
    }
    ~HeadlessGame() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    dv::Shell& shell() { return *game_.shell(); }
    void tap(float x, float y) {
        stage_.dispatchTouch(dv::TouchEvent{dv::TouchPhase::Began, x, y});
        stage_.dispatchTouch(dv::TouchEvent{dv::TouchPhase::Ended, x, y});
        audio_.clearPlays();
    }

private:
    class NoHttp final : public dv::HttpClient {
    public:
        void post(const std::string&, const std::vector<std::string>&, const std::string&,
                  Done) override {}
        void download(const std::string&, const std::filesystem::path&, Done) override {}
        std::size_t pending() const override { return 0; }
    };

    std::filesystem::path root_;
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

void tapPianoKey(benchmark::State& state, bool save) {
    HeadlessGame game(save);
    game.shell().view = 118;
    game.shell().displayImages();
    for (auto _ : state) game.tap(900, 500);  // a broken key: the last rows of the view
    if (game.shell().view != 118) state.SkipWithError("the tap left the piano");
}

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

void BM_TapPianoKey(benchmark::State& state) { tapPianoKey(state, false); }
void BM_TapPianoKeySaved(benchmark::State& state) { tapPianoKey(state, true); }
void BM_TapHallSideWithOverlays(benchmark::State& state) { tapHallSide(state, false); }
void BM_TapHallSideWithOverlaysSaved(benchmark::State& state) { tapHallSide(state, true); }

BENCHMARK(BM_TapPianoKey)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TapPianoKeySaved)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TapHallSideWithOverlays)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TapHallSideWithOverlaysSaved)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
