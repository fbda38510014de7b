/*
 * Drives an application from code on a virtual clock. start opens the session, then the software
 * renderer, then starts the application and attaches the keyboard focus; a failed step gives
 * nullptr. Taps, keys and waits act on that session and then settle it, so a following shot shows
 * their results. The clock moves only in wait, and shot draws the state as it stands without
 * advancing anything.
 */
#include "engine/backend/desktop/zip_extraction_thread.h"
#include "engine/backend/headless/picture_run.h"

#include <stdlib.h>

#include <system_error>
#include <utility>

#include "engine/backend/help_overlay.h"
#include "engine/backend/keyboard_focus.h"
#include "engine/backend/sdl/screenshot.h"
#include "engine/backend/session.h"
#include "engine/recording_audio.h"

namespace dv {

namespace fs = std::filesystem;

// Owns the run's parts. The application is only borrowed and must outlive the run.
struct PictureRun::Impl {
    fs::path temporary;
    VirtualClock clock;
    std::unique_ptr<Session> session;
    std::unique_ptr<sdl::SoftwareScreenshot> shots;
    std::unique_ptr<KeyboardFocus> focus;
    Application* app = nullptr;

    // Users go before what they use: the focus refers to the session's parts and the renderer to
    // its log. The folder is removed last, once the session that works in it is gone, and a failed
    // removal is ignored.
    ~Impl() {
        focus.reset();
        shots.reset();
        session.reset();
        std::error_code ec;
        if (!temporary.empty()) fs::remove_all(temporary, ec);
    }
    // Brings the device clock in line first, so the work drained next sees the present time.
    void settle() {
        session->syncDeviceClock();
        session->loop().drainNow();
    }
};

std::unique_ptr<PictureRun> PictureRun::start(Application& app, BackendOptions options,
                                              std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->app = &app;
    if (options.documentsDir.empty()) {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "dustvale-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            *error = "cannot create a temporary documents folder";
            return nullptr;
        }
        // Recorded only for a folder made here, so the destructor leaves a folder named by the
        // caller alone.
        impl->temporary = pattern;
        options.documentsDir = pattern;
    }
    if (options.lang.empty()) options.lang = "en";
    Session::Config config{
        impl->clock,
        [](EventLoop& loop, const Files& files, const Logger&) -> std::unique_ptr<Audio> {
            return std::make_unique<RecordingAudio>(loop, files.resourceDir());
        },
        [](const Logger&) -> std::unique_ptr<SystemServices> {
            return std::make_unique<RecordingSystemServices>();
        },
        /*defaultSeed=*/1,
        /*languageFromEnvironment=*/false,
        [&app](const Settings& s) { return app.settingsProblem(s); }};
    config.zip = &threadedZipExtractor();
    impl->session = Session::open(options, std::move(config), error);
    // From here on an early return destroys impl, which also removes the temporary folder.
    if (!impl->session) return nullptr;
    impl->shots =
        std::make_unique<sdl::SoftwareScreenshot>(options.resourceDir, &impl->session->log(),
                                                  sdl::headlessTextureBudget(impl->session->platform().settings));
    if (!impl->shots->ok()) {
        *error = "the software renderer is not available";
        return nullptr;
    }
    // The measurer and the limits are in place before app.start, so the application's first texts
    // are laid out with the renderer's sizes.
    impl->session->stage().setTextMeasurer(impl->shots->renderer().measurer());
    impl->shots->renderer().useLimitsOf(impl->session->platform().settings);
    app.start(impl->session->platform());
    Session& s = *impl->session;
    // No onChoice handler is set, so caption and speech keys take effect without being passed to
    // the session for remembering.
    impl->focus = std::make_unique<KeyboardFocus>(app, s.touches(), s.alerts(), s.stage(), s.speech());
    impl->settle();
    return std::unique_ptr<PictureRun>(new PictureRun(std::move(impl)));
}

PictureRun::PictureRun(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete; unique_ptr cannot delete an incomplete type.
PictureRun::~PictureRun() = default;

Platform& PictureRun::platform() { return impl_->session->platform(); }

// The ring is hidden before the tap is delivered, so a shot after it shows none.
void PictureRun::tap(float x, float y) {
    impl_->focus->pointerUsed();
    impl_->session->touches().tap(x, y);
    impl_->settle();
}

void PictureRun::pointerUsed() { impl_->focus->pointerUsed(); }

void PictureRun::key(Key key) {
    impl_->focus->press(key);
    impl_->settle();
}

void PictureRun::wait(std::int64_t ms) {
    // In steps, so that every timer sees the device clock of its own moment.
    EventLoop& loop = impl_->session->loop();
    const std::int64_t end = impl_->clock.nowMs() + ms;
    impl_->settle();
    for (;;) {
        const std::int64_t now = impl_->clock.nowMs();
        const std::int64_t next = loop.nextDueMs();
        // Stops at the next timer if it falls strictly between now and the end, otherwise goes
        // straight to the end. With now 1000, ms 500 and timers at 1200 and 1700, the steps end at
        // 1200 and 1500. A wait of 0 still makes one step of no length.
        const std::int64_t to = (next > now && next < end) ? next : end;
        // Set before the loop advances, since advancing runs the timers that read it.
        impl_->session->setDeviceTime(to);
        loop.advance(impl_->clock, to - now);
        if (to >= end) break;
    }
    impl_->settle();
}

// A folder that cannot be created is not reported by itself; it shows as a failed save.
bool PictureRun::shot(const fs::path& file, bool outlines) {
    std::error_code ec;
    if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
    Session& s = *impl_->session;
    impl_->shots->render(s.stage(), s.alerts());
    if (outlines) {
        Stage overlay;
        overlay.setTextMeasurer(impl_->shots->renderer().measurer());
        // Outlines on and no pointer position: composeHelp draws outlines and name tags and
        // returns before the pointer's caption.
        HelpState tab{true, std::nullopt, 0, true, {}};
        tab.keepClear = keepClearOf(s.stage(), *impl_->app);
        composeHelp(overlay, impl_->app->hoverTargets(), tab);
        impl_->shots->renderOver(overlay);
    }
    // Composed on its own stage and drawn last, so the ring lies over the outlines.
    Stage ring;
    ring.setTextMeasurer(impl_->shots->renderer().measurer());
    if (impl_->focus->compose(ring)) impl_->shots->renderOver(ring);
    return impl_->shots->saveLast(file);
}

}  // namespace dv
