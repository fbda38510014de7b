// The game window: SDL2 with a 1024x640 logical screen letterboxed onto a resizable
// window, the mouse standing in for the finger, real time on the loop.
#include <SDL.h>
#include <SDL_image.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <system_error>

#include "engine/backend/backend.h"
#include "engine/backend/desktop/background_voice.h"
#include "engine/backend/desktop/desktop_system_services.h"
#include "engine/backend/desktop/speech_dispatcher_voice.h"
#include "engine/backend/desktop/zip_extraction_thread.h"
#include "engine/backend/frame_pacer.h"
#include "engine/backend/frame_tracker.h"
#include "engine/backend/script.h"
#include "engine/backend/sdl/desktop_help.h"
#include "engine/backend/sdl/frame_canvas.h"
#include "engine/backend/sdl/key_input.h"
#include "engine/backend/sdl/mixer_audio.h"
#include "engine/backend/sdl/renderer_choice.h"
#include "engine/backend/sdl/screenshot.h"
#include "engine/backend/sdl/stage_renderer.h"
#include "engine/backend/session.h"
#include "engine/backend/session_host.h"
#include "engine/files.h"

namespace dv {

namespace fs = std::filesystem;

namespace {

// How often pending transfers are pumped while nothing else wakes the loop.
constexpr std::int64_t kTransferPollMs = 16;
// Upper bound of one idle sleep, so pollers (sound channels, child processes) are
// served even when nothing is scheduled.
constexpr std::int64_t kIdleMs = 100;

// Real time since the window opened, on a monotonic clock.
class RealTime {
public:
    std::int64_t us() const { return elapsed<std::chrono::microseconds>(); }
    std::int64_t ms() const { return elapsed<std::chrono::milliseconds>(); }

private:
    template <class Unit>
    std::int64_t elapsed() const {
        return std::chrono::duration_cast<Unit>(std::chrono::steady_clock::now() - origin_).count();
    }
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

// Decoded pictures are megabytes each and come and go as the texture cache turns
// over. glibc raises its mmap threshold after every such block freed, so later ones
// land on the heap, which fragments and never shrinks: a fixed threshold keeps them
// mapped and returned to the system when freed (tens of megabytes over a game).
void keepLargeBlocksMapped() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void explainNoDisplay(const std::string& detail) {
    std::cerr << "dustvale: no display to open the game window on (" << detail << ").\n"
              << "Run without a window through the headless runner instead:\n"
              << "  dustvale --headless --script FILE\n"
              << "for example: dustvale --headless --demo --script scripts/demo.txt\n"
              << "or start a virtual display: xvfb-run -a dustvale" << std::endl;
}

bool displayNamed() {
    // An explicit SDL video driver (kmsdrm, offscreen...) needs neither variable.
    for (const char* v : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(v);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// Owns SDL's video subsystem, the window and its renderer.
class Window {
public:
    bool open(std::string* error) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            *error = SDL_GetError();
            return false;
        }
        initialised_ = true;
        // Without controller support the keyboard still plays.
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // The software renderer then shows its frames through the X server directly
        // instead of through a hidden OpenGL renderer, which costs a tenth of a second
        // at start and memory for nothing. The environment may still say otherwise.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        // The click that brings the window forward is a tap too, as on a touch screen.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        window_ = SDL_CreateWindow("Dustvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kScreenWidth, kScreenHeight,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_ == nullptr) {
            *error = SDL_GetError();
            return false;
        }
        return true;
    }

    // The renderer the settings choose (see renderer_choice.h).
    bool createRenderer(sdl::RendererChoice choice, std::string* error) {
        sdl::ChosenRenderer chosen = sdl::createRenderer(window_, choice);
        if (chosen.renderer == nullptr) {
            *error = SDL_GetError();
            return false;
        }
        renderer_ = chosen.renderer;
        keepsPicture_ = chosen.keepsPicture;
        softwareOpenGl_ = chosen.softwareOpenGl();
        choice_ = std::move(chosen.description);
        SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
        return true;
    }
    // Whether the renderer's target keeps its picture between presents.
    bool keepsPicture() const { return keepsPicture_; }
    // Whether OpenGL draws here on the processor, its textures in the game's memory.
    bool softwareOpenGl() const { return softwareOpenGl_; }
    const std::string& choice() const { return choice_; }

    // The window's icon, from the resources; a missing file only leaves the default.
    void setIcon(const fs::path& file) {
        if (SDL_Surface* icon = IMG_Load(file.string().c_str())) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
    }

    // Refresh rate of the display the window is on; 0 when unknown.
    int refreshHz() const {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
        return mode.refresh_rate;
    }

    // "opengl, vsync on" and the like, for the log.
    std::string describe() const {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) != 0) return "unknown renderer";
        const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        return std::string(info.name) + (vsync ? ", vsync on" : ", vsync off");
    }
    ~Window() {
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        // Last SDL user of the run (the sound has closed with the session): a full
        // quit also closes SDL's session-bus connection.
        if (initialised_) SDL_Quit();
    }

    // Full screen takes the whole display. A window manager does that on request and
    // gives the window its size back afterwards; without one nobody answers and SDL,
    // which takes the answer for granted, would draw for a size the window does not
    // have. So the window is put over the display first and given its own place and
    // size back itself, which works either way.
    bool fullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
    void toggleFullScreen() {
        const bool full = fullScreen();
        if (!full) {
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            // The frame a window manager draws round the window, while it is there.
            frameTop_ = frameLeft_ = 0;
            SDL_GetWindowBordersSize(window_, &frameTop_, &frameLeft_, nullptr, nullptr);
            SDL_Rect display{};
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0) {
                SDL_SetWindowPosition(window_, display.x, display.y);
                SDL_SetWindowSize(window_, display.w, display.h);
            }
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_SetWindowFullscreen(window_, 0);
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            // A window manager places the frame where the window is asked to go, and
            // the window itself inside it: asked for its own old place it would come
            // back lower and to the right by the frame at every round trip.
            SDL_SetWindowPosition(window_, windowed_.x - frameLeft_, windowed_.y - frameTop_);
        }
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        if (log_ != nullptr) {
            log_->line(std::string("WINDOW: full screen ") + (full ? "off" : "on") + ", drawing " +
                       std::to_string(w) + " x " + std::to_string(h));
            if (!full) {
                log_->line("WINDOW: windowed at " + std::to_string(windowed_.x) + "," +
                           std::to_string(windowed_.y) + " in " + std::to_string(windowed_.w) + " x " +
                           std::to_string(windowed_.h));
            }
        }
    }
    void setLog(const Logger* log) { log_ = log; }

    SDL_Renderer* renderer() const { return renderer_; }

private:
    bool initialised_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool keepsPicture_ = false;
    bool softwareOpenGl_ = false;
    std::string choice_;
    SDL_Rect windowed_{0, 0, kScreenWidth, kScreenHeight};  // place and size before full screen
    int frameTop_ = 0, frameLeft_ = 0;                      // the window manager's frame then
    const Logger* log_ = nullptr;
};

// Script steps run on the virtual time line, which the window keeps within real time.
class WindowHost final : public SessionHost {
public:
    WindowHost(Session& session, VirtualClock& clock, Application& app, std::function<void()> toggleFullScreen,
               Window& window, sdl::StageRenderer& renderer, KeyboardFocus& focus, sdl::KeyInput& keys)
        : SessionHost(session, clock, app),
          toggleFullScreen_(std::move(toggleFullScreen)),
          window_(window),
          renderer_(renderer),
          focus_(focus),
          keys_(keys) {}

    void tap(float x, float y) override {
        focus_.pointerUsed();
        session_.touches().tap(x, y);
        settle();
    }
    void key(Key key) override {
        // A script's F11 works the window as the key does.
        if (key == Key::FullScreen) {
            toggleFullScreen_();
        } else {
            focus_.press(key);
        }
        settle();
    }
    // Draws a frame into a 1024x640 texture of the window's own renderer and saves it,
    // so the picture shows what the window draws, whatever the window's size.
    bool shot(const std::string& file, std::string* error) override {
        if (*error = shotProblem(file); !error->empty()) return false;
        SDL_Renderer* r = window_.renderer();
        const fs::path parent = fs::path(file).parent_path();
        if (!parent.empty()) Files::ensureDir(parent);
        SDL_Texture* target = nullptr;
        if (SDL_RenderTargetSupported(r)) {
            target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       kScreenWidth, kScreenHeight);
        }
        if (target != nullptr) SDL_SetRenderTarget(r, target);
        renderer_.render(session_.stage(), session_.alerts());
        keys_.draw();
        const bool ok = sdl::savePng(r, file);
        if (target != nullptr) {
            SDL_SetRenderTarget(r, nullptr);
            SDL_DestroyTexture(target);
        }
        if (!ok) *error = SDL_GetError();
        return ok;
    }

private:
    std::function<void()> toggleFullScreen_;
    Window& window_;
    sdl::StageRenderer& renderer_;
    KeyboardFocus& focus_;
    sdl::KeyInput& keys_;
};

// Mouse buttons stand in for the finger; SDL already reports positions in logical
// (virtual screen) coordinates because the renderer has a logical size.
class Input {
public:
    explicit Input(TouchRouter& touches) : touches_(touches) {}

    // False when the window was closed.
    bool handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    down_ = true;
                    send(TouchPhase::Began, e.button.x, e.button.y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (down_) send(TouchPhase::Moved, e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && down_) {
                    down_ = false;
                    send(TouchPhase::Ended, e.button.x, e.button.y);
                }
                break;
            case SDL_WINDOWEVENT:
                // Losing the window mid-touch ends the touch.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && down_) {
                    down_ = false;
                    send(TouchPhase::Cancelled, lastX_, lastY_);
                }
                break;
            default:
                break;
        }
        return true;
    }

private:
    void send(TouchPhase phase, int x, int y) {
        lastX_ = static_cast<float>(std::clamp(x, 0, kScreenWidth));
        lastY_ = static_cast<float>(std::clamp(y, 0, kScreenHeight));
        touches_.touch(TouchEvent{phase, lastX_, lastY_});
    }
    TouchRouter& touches_;
    bool down_ = false;
    float lastX_ = 0, lastY_ = 0;
};

// A window brought back from the task bar is the desktop's return to the foreground.
bool isResume(const SDL_Event& e) {
    return e.type == SDL_APP_DIDENTERFOREGROUND ||
           (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESTORED);
}

// The window's turns: catch loop time up with real time (running the script on the
// way), take the events, present a frame when what it would show has changed (and
// the display is ready for one), then sleep until the next timer, event, transfer
// poll or frame.
class WindowLoop {
public:
    struct Parts {
        Application& app;
        Session& session;
        Window& window;
        sdl::StageRenderer& renderer;
        sdl::DesktopHelp& help;
        sdl::KeyInput& keys;
        Input& input;
        SessionHost& host;
        script::Runner* runner;
        std::function<void()> onFrame;
    };
    explicit WindowLoop(Parts parts)
        : p_(std::move(parts)),
          frames_([&r = p_.renderer](const DisplayObject& o) { return r.opaquePicture(o); }),
          pacer_(p_.window.refreshHz()),
          canvas_(p_.window.renderer(), p_.window.keepsPicture()) {}

    int run() {
        for (;;) {
            const auto st = runUntil(p_.runner, p_.host, time_.ms());
            if (st == script::Runner::Status::Failed) {
                std::cerr << p_.runner->error()->message() << std::endl;
                return 2;
            }
            if (st == script::Runner::Status::Done) return 0;  // a scripted run ends with its script
            SDL_Event e;
            while (SDL_PollEvent(&e) != 0) {
                if (!dispatch(e)) return 0;
            }
            p_.host.settle();
            const bool owed = present();
            const int wait = sleepMs(owed);
            if (wait > 0) SDL_WaitEventTimeout(nullptr, wait);
        }
    }

private:
    // False when the window was closed.
    bool dispatch(const SDL_Event& e) {
        // The kept picture went with the renderer's targets.
        if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
            frames_.invalidate();
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    frames_.invalidate();
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    pacer_.setRefresh(p_.window.refreshHz());
                    frames_.invalidate();
                    break;
                default:
                    break;
            }
        }
        p_.help.handle(e);
        p_.keys.handle(e);
        const bool open = p_.input.handle(e);
        if (isResume(e)) p_.app.systemEvent("applicationResume");
        return open;
    }

    // Presents a frame if the picture changed; true when one is owed but the display
    // is not ready for it yet.
    bool present() {
        const Stage& stage = p_.session.stage();
        const Alerts& alerts = p_.session.alerts();
        const std::initializer_list<const Stage*> overlays{p_.help.compose(), p_.keys.compose()};
        const std::uint64_t print = frames_.fingerprint(stage, alerts, overlays);
        if (!frames_.needsFrame(print)) return false;
        if (!pacer_.ready(time_.us())) return true;
        FrameContents contents = frames_.contents(
            stage, alerts, overlays, [this](const DisplayObject& o) { return p_.renderer.drawnArea(o); });
        std::optional<Rect> area = frames_.changedArea(contents);
        if (area && (area->x2 <= area->x1 || area->y2 <= area->y1)) {
            frames_.presented(print, std::move(contents));  // nothing that shows changed
            return false;
        }
        canvas_.begin(area);
        if (area) {
            p_.renderer.draw(stage, alerts);
        } else {
            p_.renderer.render(stage, alerts);
        }
        p_.help.draw();
        p_.keys.draw();
        canvas_.end();
        SDL_RenderPresent(p_.window.renderer());
        // Measured after presenting, so a present that waited for the display counts.
        pacer_.presented(time_.us());
        frames_.presented(print, std::move(contents));
        if (p_.onFrame) p_.onFrame();
        return false;
    }

    int sleepMs(bool frameOwed) const {
        EventLoop& loop = p_.session.loop();
        const std::int64_t nowUs = time_.us();
        std::int64_t untilUs = kIdleMs * 1000;
        const auto sooner = [&](std::int64_t us) { untilUs = std::min(untilUs, std::max<std::int64_t>(0, us)); };
        if (const std::int64_t due = loop.nextDueMs(); due >= 0) sooner(due * 1000 - nowUs);
        if (p_.runner != nullptr && p_.runner->wakeAtMs() >= 0) {
            sooner(p_.runner->wakeAtMs() * 1000 - nowUs);
        }
        const auto change = frames_.nextSeenChangeMs(loop.animator(), p_.session.stage(),
                                                     p_.host.nowMs());
        if (frameOwed) {
            sooner(pacer_.nextFrameUs() - nowUs);
        } else if (change) {
            // The next look at the animation: when it next changes the picture, and no
            // sooner than one frame from the last, or from now when the last turn's
            // step changed nothing that shows.
            sooner(std::max({*change * 1000, pacer_.nextFrameUs(), nowUs + pacer_.intervalUs()}) -
                   nowUs);
        }
        if (p_.session.http().pending() > 0) sooner(kTransferPollMs * 1000);
        return static_cast<int>((untilUs + 999) / 1000);  // never wake before the moment
    }

    Parts p_;
    RealTime time_;
    FrameTracker frames_;
    FramePacer pacer_;
    sdl::FrameCanvas canvas_;
};

}  // namespace

int runWindow(Application& app, const BackendOptions& options) {
    std::optional<std::vector<script::Command>> commands;
    if (!options.scriptPath.empty()) {
        int status = 0;
        commands = script::loadForRun(options.scriptPath, std::cerr, &status);
        if (!commands) return status;
    }
    if (!displayNamed()) {
        explainNoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
        return 1;
    }
    keepLargeBlocksMapped();
    Window window;
    std::string error;
    if (!window.open(&error)) {
        explainNoDisplay(error);
        return 1;
    }

    // Loop time is virtual, kept within real time by the loop below, so timers keep
    // their exact durations however late a turn comes.
    VirtualClock clock;
    Session::Config config{
        clock,
        [](EventLoop& loop, const Files& files, const Logger& log) -> std::unique_ptr<Audio> {
            return std::make_unique<sdl::MixerAudio>(loop, files.resourceDir(), &log);
        },
        [](const Logger& log) -> std::unique_ptr<SystemServices> {
            return std::make_unique<DesktopSystemServices>(
                &log, [](const std::string& text) { SDL_SetClipboardText(text.c_str()); });
        },
        /*defaultSeed=*/std::random_device{}(),
        /*languageFromEnvironment=*/true,
        [&app](const Settings& s) { return app.settingsProblem(s); },
        [](const Logger& log) -> std::unique_ptr<Voice> {
            return std::make_unique<BackgroundVoice>(
                [](const Logger& workerLog) -> std::unique_ptr<Voice> {
                    return std::make_unique<SpeechDispatcherVoice>(
                        [&workerLog] { return connectSpeechDispatcher(workerLog, kSpeechPatience); },
                        workerLog);
                },
                log);
        }};
    config.zip = &threadedZipExtractor();
    config.playerSettingsByDefault = true;
    const auto session = Session::open(options, std::move(config), &error);
    if (!session) {
        std::cerr << "dustvale: " << error << std::endl;
        return 1;
    }
    const std::string rendererName = session->platform().settings.get("display.renderer", "auto");
    const auto choice = sdl::rendererChoiceNamed(rendererName);
    if (!choice) {
        session->log().line("SETTINGS: display.renderer must be auto, software or opengl, not \"" +
                            rendererName + "\"; the renderer is chosen automatically");
    }
    if (!window.createRenderer(choice.value_or(sdl::RendererChoice::Automatic), &error)) {
        explainNoDisplay(error);
        return 1;
    }
    window.setIcon(options.resourceDir / "icons" / "dustvale.png");
    window.setLog(&session->log());
    // Transfers end on later turns; waiting for them would freeze the window.
    session->loop().setWaitForTransfers(false);
    session->log().line("WINDOW: renderer " + rendererName + ": " + window.choice());
    session->log().line("WINDOW: " + window.describe() + ", display at " +
                        std::to_string(window.refreshHz()) + " Hz");
    if (auto* desktop = dynamic_cast<DesktopSystemServices*>(&session->system())) {
        session->loop().addPoller([desktop] { return desktop->reap() > 0; });
    }

    sdl::StageRenderer renderer(window.renderer(), options.resourceDir,
                                window.softwareOpenGl() ? sdl::kSoftwareOpenGlTextureBudget
                                                        : sdl::kWindowTextureBudget,
                                &session->log());
    session->stage().setTextMeasurer(renderer.measurer());
    renderer.useLimitsOf(session->platform().settings);
    app.start(session->platform());

    KeyboardFocus focus(app, session->touches(), session->alerts(), session->stage(),
                        session->speech());
    focus.onChoice([&session](const std::string& key, const std::string& value) {
        session->rememberChoice(key, value);
    });
    // F11, from the keyboard or a script, is the player's choice for the next start too.
    const auto toggleFullScreen = [&window, &session] {
        window.toggleFullScreen();
        session->rememberChoice("display.fullscreen", window.fullScreen() ? "true" : "false");
    };
    if (session->platform().settings.get("display.fullscreen", "false") == "true") window.toggleFullScreen();
    sdl::KeyInput keys(focus, session->loop(), renderer, toggleFullScreen);
    WindowHost host(*session, clock, app, toggleFullScreen, window, renderer, focus, keys);
    host.settle();
    std::optional<script::Runner> runner;
    if (commands) runner.emplace(std::move(*commands), host, std::cout);
    Input input(session->touches());
    sdl::DesktopHelp help(app, renderer, session->stage());  // hover captions and Tab outlines

    WindowLoop loop({app, *session, window, renderer, help, keys, input, host,
                     runner ? &*runner : nullptr, options.onFramePresented});
    return loop.run();
}

}  // namespace dv
