// The game window: SDL2 with a 1024x640 logical screen letterboxed onto a resizable
// window, the mouse standing in for the finger, real time on the loop.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <system_error>

#include "engine/backend/backend.h"
#include "engine/backend/desktop_system_services.h"
#include "engine/backend/script.h"
#include "engine/backend/sdl/desktop_help.h"
#include "engine/backend/sdl/key_input.h"
#include "engine/backend/sdl/mixer_audio.h"
#include "engine/backend/sdl/screenshot.h"
#include "engine/backend/sdl/stage_renderer.h"
#include "engine/backend/session.h"
#include "engine/backend/speech_dispatcher_voice.h"
#include "engine/files.h"

namespace dv {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kFrameMs = 16;
// Upper bound of one idle sleep, so pollers (sound ends, child processes) are served
// even when nothing is scheduled.
constexpr std::int64_t kIdleMs = 50;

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
        // The click that brings the window forward is a tap too, as on a touch screen.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        window_ = SDL_CreateWindow("Dustvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kScreenWidth, kScreenHeight,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_ == nullptr) {
            *error = SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1,
                                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr) {
            *error = SDL_GetError();
            return false;
        }
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) == 0) {
            vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        }
        SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
        return true;
    }
    ~Window() {
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        // Last SDL user of the run (the sound has closed with the session): a full
        // quit also closes SDL's session-bus connection.
        if (initialised_) SDL_Quit();
    }

    void toggleFullScreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    SDL_Renderer* renderer() const { return renderer_; }
    bool vsync() const { return vsync_; }

private:
    bool initialised_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
};

class WindowHost final : public script::Host {
public:
    WindowHost(Session& session, Application& app, Window& window, sdl::StageRenderer& renderer,
               KeyboardFocus& focus, sdl::KeyInput& keys)
        : session_(session), app_(app), window_(window), renderer_(renderer), focus_(focus),
          keys_(keys) {}

    void tap(float x, float y) override {
        focus_.pointerUsed();
        session_.touches().tap(x, y);
        session_.loop().runDue();
    }
    void key(Key key) override {
        focus_.press(key);
        session_.loop().runDue();
    }
    std::optional<int> alertButtons() const override { return session_.alerts().topButtonCount(); }
    void pressAlert(int n) override {
        session_.alerts().press(n);
        session_.loop().runDue();
    }
    // Draws a frame into a 1024x640 texture of the window's own renderer and saves it,
    // so the picture shows what the window draws, whatever the window's size.
    bool shot(const std::string& file, std::string* error) override {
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
    std::string describe() const override { return app_.describeState(); }

private:
    Session& session_;
    Application& app_;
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

// How long the window may sleep after a frame: no longer than a frame while anything
// moves or a transfer is pending, otherwise until the next timer or script step.
std::int64_t sleepMs(Session& session, const RealClock& clock, std::int64_t scriptWakeMs) {
    EventLoop& loop = session.loop();
    const bool moving = loop.hasAnimator() && !loop.animator().empty();
    if (moving || session.http().pending() > 0) return kFrameMs;
    std::int64_t next = loop.nextDueMs();
    if (scriptWakeMs >= 0 && (next < 0 || scriptWakeMs < next)) next = scriptWakeMs;
    if (next < 0) return kIdleMs;
    return std::clamp<std::int64_t>(next - clock.nowMs(), 0, kIdleMs);
}

// A window brought back from the task bar is the desktop's return to the foreground.
bool isResume(const SDL_Event& e) {
    return e.type == SDL_APP_DIDENTERFOREGROUND ||
           (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESTORED);
}

}  // namespace

int runWindow(Application& app, const BackendOptions& options) {
    std::optional<script::Parsed> parsed;
    if (!options.scriptPath.empty()) {
        std::string error;
        parsed = script::load(options.scriptPath, &error);
        if (!parsed) {
            std::cerr << "dustvale: " << error << std::endl;
            return 1;
        }
        if (parsed->error) {
            std::cerr << parsed->error->message() << std::endl;
            return 2;
        }
    }
    if (!displayNamed()) {
        explainNoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
        return 1;
    }
    Window window;
    std::string error;
    if (!window.open(&error)) {
        explainNoDisplay(error);
        return 1;
    }

    RealClock clock;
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
            return std::make_unique<SpeechDispatcherVoice>(
                [&log] { return connectSpeechDispatcher(log); }, log);
        }};
    const auto session = Session::open(options, std::move(config), &error);
    if (!session) {
        std::cerr << "dustvale: " << error << std::endl;
        return 1;
    }
    EventLoop& loop = session->loop();
    if (auto* desktop = dynamic_cast<DesktopSystemServices*>(&session->system())) {
        loop.addPoller([desktop] { return desktop->reap() > 0; });
    }

    sdl::StageRenderer renderer(window.renderer(), options.resourceDir, sdl::kDefaultTextureBudget,
                                &session->log());
    session->stage().setTextMeasurer(renderer.measurer());
    app.start(session->platform());

    KeyboardFocus focus(app, session->touches(), session->alerts(), session->stage(),
                        session->speech());
    sdl::KeyInput keys(focus, loop, renderer, [&window] { window.toggleFullScreen(); });
    WindowHost host(*session, app, window, renderer, focus, keys);
    std::optional<script::Runner> runner;
    if (parsed) runner.emplace(parsed->commands, host, std::cout);
    Input input(session->touches());
    sdl::DesktopHelp help(app, renderer);  // hover captions and Tab outlines

    int status = 0;
    for (bool running = true; running;) {
        const std::int64_t frameStart = clock.nowMs();
        SDL_Event e;
        while (running && SDL_PollEvent(&e) != 0) {
            help.handle(e);
            keys.handle(e);
            running = input.handle(e);
            if (isResume(e)) app.systemEvent("applicationResume");
        }
        session->syncDeviceClock();
        loop.runDue();
        if (runner) {
            const auto st = runner->resume(clock.nowMs());
            if (st == script::Runner::Status::Failed) {
                std::cerr << runner->error()->message() << std::endl;
                status = 2;
                running = false;
            } else if (st == script::Runner::Status::Done) {
                running = false;  // a scripted run ends with its script
            }
        }
        renderer.render(session->stage(), session->alerts());
        help.draw();
        keys.draw();
        SDL_RenderPresent(window.renderer());

        std::int64_t wait = sleepMs(*session, clock, runner ? runner->wakeAtMs() : -1);
        if (wait == kFrameMs) {
            // With vsync, presenting already paced the frame.
            wait = window.vsync() ? 0 : std::max<std::int64_t>(0, wait - (clock.nowMs() - frameStart));
        }
        if (running && wait > 0 && SDL_WaitEventTimeout(&e, static_cast<int>(wait)) != 0) {
            help.handle(e);
            keys.handle(e);
            running = input.handle(e);
            if (isResume(e)) app.systemEvent("applicationResume");
        }
    }
    return status;
}

}  // namespace dv
