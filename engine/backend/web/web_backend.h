#pragma once
// The browser edition's runner. The page calls in from its frame loop and its event
// handlers (see app/web_main.cpp); everything runs on the page's one thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/application.h"
#include "engine/backend/backend.h"

namespace dv {
class Session;
}

namespace dv::web {

class WebGame {
public:
    // Opens the session on the page's folders. nullptr with *error set when it cannot.
    static std::unique_ptr<WebGame> open(Application& app, const BackendOptions& options,
                                         std::string* error);
    // Starts the application on the session: a call of its own, so the page can let
    // the browser breathe between the two halves of the start. Nothing else may be
    // called before it.
    void start();
    ~WebGame();
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // One turn at `nowMs` of the page's clock: loop time catches up, and a frame is
    // drawn when the picture changed (or `redraw` asks, after a resize or a picture
    // that arrived). Returns the milliseconds until the next turn is needed, or -1
    // when nothing is due until the player acts.
    std::int64_t frame(double nowMs, bool redraw);
    // phase: 0 down, 1 move, 2 up, 3 cancelled; in virtual-screen points.
    void touch(int phase, float x, float y);
    // A key by its SDL name; false when the game does not answer it.
    bool key(const std::string& name);
    // The mouse over the page (in virtual-screen points), or gone from it: the name of
    // the spot under it and the hand.
    void pointer(bool over, float x, float y);
    // Tab held: every spot outlined.
    void outlines(bool held);
    void systemEvent(const std::string& type);
    // The line a script's `print` writes, for the page's tests.
    std::string describe() const;

    struct Parts;

private:
    explicit WebGame(std::unique_ptr<Parts> parts);
    std::int64_t nextTurnMs(Session& session, std::int64_t nowMs) const;
    std::unique_ptr<Parts> p_;
};

// Runs a script of the headless runner's language on a virtual clock, as the headless
// runner does, in a fresh temporary documents folder. Returns JSON:
// {"status": 0 | 1 | 2 (as the runner's exit status), "out": the print lines,
//  "error": the message, "shots": [{"file": name, "frame": drawing steps}]}.
std::string runScript(Application& app, const BackendOptions& options, const std::string& script);

}  // namespace dv::web
