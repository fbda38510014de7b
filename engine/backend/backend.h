#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/application.h"

namespace dv {

// How a run is set up. Empty fields take the defaults described beside them.
struct BackendOptions {
    std::filesystem::path resourceDir;   // read-only resources; required
    // Documents (save file, downloads); empty: the XDG data folder in the window, a
    // fresh temporary folder removed at the end in a headless run.
    std::filesystem::path documentsDir;
    std::filesystem::path cachesDir;     // empty: <documents>/caches, or the XDG cache folder
    std::filesystem::path settingsFile;  // empty: <resources>/settings/dustvale.toml
    // Folder of the player's own settings.toml (captions, speech, full screen,
    // renderer), read over the settings above and written when the player changes
    // one; empty: $XDG_CONFIG_HOME/dustvale in the window, none in a headless run.
    std::filesystem::path configDir;
    std::optional<std::uint64_t> seed;   // empty: 1 headless, random in the window
    std::optional<std::int64_t> nowSeconds;  // device clock at start; empty: the real time
    std::string lang;     // interface and locale language; empty: en headless, $LANG in the window
    std::string country;  // locale country; empty: from lang
    std::string market;   // target store; empty: the settings' build.market, else "google"
    std::filesystem::path scriptPath;    // empty: none; "-" reads standard input
    bool headless = false;
    bool offline = false;  // no call home and no downloads, whatever the settings say
    // Window only: told after every frame presented (measuring programs).
    std::function<void()> onFramePresented;
};

// Both build every platform object, start the application and run it. They return
// the process exit status: 0 when the run ended normally, 1 when it could not start,
// 2 when a script line failed ("script line N: reason" on standard error).
// The platform lives for the run only: the application must not use it once the
// call has returned.
int runHeadless(Application& app, const BackendOptions& options);
int runWindow(Application& app, const BackendOptions& options);

}  // namespace dv
