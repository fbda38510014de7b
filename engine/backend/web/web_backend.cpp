#include "engine/backend/web/web_backend.h"

#include <stdlib.h>

#include <iostream>
#include <limits>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/backend/frame_tracker.h"
#include "engine/backend/hand_off_printer.h"
#include "engine/backend/keyboard_focus.h"
#include "engine/backend/keys.h"
#include "engine/backend/pointer_help.h"
#include "engine/backend/script.h"
#include "engine/backend/session.h"
#include "engine/backend/session_host.h"
#include "engine/backend/temporary_folder.h"
#include "engine/backend/web/browser_services.h"
#include "engine/backend/web/fetch_http_client.h"
#include "engine/backend/web/frame_description.h"
#include "engine/backend/web/js_bridge.h"
#include "engine/json_text.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/recording_audio.h"

namespace dv::web {
namespace fs = std::filesystem;
namespace {

// How soon to look again at a running animation: the browser's next frame.
constexpr std::int64_t kFrameMs = 16;

// Texts are measured by the page, with the faces and sizes it draws them at, so taps
// hit exactly what the canvas shows.
void measureText(const DisplayObject& o, float& w, float& h) {
    // A wrapped text keeps the box it was given; the page measures one-line texts only.
    if (o.wrap) {
        w = o.width;
        h = o.height;
        return;
    }
    dvjs_measure_text(o.text.c_str(), o.language.c_str(), o.fontSize, o.bold ? 1 : 0, o.maxWidth,
                      &w, &h);
}

// A scripted run is the headless runner's: recorded sound, printed hand-offs, speech
// transcribed to standard error (the browser's console) and no network.
Session::Config sessionConfig(VirtualClock& clock, Application& app, bool scripted) {
    // The factories hold app by reference and the session is given the clock by reference, so both
    // must outlive the session.
    Session::Config config{
        clock,
        [scripted](EventLoop& loop, const Files& files, const Logger&) -> std::unique_ptr<Audio> {
            if (scripted) return std::make_unique<RecordingAudio>(loop, files.resourceDir());
            return std::make_unique<WebAudio>(loop, files.resourceDir());
        },
        [scripted](const Logger& log) -> std::unique_ptr<SystemServices> {
            if (scripted) {
                return std::make_unique<HandOffPrinter>(
                    [&log](const std::string& line) { log.line(line); });
            }
            return std::make_unique<BrowserSystemServices>(log);
        },
        /*defaultSeed=*/1,
        /*languageFromEnvironment=*/false,
        [&app](const Settings& s) { return app.settingsProblem(s); },
        [scripted](const Logger&) -> std::unique_ptr<Voice> {
            if (scripted) return std::make_unique<TranscriptVoice>(std::cerr);
            return std::make_unique<BrowserVoice>();
        },
        [scripted](EventLoop& loop, HttpTimeouts timeouts) -> std::unique_ptr<HttpClient> {
            if (scripted) return makeOfflineHttpClient(loop);
            return makeFetchHttpClient(loop, timeouts);
        }};
    return config;
}

// Pictures are decoded by the page; it knows which ones cover what lies below.
bool opaquePicture(const DisplayObject& o) {
    // The cheap tests come first, so the page is asked only about images that name a file.
    return o.kind == ObjectKind::Image && !o.file.empty() && dvjs_picture_opaque(o.file.c_str()) != 0;
}

// Taps and keys as in the headless runner; a `shot` keeps the frame's drawing steps
// for the page to paint once its pictures have arrived.
class PageHost final : public FocusedSessionHost {
public:
    PageHost(Session& session, VirtualClock& clock, Application& app)
        : FocusedSessionHost(session, clock, app) {
        overlay_.setTextMeasurer(measureText);
        focus_.onChoice([&session](const std::string& key, const std::string& value) {
            session.rememberChoice(key, value);
        });
    }

    bool shot(const std::string& file, std::string*) override {
        shots_.push_back(Shot{file, frame()});
        return true;
    }

    // Does not settle, unlike tap and key; WebGame::touch does that after the call.
    void touch(const TouchEvent& ev) {
        focus_.pointerUsed();
        session_.touches().touch(ev);
    }
    // The overlay holding the focus ring, or null while keys are not in use.
    const Stage* overlay() { return focus_.compose(overlay_) ? &overlay_ : nullptr; }
    std::string frame() {
        return describeFrame(session_.stage(), session_.alerts(), opaquePicture, {overlay()});
    }

    struct Shot {
        std::string file;
        std::string frame;
    };
    const std::vector<Shot>& shots() const { return shots_; }

private:
    Stage overlay_;
    std::vector<Shot> shots_;
};

// Writes the one JSON object the page receives for a script. Texts are quoted through jsonString,
// but each shot's frame goes in bare because it is already a JSON array.
std::string scriptResult(int status, const std::string& out, const std::string& error,
                         const std::vector<PageHost::Shot>& shots) {
    std::string json = "{\"status\":" + std::to_string(status) + ",\"out\":" + jsonString(out) +
                       ",\"error\":" + jsonString(error) + ",\"shots\":[";
    for (std::size_t i = 0; i < shots.size(); ++i) {
        if (i > 0) json += ',';
        json += "{\"file\":" + jsonString(shots[i].file) + ",\"frame\":" + shots[i].frame + "}";
    }
    return json + "]}";
}

}  // namespace

struct WebGame::Parts {
    explicit Parts(Application& a) : app(a) {}
    Application& app;
    VirtualClock clock;
    std::unique_ptr<Session> session;
    std::unique_ptr<PageHost> host;
    FrameTracker frames{opaquePicture};
    std::optional<double> originMs;
    std::unique_ptr<PointerHelp> help;  // the mouse's names, hand and Tab outlines
    bool handShown = false;
};

WebGame::WebGame(std::unique_ptr<Parts> parts) : p_(std::move(parts)) {}
WebGame::~WebGame() = default;

std::unique_ptr<WebGame> WebGame::open(Application& app, const BackendOptions& options,
                                       std::string* error) {
    auto parts = std::make_unique<Parts>(app);
    parts->session = Session::open(options, sessionConfig(parts->clock, app, false), error);
    if (!parts->session) return nullptr;
    Session& session = *parts->session;
    // Transfers end on later turns of the page; waiting for them would freeze it.
    session.loop().setWaitForTransfers(false);
    session.stage().setTextMeasurer(measureText);
    return std::unique_ptr<WebGame>(new WebGame(std::move(parts)));
}

void WebGame::start() {
    Session& session = *p_->session;
    p_->app.start(session.platform());
    p_->host = std::make_unique<PageHost>(session, p_->clock, p_->app);
    p_->help = std::make_unique<PointerHelp>(p_->app, session.stage(), measureText);
    p_->host->settle();
}

std::int64_t WebGame::frame(double nowMs, bool redraw) {
    if (!p_->originMs) p_->originMs = nowMs;
    PageHost& host = *p_->host;
    const auto elapsed = static_cast<std::int64_t>(nowMs - *p_->originMs);
    runUntil(nullptr, host, std::max(elapsed, host.nowMs()));
    host.settle();

    Session& session = *p_->session;
    const Stage* help = p_->help->compose();
    const Stage* overlay = host.overlay();
    const std::uint64_t print =
        p_->frames.fingerprint(session.stage(), session.alerts(), {help, overlay});
    if (redraw) p_->frames.invalidate();
    if (p_->frames.needsFrame(print)) {
        dvjs_draw(
            describeFrame(session.stage(), session.alerts(), opaquePicture, {help, overlay}).c_str());
        p_->frames.presented(print);
    }
    if (p_->help->overSpot() != p_->handShown) {
        p_->handShown = p_->help->overSpot();
        dvjs_set_hand(p_->handShown ? 1 : 0);
    }

    return nextTurnMs(session, host.nowMs());
}

// The page sleeps until a timer is due or an animation changes what can be seen: a
// moving one at the next frame, a text's pulse at its next whole point size, and one
// that starts or ends on something seen at that moment. Animations nobody can see
// (under a picture covering the screen, hidden) wake nothing: their ends run when
// the loop next catches up, in time order.
std::int64_t WebGame::nextTurnMs(Session& session, std::int64_t nowMs) const {
    std::int64_t next = session.loop().nextTimerMs();
    const auto sooner = [&next](std::int64_t at) {
        if (at >= 0) next = next < 0 ? at : std::min(next, at);
    };
    const Animator& animator = session.loop().animator();
    sooner(p_->frames.nextSeenEventMs(animator, session.stage(), nowMs));
    if (const auto change = p_->frames.nextSeenChangeMs(animator, session.stage(), nowMs)) {
        sooner(std::max(*change, nowMs + kFrameMs));
    }
    return next < 0 ? -1 : std::max<std::int64_t>(0, next - nowMs);
}

void WebGame::touch(int phase, float x, float y) {
    static constexpr TouchPhase kPhases[] = {TouchPhase::Began, TouchPhase::Moved,
                                             TouchPhase::Ended, TouchPhase::Cancelled};
    // The page's numbers 0 to 3 index the table above; anything else is ignored.
    if (phase < 0 || phase > 3) return;
    p_->host->touch(TouchEvent{kPhases[phase], x, y});
    p_->host->settle();
}

bool WebGame::key(const std::string& name) {
    const auto k = keyNamed(name);
    // An unknown name changes nothing, and false tells the page the game did not take the key.
    if (!k) return false;
    p_->host->key(*k);
    return true;
}

void WebGame::pointer(bool over, float x, float y) {
    if (over) {
        p_->help->pointerAt(x, y);
    } else {
        p_->help->pointerGone();
    }
}

void WebGame::outlines(bool held) { p_->help->setOutlines(held); }

void WebGame::systemEvent(const std::string& type) {
    p_->app.systemEvent(type);
    p_->host->settle();
}

std::string WebGame::describe() const { return p_->host->describe(); }

// The status is 0 on success, 1 when the run could not be set up, and 2 when the script does not
// parse or a command fails. After a failed command, the output and shots gathered so far are still
// returned.
std::string runScript(Application& app, const BackendOptions& given, const std::string& text) {
    const script::Parsed parsed = script::parse(text);
    if (parsed.error) return scriptResult(2, "", parsed.error->message(), {});
    BackendOptions options = given;
    const TemporaryFolder temporary;
    if (temporary.path().empty()) {
        return scriptResult(1, "", "dustvale: cannot create a temporary documents folder", {});
    }
    // The run gets a fresh documents folder and no given caches folder, so it does not start from
    // a player's saved files. The folder object is declared before the session and so outlives it.
    options.documentsDir = temporary.path();
    options.cachesDir.clear();
    if (options.lang.empty()) options.lang = "en";

    VirtualClock clock;
    std::string error;
    const auto session = Session::open(options, sessionConfig(clock, app, true), &error);
    if (!session) return scriptResult(1, "", "dustvale: " + error, {});
    session->stage().setTextMeasurer(measureText);
    app.start(session->platform());
    PageHost host(*session, clock, app);
    host.settle();
    std::ostringstream out;
    script::Runner runner(parsed.commands, host, out);
    // The largest time means no limit from the clock; the live game passes a null runner and a
    // real target instead.
    const auto st = runUntil(&runner, host, std::numeric_limits<std::int64_t>::max());
    const bool failed = st == script::Runner::Status::Failed;
    return scriptResult(failed ? 2 : 0, out.str(), failed ? runner.error()->message() : "",
                        host.shots());
}

}  // namespace dv::web
