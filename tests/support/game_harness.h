#pragma once
// The whole game on a headless platform: virtual clock, recorded sounds and
// hand-offs, temporary resource and documents folders, fixed seed. Tests drive it
// with taps, waits and alert presses and read back the screen, sounds and log.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/keyboard_focus.h"
#include "engine/backend/narrator.h"
#include "engine/backend/touch_router.h"
#include "engine/platform.h"
#include "engine/recording_audio.h"
#include "game/game.h"
#include "game/shell.h"

namespace dv::test {

struct HarnessOptions {
    std::string market = "google";
    std::string language = "en";
    std::uint64_t seed = 1;
    std::int64_t startSeconds = 1767225600;  // 2026-01-01 UTC
    // Texts of the English fixture table; ids without an entry here and within
    // 1..1200 read "T<id>", ids above 1200 are missing.
    std::map<int, std::string> messages;
    // The fixture table written for every language the game knows, not only for
    // English and `language` (a device tag such as "zh-Hant" gets none otherwise).
    bool everyTable = false;
    // Save file content written before the launch; nullopt = no file.
    std::optional<std::string> saveFile;
    // Installs service calls during start-up, as the modules will.
    Game::ServiceWiring wiring;
    // Build settings (the settings file's dotted keys); none by default.
    std::map<std::string, std::string> settings;
    std::string deviceModel = "Desktop";
    // Speech switched on from the start (what it says is kept, see spoken()).
    bool speech = false;
};

class GameHarness {
public:
    explicit GameHarness(HarnessOptions options = {});
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Starts the game (the start-up sequence and the first composition).
    void launch();
    // Ends the running game and starts a new one on the same documents folder, as a
    // relaunch of the app does.
    void relaunch();
    // Plays the intro to its end: splash, loader, title and the five prologue taps.
    void skipIntro();
    // launch() and skipIntro().
    void launchIntoGame();

    void tap(float x, float y);
    void wait(std::int64_t ms);
    bool pressAlert(int n);
    // Presses a key as the window does, then runs what is due.
    void key(Key key);
    // Ends the loop's turn as a backend does after its input (runs what is due, then
    // the turn's end, where the save is written): for work a test does directly.
    void endTurn();
    KeyboardFocus& focus() { return *focus_; }
    Narrator& speech() { return *speech_; }
    // Every text spoken so far, oldest first.
    std::vector<std::string> spoken() const;
    void clearSpoken() { spoken_.str({}); }

    Shell& shell() { return *game_->shell(); }
    Game& game() { return *game_; }
    std::string print() const { return game_->describeState(); }

    // What can be seen, bottom to top, from the last full-screen picture upward:
    // "picture:<file>" and "text:<text>" entries of visible objects.
    std::vector<std::string> screen() const;
    std::vector<std::string> pictures() const;  // only the pictures of screen()
    std::vector<std::string> texts() const;     // only the texts of screen()
    bool showsPicture(const std::string& file) const;
    bool showsText(const std::string& text) const;
    // Picture file of the background (the lowest entry of screen()), or "".
    std::string backgroundFile() const;

    std::vector<std::string> sounds() const { return audio_->files(); }
    void clearSounds() { audio_->clearPlays(); }
    RecordingAudio& audio() { return *audio_; }
    const std::vector<std::string>& logLines() const { return log_; }
    bool logged(const std::string& line) const;
    void clearLog() { log_.clear(); }
    Alerts& alerts() { return *alerts_; }
    Stage& stage() { return *stage_; }
    EventLoop& loop() { return *loop_; }
    RecordingSystemServices& system() { return *system_; }
    Settings& settings() { return *settings_; }
    // Addresses of the posts and downloads the game asked for, in order (none is
    // answered).
    const std::vector<std::string>& requestedUrls() const;

    std::filesystem::path saveFilePath() const;
    std::optional<std::string> readSaveFile() const;
    void writeSaveFile(const std::string& content) const;
    const std::filesystem::path& resourceDir() const { return resources_; }
    const std::filesystem::path& documentsDir() const { return documents_; }
    const std::filesystem::path& cachesDir() const { return caches_; }

private:
    void buildPlatform();
    void writeFixtureMessages() const;
    void writeFixtureTable(const std::filesystem::path& file) const;

    HarnessOptions options_;
    std::filesystem::path root_, resources_, documents_, caches_;
    std::vector<std::string> log_;

    std::unique_ptr<VirtualClock> clock_;
    std::unique_ptr<EventLoop> loop_;
    std::unique_ptr<Stage> stage_;
    std::unique_ptr<Animator> animator_;
    std::unique_ptr<Alerts> alerts_;
    std::unique_ptr<RecordingAudio> audio_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Files> files_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<RecordingSystemServices> system_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Logger> logger_;
    std::ostringstream spoken_;
    std::unique_ptr<Narrator> speech_;
    std::unique_ptr<TouchRouter> touches_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<KeyboardFocus> focus_;
    std::unique_ptr<Game> game_;
};

}  // namespace dv::test
