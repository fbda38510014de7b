// The headless runner: no window, a virtual clock, screenshots from the software
// renderer. Time moves only when the script waits, so every run is repeatable.
#include <stdlib.h>

#include <iostream>
#include <limits>
#include <memory>
#include <system_error>

#include "engine/backend/backend.h"
#include "engine/backend/desktop/zip_extraction_thread.h"
#include "engine/backend/hand_off_printer.h"
#include "engine/backend/keyboard_focus.h"
#include "engine/backend/script.h"
#include "engine/backend/sdl/screenshot.h"
#include "engine/backend/session.h"
#include "engine/backend/session_host.h"
#include "engine/backend/temporary_folder.h"
#include "engine/files.h"
#include "engine/recording_audio.h"

namespace dv {

namespace fs = std::filesystem;

namespace {

// Screenshots come from the software renderer; time moves as soon as the script waits.
class HeadlessHost final : public FocusedSessionHost {
public:
    // The host borrows the session, the clock, the application and the renderer, so all four must
    // outlive it. runHeadless declares its host after them, and locals are destroyed in reverse
    // order.
    HeadlessHost(Session& session, VirtualClock& clock, Application& app,
                 sdl::SoftwareScreenshot& shots)
        : FocusedSessionHost(session, clock, app), shots_(shots) {
        // The ring's caption is measured with the sizes the renderer draws. Without a renderer
        // there is no measurer to take, and shot gives up before it uses the overlay.
        if (shots_.ok()) focusOverlay_.setTextMeasurer(shots_.renderer().measurer());
        focus_.onChoice([&session](const std::string& key, const std::string& value) {
            session.rememberChoice(key, value);
        });
    }

    bool shot(const std::string& file, std::string* error) override {
        if (!shots_.ok()) {
            *error = "the software renderer is not available";
            return false;
        }
        // The file name is judged before anything is drawn. *error takes the result either way:
        // empty for an acceptable name, the reason for a refused one.
        if (*error = shotProblem(file); !error->empty()) return false;
        const fs::path parent = fs::path(file).parent_path();
        if (!parent.empty()) Files::ensureDir(parent);
        // The picture is built in layers, so the order matters: stage and alerts, then the ring
        // over them, then the save. compose returns false when no ring shows, and the picture
        // stays as it was.
        shots_.render(session_.stage(), session_.alerts());
        if (focus_.compose(focusOverlay_)) shots_.renderOver(focusOverlay_);
        if (!shots_.saveLast(file)) {
            *error = "the picture could not be written";
            return false;
        }
        return true;
    }

private:
    sdl::SoftwareScreenshot& shots_;
    // Reused from shot to shot; compose clears it before filling it.
    Stage focusOverlay_;
};

// The time limit is the largest 64-bit value, so in practice the script decides when the run ends.
// Only the Failed status gives exit status 2, and only then is runner.error() read.
int drive(script::Runner& runner, HeadlessHost& host) {
    const auto st = runUntil(&runner, host, std::numeric_limits<std::int64_t>::max());
    if (st != script::Runner::Status::Failed) return 0;
    std::cerr << runner.error()->message() << std::endl;
    return 2;
}

}  // namespace

// Returns the exit status: 1 when the run cannot be set up, the loader's own status when it yields
// no commands, otherwise what drive returns.
int runHeadless(Application& app, const BackendOptions& given) {
    if (given.scriptPath.empty()) {
        std::cerr << "dustvale: a headless run needs a script: --headless --script FILE"
                  << std::endl;
        return 1;
    }
    int status = 0;
    // The script is loaded before the folder, the session and the renderer exist, so a script that
    // does not load ends the run early.
    auto commands = script::loadForRun(given.scriptPath, std::cerr, &status);
    if (!commands) return status;

    BackendOptions options = given;
    const TemporaryFolder temporary;  // outlives the session, which writes into it
    if (options.documentsDir.empty()) {
        if (temporary.path().empty()) {
            std::cerr << "dustvale: cannot create a temporary documents folder" << std::endl;
            return 1;
        }
        options.documentsDir = temporary.path();
    }
    if (options.lang.empty()) options.lang = "en";

    // Declared before the session and the host that use it, so it is destroyed after them.
    VirtualClock clock;
    Session::Config config{
        clock,
        [](EventLoop& loop, const Files& files, const Logger&) -> std::unique_ptr<Audio> {
            return std::make_unique<RecordingAudio>(loop, files.resourceDir());
        },
        [](const Logger& log) -> std::unique_ptr<SystemServices> {
            return std::make_unique<HandOffPrinter>(
                [&log](const std::string& line) { log.line(line); });
        },
        /*defaultSeed=*/1,
        /*languageFromEnvironment=*/false,
        [&app](const Settings& s) { return app.settingsProblem(s); },
        // No sound leaves a headless run: what would be spoken goes to standard error.
        [](const Logger&) -> std::unique_ptr<Voice> {
            return std::make_unique<TranscriptVoice>(std::cerr);
        }};
    config.zip = &threadedZipExtractor();
    std::string error;
    const auto session = Session::open(options, std::move(config), &error);
    if (!session) {
        std::cerr << "dustvale: " << error << std::endl;
        return 1;
    }

    // Holds a pointer to the session's log, so it is declared after the session and goes first.
    sdl::SoftwareScreenshot shots(options.resourceDir, &session->log(),
                                  sdl::headlessTextureBudget(session->platform().settings));
    // Texts are laid out with the sizes the renderer will draw them at, so taps hit
    // exactly what the screenshots show.
    if (shots.ok()) {
        // Set before app.start, so texts the application creates while starting are already
        // measured this way. A run without a renderer still goes on; only its shots fail.
        session->stage().setTextMeasurer(shots.renderer().measurer());
        shots.renderer().useLimitsOf(session->platform().settings);
    }

    app.start(session->platform());
    HeadlessHost host(*session, clock, app, shots);
    // Work the start left due is dealt with before the first script command.
    host.settle();
    script::Runner runner(std::move(*commands), host, std::cout);
    return drive(runner, host);
}

}  // namespace dv
