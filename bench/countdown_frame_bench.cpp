// A frame of the first room with the countdown running, on the software renderer,
// when only the countdown changed (its digits each second, its pulse a size step):
// drawn whole, as the window once did, and only where it changed, as it does now.
#include <benchmark/benchmark.h>

#include <optional>

#include "engine/backend/frame_tracker.h"
#include "engine/backend/sdl/frame_canvas.h"
#include "engine/backend/sdl/screenshot.h"
#include "headless_game.h"

namespace {

using dv::bench::HeadlessGame;

void countdownFrame(benchmark::State& state, bool inPart) {
    HeadlessGame game;
    dv::Shell& shell = game.shell();
    shell.flags.gameTimer1State = 1;
    shell.view = 98;  // the street, the first room after the prologue
    shell.displayImages();
    game.wait(1000);
    dv::sdl::SoftwareScreenshot shot(DUSTVALE_RESOURCE_DIR);
    dv::Stage& stage = game.stage();
    stage.setTextMeasurer(shot.renderer().measurer());
    dv::FrameTracker tracker(
        [&shot](const dv::DisplayObject& o) { return shot.renderer().opaquePicture(o); });
    dv::sdl::FrameCanvas canvas(shot.target(), /*targetKeepsPicture=*/true);
    const auto area = [&shot](const dv::DisplayObject& o) { return shot.renderer().drawnArea(o); };
    const auto frame = [&] {
        dv::FrameContents contents = tracker.contents(stage, game.alerts(), {}, area);
        std::optional<dv::Rect> part = inPart ? tracker.changedArea(contents) : std::nullopt;
        canvas.begin(part);
        if (part) {
            shot.renderer().draw(stage, game.alerts());
        } else {
            shot.renderer().render(stage, game.alerts());
        }
        canvas.end();
        tracker.presented(tracker.fingerprint(stage, game.alerts()), std::move(contents));
    };
    dv::DisplayObject* digits = stage.get(shell.countdown.textObj);
    if (digits == nullptr || !digits->visible) {
        state.SkipWithError("no countdown on the screen");
        return;
    }
    frame();
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        digits->text = dv::Countdown::format(1799 - tick % 60);
        digits->fontSize = static_cast<float>(26 + tick % 5);
        frame();
    }
}

void BM_CountdownFrameWhole(benchmark::State& state) { countdownFrame(state, false); }
void BM_CountdownFrameInPart(benchmark::State& state) { countdownFrame(state, true); }

BENCHMARK(BM_CountdownFrameWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountdownFrameInPart)->Unit(benchmark::kMicrosecond);

}  // namespace
