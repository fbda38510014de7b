/*
 * Drives a session on virtual time: input goes to the alerts, the touch router or the keyboard
 * focus, and settle then runs what it made due. Time moves in hops from one due moment to the
 * next, the device clock being set before the loop runs. runUntil alternates between resuming the
 * script and moving the clock, until the script ends or the limit is reached.
 */
#include "engine/backend/session_host.h"

#include <filesystem>
#include <system_error>

namespace dv {

std::optional<int> SessionHost::alertButtons() const { return session_.alerts().topButtonCount(); }

void SessionHost::pressAlert(int n) {
    session_.alerts().press(n);
    settle();
}

std::string SessionHost::describe() const { return app_.describeState(); }

void SessionHost::settle() {
    session_.syncDeviceClock();
    session_.loop().settleTransfers();
}

void SessionHost::advanceTo(std::int64_t when) {
    EventLoop& loop = session_.loop();
    settle();
    for (;;) {
        const std::int64_t now = clock_.nowMs();
        const std::int64_t next = loop.nextDueMs();
        // A hop must go forward and stop short of the target. From 0 to 100 with timers due at 30
        // and 70, the steps go to 30, 70 and 100, and a timer due at 100 itself falls to the last
        // one.
        if (next <= now || next >= when) break;
        step(next);
    }
    step(when);
}

void SessionHost::step(std::int64_t to) {
    const std::int64_t now = clock_.nowMs();
    if (to > now) {
        // Nothing is due before `to`, so the device may show that moment already.
        session_.setDeviceTime(to);
        session_.loop().advance(clock_, to - now);
    } else {
        settle();
    }
}

script::Runner::Status runUntil(script::Runner* runner, SessionHost& host, std::int64_t limitMs) {
    using Status = script::Runner::Status;
    if (runner != nullptr) {
        for (;;) {
            const Status st = runner->resume(host.nowMs());
            if (st != Status::Waiting) return st;
            // A wait ending exactly at the limit is still let pass; a later one leaves the script
            // waiting while time goes on to the limit.
            if (runner->wakeAtMs() > limitMs) break;
            host.advanceTo(runner->wakeAtMs());
        }
    }
    host.advanceTo(limitMs);
    return Status::Waiting;
}

std::string SessionHost::shotProblem(const std::string& file) const {
    std::error_code ec;
    const auto folderOf = [&](const std::filesystem::path& p) {
        return std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
    };
    const std::filesystem::path folder = folderOf(std::filesystem::path(file).parent_path());
    const Files& files = session_.platform().files;
    for (const std::filesystem::path& data : {files.documentsDir(), files.cachesDir()}) {
        if (!data.empty() && folder == folderOf(data))
            return "a picture is not written into the game's data folder";
    }
    return "";
}

FocusedSessionHost::FocusedSessionHost(Session& session, VirtualClock& clock, Application& app)
    : SessionHost(session, clock, app),
      focus_(app, session.touches(), session.alerts(), session.stage(), session.speech()) {}

void FocusedSessionHost::tap(float x, float y) {
    focus_.pointerUsed();
    session_.touches().tap(x, y);
    settle();
}

void FocusedSessionHost::key(Key key) {
    focus_.press(key);
    settle();
}

}  // namespace dv
