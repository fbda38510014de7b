#pragma once
// The game on a headless platform for benchmarks: virtual clock, recording audio, no
// network, the real resources and message tables, a temporary documents folder, and
// the intro already over.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/backend/desktop/zip_extraction_thread.h"
#include "engine/backend/pugixml_reader.h"
#include "engine/platform.h"
#include "engine/recording_audio.h"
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
          loop_(clock_), animator_(stage_), alerts_(loop_), audio_(loop_, DUSTVALE_RESOURCE_DIR),
          device_(DeviceInfo{}, 1767225600, 1, false),
          files_(DUSTVALE_RESOURCE_DIR, saving ? root_ : root_ / "missing", root_ / "caches"),
          log_([](std::string_view) {}),
          platform_{loop_,     stage_,  alerts_, audio_,          device_,
                    files_,    http_,   system_, settings_,       log_,
                    silentSpeech(), pugixmlReader(), threadedZipExtractor()} {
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
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    Shell& shell() { return *game_.shell(); }
    Stage& stage() { return stage_; }
    Alerts& alerts() { return alerts_; }
    // Lets ms of virtual time pass, running what falls due on the way.
    void wait(std::int64_t ms) { loop_.advance(clock_, ms); }
    void tap(float x, float y) {
        stage_.dispatchTouch(TouchEvent{TouchPhase::Began, x, y});
        stage_.dispatchTouch(TouchEvent{TouchPhase::Ended, x, y});
        audio_.clearPlays();
    }

private:
    class NoHttp final : public HttpClient {
    public:
        void post(const std::string&, const std::vector<std::string>&, const std::string&,
                  std::uint64_t, Done) override {}
        void download(const std::string&, const std::filesystem::path&, std::uint64_t,
                      Done) override {}
        std::size_t pending() const override { return 0; }
    };

    std::filesystem::path root_;
    VirtualClock clock_;
    EventLoop loop_;
    Stage stage_;
    Animator animator_;
    Alerts alerts_;
    RecordingAudio audio_;
    Device device_;
    Files files_;
    NoHttp http_;
    RecordingSystemServices system_;
    Settings settings_;
    Logger log_;
    Platform platform_;
    Game game_;
};

}  // namespace dv::bench
