#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/application.h"
#include "engine/backend/keyboard_focus.h"
#include "engine/backend/script.h"
#include "engine/backend/session.h"
#include "engine/clock.h"

namespace dv {

// What both runners share when a script (or the player) drives a session: loop time
// is virtual and moves only through advanceTo, stopping at every moment something is
// due, so a callback always runs at the exact moment it was scheduled for. A chain of
// short timers therefore keeps its durations however late the caller gets round to
// it, and a script sees the same order of events in the window as headless. The
// window bounds the virtual time by the real one; headless moves it at once. Taps,
// keys and pictures are each runner's own.
class SessionHost : public script::Host {
public:
    SessionHost(Session& session, VirtualClock& clock, Application& app)
        : session_(session), clock_(clock), app_(app) {}

    std::optional<int> alertButtons() const override;
    void pressAlert(int n) override;
    std::string describe() const override;

    std::int64_t nowMs() const { return clock_.nowMs(); }
    // Runs whatever is due at the current moment (headless: and waits for the transfers
    // started so far, see EventLoop::settleTransfers).
    void settle();
    // Moves virtual time to `when` (never back), running everything due on the way in
    // time order, with the device clock reading the right second inside every callback.
    void advanceTo(std::int64_t when);

protected:
    // "" when a picture may be written to `file`, else why not: never into the data
    // folder itself, where the save, the lock and the device's identifier live.
    std::string shotProblem(const std::string& file) const;

    Session& session_;

private:
    void step(std::int64_t to);

    VirtualClock& clock_;
    Application& app_;
};

// A host whose taps and keys go through the keyboard's focus walk, as the headless
// runner's and the page's do: a tap hides the focus ring, a key moves or presses it.
class FocusedSessionHost : public SessionHost {
public:
    FocusedSessionHost(Session& session, VirtualClock& clock, Application& app);

    void tap(float x, float y) override;
    void key(Key key) override;

protected:
    KeyboardFocus focus_;
};

// Runs the script (when there is one) and loop time up to `limitMs`: every `wait` that
// ends by then is let pass and the script resumed at its end. Returns Waiting while the
// script has more to do (or there is none), Done or Failed as the runner says.
script::Runner::Status runUntil(script::Runner* runner, SessionHost& host, std::int64_t limitMs);

}  // namespace dv
