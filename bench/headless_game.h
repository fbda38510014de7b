#pragma once
// The game on a headless platform for benchmarks: virtual clock, recording audio, no
// network, the real resources and message tables, a temporary documents folder, and
// the intro already over.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/backend/desktop/zip_extraction_thread.h"
#include "engine/backend/pugixml_reader.h"
#include "engine/machine.h"
#include "game/game.h"
#include "game/shell.h"

namespace dv::bench {

class HeadlessGame {
public:
    // With saving false the documents folder does not exist, so every save fails at
    // once and its cost stays out of the figure.
    explicit HeadlessGame(bool saving = true)
        : root_(std::filesystem::temp_directory_path() /
                ("dv-bench-" + std::to_string(::getpid()))),
          machine_({.files = Files{DUSTVALE_RESOURCE_DIR, saving ? root_ : root_ / "missing",
                                   root_ / "caches"},
                    .device = Device{DeviceInfo{}, 1767225600, 1, false},
                    .soundDir = DUSTVALE_RESOURCE_DIR,
                    .xml = pugixmlReader(),
                    .zip = threadedZipExtractor(),
                    .logSink = [](std::string_view) {}}) {
        std::filesystem::create_directories(root_);
        machine_.loop.attachAnimator(machine_.animator);
        game_.start(machine_.platform);
        shell().introRunning = false;
        shell().displayImages();
    }
    ~HeadlessGame() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    Shell& shell() { return *game_.shell(); }
    Stage& stage() { return machine_.stage; }
    Alerts& alerts() { return machine_.alerts; }
    // Lets ms of virtual time pass, running what falls due on the way.
    void wait(std::int64_t ms) { machine_.loop.advance(machine_.clock, ms); }
    void tap(float x, float y) {
        machine_.stage.dispatchTouch(TouchEvent{TouchPhase::Began, x, y});
        machine_.stage.dispatchTouch(TouchEvent{TouchPhase::Ended, x, y});
        machine_.audio.clearPlays();
    }

private:
    std::filesystem::path root_;
    Machine machine_;
    Game game_;
};

}  // namespace dv::bench
