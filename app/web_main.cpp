// The browser edition's entry points. The page (web/dustvale-page.js) loads the
// resources into /res, mounts the browser's storage on /save, then calls dv_start
// and drives the game from its frame loop and its input handlers.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "app/demo_scene.h"
#include "engine/backend/backend.h"
#include "engine/backend/web/web_backend.h"
#include "engine/device.h"
#include "engine/logger.h"
#include "game/game.h"
#include "game/messages.h"

namespace {

constexpr const char* kResources = "/res";
constexpr const char* kDocuments = "/save";

std::unique_ptr<dv::Application> makeApplication(bool demo) {
    if (demo) return std::make_unique<dv::DemoScene>();
    return std::make_unique<dv::Game>();
}

dv::BackendOptions optionsFor(const char* lang, double seed, double nowSeconds, bool offline) {
    dv::BackendOptions o;
    o.resourceDir = kResources;
    o.lang = lang ? lang : "";
    if (seed >= 0) o.seed = static_cast<std::uint64_t>(seed);
    if (nowSeconds >= 0) o.nowSeconds = static_cast<std::int64_t>(nowSeconds);
    o.offline = offline;
    return o;
}

// The one game of the page, for the page's calls: `opened` between dv_start and
// dv_begin, then `game`.
struct PageGame {
    std::unique_ptr<dv::Application> app;
    std::unique_ptr<dv::web::WebGame> opened;
    std::unique_ptr<dv::web::WebGame> game;
};

PageGame& page() {
    static PageGame p;
    return p;
}

// The last answer handed to the page as a C string; valid until the next call.
const char* answer(std::string text) {
    static std::string last;
    last = std::move(text);
    return last.c_str();
}

}  // namespace

extern "C" {

// The message table's code the game would choose for a browser language tag, so the
// page speaks the game's language before (or without) starting it.
EMSCRIPTEN_KEEPALIVE const char* dv_language(const char* tag) {
    dv::DeviceInfo device;
    dv::applyLocaleTag(device, tag ? tag : "");
    return answer(dv::detectLanguage(device, device.market, dv::Logger(nullptr)));
}

// Opens the game's session (or the demo scene's); "" when it opened, else why it
// cannot. dv_begin then starts it, on a later task of the page.
EMSCRIPTEN_KEEPALIVE const char* dv_start(const char* lang, double seed, double nowSeconds,
                                          int demo, int offline) {
    PageGame& p = page();
    if (p.game || p.opened) return answer("the game is already running");
    p.app = makeApplication(demo != 0);
    dv::BackendOptions options = optionsFor(lang, seed, nowSeconds, offline != 0);
    options.documentsDir = kDocuments;
    // Under the page's persisted folder, so the player's choices outlive the tab.
    options.configDir = std::string(kDocuments) + "/config";
    std::string error;
    p.opened = dv::web::WebGame::open(*p.app, options, &error);
    if (!p.opened) {
        p.app.reset();
        return answer(error.empty() ? "the game cannot start" : error);
    }
    return answer("");
}

EMSCRIPTEN_KEEPALIVE void dv_begin() {
    PageGame& p = page();
    if (!p.opened) return;
    p.opened->start();
    p.game = std::move(p.opened);
}

EMSCRIPTEN_KEEPALIVE double dv_frame(double nowMs, int redraw) {
    PageGame& p = page();
    return p.game ? static_cast<double>(p.game->frame(nowMs, redraw != 0)) : -1.0;
}

EMSCRIPTEN_KEEPALIVE void dv_touch(int phase, float x, float y) {
    if (page().game) page().game->touch(phase, x, y);
}

EMSCRIPTEN_KEEPALIVE int dv_key(const char* name) {
    return page().game && page().game->key(name) ? 1 : 0;
}

// The mouse over the canvas (over = 0: it left), in virtual-screen points.
EMSCRIPTEN_KEEPALIVE void dv_pointer(int over, float x, float y) {
    if (page().game) page().game->pointer(over != 0, x, y);
}

EMSCRIPTEN_KEEPALIVE void dv_outlines(int held) {
    if (page().game) page().game->outlines(held != 0);
}

EMSCRIPTEN_KEEPALIVE void dv_system_event(const char* type) {
    if (page().game) page().game->systemEvent(type);
}

EMSCRIPTEN_KEEPALIVE const char* dv_describe() {
    return answer(page().game ? page().game->describe() : "");
}

// Runs a script as the headless runner does, in an application of its own.
EMSCRIPTEN_KEEPALIVE const char* dv_run_script(const char* script, const char* lang, double seed,
                                               double nowSeconds, int demo) {
    const auto app = makeApplication(demo != 0);
    return answer(dv::web::runScript(*app, optionsFor(lang, seed, nowSeconds, false), script));
}

}  // extern "C"

int main() { return 0; }
