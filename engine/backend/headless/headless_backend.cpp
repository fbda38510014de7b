// The headless runner: no window, a virtual clock, screenshots from the software
// renderer. Time moves only when the script waits, so every run is repeatable.
#include <stdlib.h>

#include <iostream>
#include <memory>
#include <system_error>

#include "engine/backend/backend.h"
#include "engine/backend/hand_off_printer.h"
#include "engine/backend/keyboard_focus.h"
#include "engine/backend/script.h"
#include "engine/backend/sdl/screenshot.h"
#include "engine/backend/session.h"
#include "engine/files.h"
#include "engine/recording_audio.h"

namespace dv {

namespace fs = std::filesystem;

namespace {

// A documents folder of its own for a run that names none, so a test script never
// touches the player's save file. Removed when the run ends.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "dustvale-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class HeadlessHost final : public script::Host {
public:
    HeadlessHost(Session& session, VirtualClock& clock, Application& app,
                 sdl::SoftwareScreenshot& shots)
        : session_(session),
          clock_(clock),
          app_(app),
          shots_(shots),
          focus_(app, session.touches(), session.alerts(), session.stage(), session.speech()) {
        if (shots_.ok()) focusOverlay_.setTextMeasurer(shots_.renderer().measurer());
    }

    void tap(float x, float y) override {
        focus_.pointerUsed();
        session_.touches().tap(x, y);
        settle();
    }
    void key(Key key) override {
        focus_.press(key);
        settle();
    }
    std::optional<int> alertButtons() const override { return session_.alerts().topButtonCount(); }
    void pressAlert(int n) override {
        session_.alerts().press(n);
        settle();
    }
    bool shot(const std::string& file, std::string* error) override {
        if (!shots_.ok()) {
            *error = "the software renderer is not available";
            return false;
        }
        const fs::path parent = fs::path(file).parent_path();
        if (!parent.empty()) Files::ensureDir(parent);
        shots_.render(session_.stage(), session_.alerts());
        if (focus_.ringShown()) {
            focus_.compose(focusOverlay_);
            shots_.renderOver(focusOverlay_);
        }
        if (!shots_.saveLast(file)) {
            *error = "the picture could not be written";
            return false;
        }
        return true;
    }
    std::string describe() const override { return app_.describeState(); }

    // Moves virtual time to `when`, stopping at every moment something is due so the
    // device clock reads the right second inside every callback.
    void advanceTo(std::int64_t when) {
        EventLoop& loop = session_.loop();
        settle();
        for (;;) {
            const std::int64_t now = clock_.nowMs();
            const std::int64_t next = loop.nextDueMs();
            if (next <= now || next >= when) break;
            step(next);
        }
        step(when);
    }

    // Runs whatever is due at the current moment.
    void settle() {
        session_.syncDeviceClock();
        session_.loop().settleTransfers();
    }

private:
    void step(std::int64_t to) {
        const std::int64_t now = clock_.nowMs();
        if (to > now) {
            // Nothing is due before `to`, so the device may show that moment already.
            session_.setDeviceTime(to);
            session_.loop().advance(clock_, to - now);
        } else {
            settle();
        }
    }

    Session& session_;
    VirtualClock& clock_;
    Application& app_;
    sdl::SoftwareScreenshot& shots_;
    KeyboardFocus focus_;
    Stage focusOverlay_;
};

int drive(script::Runner& runner, HeadlessHost& host, VirtualClock& clock) {
    for (;;) {
        switch (runner.resume(clock.nowMs())) {
            case script::Runner::Status::Waiting:
                host.advanceTo(runner.wakeAtMs());
                break;
            case script::Runner::Status::Done:
                return 0;
            case script::Runner::Status::Failed:
                std::cerr << runner.error()->message() << std::endl;
                return 2;
        }
    }
}

}  // namespace

int runHeadless(Application& app, const BackendOptions& given) {
    if (given.scriptPath.empty()) {
        std::cerr << "dustvale: a headless run needs a script: --headless --script FILE"
                  << std::endl;
        return 1;
    }
    std::string error;
    const auto parsed = script::load(given.scriptPath, &error);
    if (!parsed) {
        std::cerr << "dustvale: " << error << std::endl;
        return 1;
    }
    if (parsed->error) {
        std::cerr << parsed->error->message() << std::endl;
        return 2;
    }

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
    const auto session = Session::open(options, std::move(config), &error);
    if (!session) {
        std::cerr << "dustvale: " << error << std::endl;
        return 1;
    }

    sdl::SoftwareScreenshot shots(options.resourceDir, &session->log());
    // Texts are laid out with the sizes the renderer will draw them at, so taps hit
    // exactly what the screenshots show.
    if (shots.ok()) session->stage().setTextMeasurer(shots.renderer().measurer());

    app.start(session->platform());
    HeadlessHost host(*session, clock, app, shots);
    host.settle();
    script::Runner runner(parsed->commands, host, std::cout);
    return drive(runner, host, clock);
}

}  // namespace dv
