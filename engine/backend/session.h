#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/backend/backend.h"
#include "engine/backend/narrator.h"
#include "engine/backend/player_settings.h"
#include "engine/backend/touch_router.h"
#include "engine/folder_lock.h"
#include "engine/platform.h"

namespace dv {

// Every object behind a Platform, built from the options and owned together, in an
// order that lets each one outlive what refers to it. Shared by both backends.
class Session {
public:
    using AudioFactory =
        std::function<std::unique_ptr<Audio>(EventLoop&, const Files&, const Logger&)>;
    using SystemFactory = std::function<std::unique_ptr<SystemServices>(const Logger&)>;
    using VoiceFactory = std::function<std::unique_ptr<Voice>(const Logger&)>;
    using HttpFactory = std::function<std::unique_ptr<HttpClient>(EventLoop&, HttpTimeouts)>;
    struct Config {
        Clock& clock;
        AudioFactory makeAudio;
        SystemFactory makeSystem;
        // Defaults that differ between the backends.
        std::uint64_t defaultSeed = 1;
        bool languageFromEnvironment = false;
        // The application's verdict on the settings; a reason stops the opening.
        std::function<std::string(const Settings&)> checkSettings = nullptr;
        VoiceFactory makeVoice = {};  // empty: no speech service
        HttpFactory makeHttp = makeCurlHttpClient;
        ZipExtractor* zip = nullptr;  // none: archives are unpacked on the loop
        // Without a config folder in the options: the player's settings in the
        // user's XDG config folder (the window), else none (a scripted run).
        bool playerSettingsByDefault = false;
    };

    // nullptr with *error set when a directory or the settings cannot be used, or
    // another running copy holds the documents folder.
    static std::unique_ptr<Session> open(const BackendOptions& options, Config config,
                                         std::string* error);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Platform& platform() { return platform_; }
    EventLoop& loop() { return loop_; }
    Stage& stage() { return stage_; }
    Alerts& alerts() { return alerts_; }
    Device& device() { return device_; }
    Logger& log() { return log_; }
    TouchRouter& touches() { return touches_; }
    SystemServices& system() { return *system_; }
    Audio& audio() { return *audio_; }
    HttpClient& http() { return *http_; }
    Narrator& speech() { return speech_; }
    // Keeps a choice of the player's for the next runs, and in this run's settings.
    void rememberChoice(const std::string& key, const std::string& value);

    // Keeps the device clock in step with loop time; call before running due work.
    void syncDeviceClock() { setDeviceTime(clock_.nowMs()); }
    void setDeviceTime(std::int64_t loopMs) { device_.setElapsedMs(loopMs - originMs_); }

private:
    Session(Config& config, std::unique_ptr<FolderLock> lock, HttpTimeouts timeouts,
            Settings settings, PlayerSettings player, Files files, Device device);

    // Held for the whole run: the documents folder is this copy's alone.
    std::unique_ptr<FolderLock> lock_;
    Clock& clock_;
    const std::int64_t originMs_;
    Logger log_;
    Settings settings_;
    PlayerSettings player_;
    Files files_;
    Device device_;
    EventLoop loop_;
    Stage stage_;
    Animator animator_;
    Alerts alerts_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<SystemServices> system_;
    TouchRouter touches_;
    Narrator speech_;
    Platform platform_;
};

}  // namespace dv
