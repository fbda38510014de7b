/*
 * Checks the running of scripts at two levels. First a Runner works against a fake host that
 * records its calls, with the time passed in by the test, so nothing really waits. Then whole
 * scripts run through runHeadless() with a small application that logs its touches, timers and
 * alert presses; the script's print command writes that log to standard output, where the test
 * reads it. Both levels check that a failing line stops the run and is named by its number.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <iostream>
#include <sstream>

#include "engine/backend/backend.h"
#include "engine/backend/script.h"
#include "engine/files.h"
#include "engine/platform.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

using script::Runner;

// Records what the runner asks of it.
class FakeHost final : public script::Host {
public:
    // Coordinates are cut to whole numbers to keep the expected strings short.
    void tap(float x, float y) override {
        calls.push_back("tap " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }
    // Reports what the test has set. Pressing a button does not change it, so the alert stays up
    // for the whole run.
    std::optional<int> alertButtons() const override { return buttons; }
    void pressAlert(int n) override { calls.push_back("press " + std::to_string(n)); }
    void key(Key key) override { calls.push_back("key " + std::to_string(static_cast<int>(key))); }
    // The call is recorded even when the shot is set to fail, and the error text is filled in only
    // then.
    bool shot(const std::string& file, std::string* error) override {
        calls.push_back("shot " + file);
        if (!shotWorks) *error = "disk full";
        return shotWorks;
    }
    std::string describe() const override { return "state"; }

    std::vector<std::string> calls;
    // No value means that no alert is up, which differs from any count of buttons.
    std::optional<int> buttons;
    bool shotWorks = true;
};

// Jumps straight to each wake-up time and resumes, until the runner is done or has failed. The
// caller's clock is moved along and ends at the last wake-up.
Runner::Status runToEnd(Runner& r, std::int64_t& now) {
    auto st = r.resume(now);
    while (st == Runner::Status::Waiting) {
        now = r.wakeAtMs();
        st = r.resume(now);
    }
    return st;
}

TEST(ScriptRunner, WaitHandsBackControlUntilItsTimeHasPassed) {
    FakeHost host;
    std::ostringstream out;
    Runner r(script::parse("tap 1 2\nwait 250\nprint\nwait 0\ntap 3 4").commands, host, out);
    // The tap runs at once, then the wait sets the wake-up to 1000 + 250 = 1250.
    EXPECT_EQ(r.resume(1000), Runner::Status::Waiting);
    EXPECT_EQ(r.wakeAtMs(), 1250);
    // Resuming one millisecond early changes nothing; in particular the tap is not repeated.
    EXPECT_EQ(r.resume(1249), Runner::Status::Waiting);
    EXPECT_EQ(host.calls, std::vector<std::string>{"tap 1 2"});
    // Even a zero wait gives the caller one turn to run what is due.
    EXPECT_EQ(r.resume(1250), Runner::Status::Waiting);
    EXPECT_EQ(out.str(), "state\n");
    // The same time is passed again: the zero wait needed another call, not a later clock.
    EXPECT_EQ(r.resume(1250), Runner::Status::Done);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"tap 1 2", "tap 3 4"}));
}

// A script together with the number of buttons on the alert that is up while it runs.
struct AlertCase {
    std::optional<int> buttons;
    const char* script;
    const char* error;  // empty: the press goes through
};

// Readable test names.
void PrintTo(const AlertCase& c, std::ostream* os) { for (const char* p = c.script; *p; ++p) *os << (*p == '\n' ? '|' : *p); }

class ScriptRunnerAlert : public testing::TestWithParam<AlertCase> {};

TEST_P(ScriptRunnerAlert, PressesOrStopsAtTheLine) {
    FakeHost host;
    host.buttons = GetParam().buttons;
    std::ostringstream out;
    Runner r(script::parse(GetParam().script).commands, host, out);
    std::int64_t now = 0;
    const auto st = runToEnd(r, now);
    // When the press goes through, the run must also go on to the tap after it.
    if (*GetParam().error == '\0') {
        EXPECT_EQ(st, Runner::Status::Done);
        EXPECT_EQ(host.calls.back(), "tap 9 9");
    } else {
        ASSERT_EQ(st, Runner::Status::Failed);
        EXPECT_EQ(r.error()->message(), GetParam().error);
        EXPECT_TRUE(out.str().empty()) << "nothing after the failed line runs";
        // Only the opening tap was recorded, so the refused press never reached the host.
        EXPECT_EQ(host.calls.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptRunnerAlert,
    testing::Values(AlertCase{2, "tap 1 1\nalert 2\ntap 9 9", ""},
                    AlertCase{std::nullopt, "tap 1 1\n\n# none up\nalert 1\nprint",
                              "script line 4: no alert is up"},
                    AlertCase{2, "tap 1 1\nwait 5\nalert 3\nprint",
                              "script line 3: the alert has 2 buttons, not 3"},
                    AlertCase{1, "tap 1 1\nalert 2\nprint",
                              "script line 2: the alert has 1 button, not 2"}));

// The message joins the line number, the file name and the host's own error text, and the print
// that follows does not run.
TEST(ScriptRunner, FailedShotStopsTheRun) {
    FakeHost host;
    host.shotWorks = false;
    std::ostringstream out;
    Runner r(script::parse("shot a.png\nprint").commands, host, out);
    EXPECT_EQ(r.resume(0), Runner::Status::Failed);
    EXPECT_EQ(r.error()->message(), "script line 1: cannot write a.png: disk full");
    EXPECT_TRUE(out.str().empty());
}

// A tiny application: one full-screen listener that logs every touch phase and can
// open an alert on touch down, and three timers started at once.
class ProbeApp final : public Application {
public:
    void start(Platform& p) override {
        p_ = &p;
        // Placed by its centre, the rectangle covers the whole 1024 by 640 screen, so a tap
        // anywhere on it reaches the listener.
        const ObjectId all = p.stage.newRect(512, 320, 1024, 640, Color{});
        p.stage.setListener(all, [this](const TouchEvent& e) {
            // Indexed by the number of the phase, so the names must stay in the order of the
            // TouchPhase values.
            static const char* kPhase[] = {"down", "move", "up", "cancel"};
            log(std::string(kPhase[int(e.phase)]) + "@" + std::to_string(int(e.x)) + "," +
                std::to_string(int(e.y)));
            // The touch is logged before the alert opens, so "down" always comes ahead of a press
            // in the log.
            if (e.phase == TouchPhase::Began && alertOnTouch) {
                p_->alerts.show(Alert{"Q", "?", {"Yes", "No"}, [this](int n) {
                                          log("pressed " + std::to_string(n));
                                      }});
            }
            return true;
        });
        // The latest timer is set first, so the log shows whether timers run by time or by the
        // order of these calls. The two at 100 ms show what happens on a tie.
        p.loop.after(300, [this] { log("t300 s=" + std::to_string(p_->device.nowSeconds())); });
        p.loop.after(100, [this] { log("t100a"); });
        p.loop.after(100, [this] { log("t100b"); });
    }
    // Joins the whole log since the start, so a later print repeats what earlier ones showed. The
    // dash marks a log with nothing in it.
    std::string describeState() const override {
        std::string s;
        for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
        return s.empty() ? "-" : s;
    }
    void log(std::string e) { events.push_back(std::move(e)); }

    bool alertOnTouch = false;
    std::vector<std::string> events;

private:
    // Set at the beginning of start(), before the callbacks that read it are registered.
    Platform* p_ = nullptr;
};

// Runs a script headless against ProbeApp, capturing standard output and error.
struct HeadlessRun {
    // Starts at a value that the tests do not expect, so a status that was never filled in cannot
    // pass for success.
    int status = -1;
    std::string out, err;
};

class HeadlessScript : public testing::Test {
protected:
    HeadlessRun run(const std::string& text) {
        // The folder and the script have to exist before the run, which is given only their paths.
        Files::ensureDir(dir / "res");
        Files::writeAtomic(dir / "script.txt", text);
        BackendOptions o;
        o.headless = true;
        o.resourceDir = dir / "res";
        o.documentsDir = dir / "docs";
        o.scriptPath = dir / "script.txt";
        // A fixed starting second makes the device clock predictable in the timer test.
        o.nowSeconds = 1000;
        std::ostringstream out, err;
        // Standard output and error are sent into local buffers for the length of the run.
        auto* oldOut = std::cout.rdbuf(out.rdbuf());
        auto* oldErr = std::cerr.rdbuf(err.rdbuf());
        HeadlessRun r;
        r.status = runHeadless(app, o);
        // The old buffers must be put back before this method returns, since the local streams end
        // with it and the global ones would be left pointing at them.
        std::cout.rdbuf(oldOut);
        std::cerr.rdbuf(oldErr);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    // The test framework builds the fixture anew for each test, so neither files nor logged events
    // carry over.
    test::TempDir dir;
    ProbeApp app;
};

TEST_F(HeadlessScript, TapReachesTheListenerAsDownThenUp) {
    const auto r = run("tap 100 200\nprint\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "down@100,200 up@100,200\n");
}

TEST_F(HeadlessScript, WaitFiresTimersInTimeOrderWithTheDeviceClockInStep) {
    // The waits end at 99, 100 and 1100 ms. At 99 nothing is due, and at 100 both early timers
    // are. The last timer runs at 300 ms, still within second 1000, whereas the end of the wait
    // would read 1001.
    const auto r = run("wait 99\nprint\nwait 1\nprint\nwait 1000\nprint\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Timers due together run in the order they were set; the device clock reads the
    // second of the timer's own moment, not of the end of the wait.
    EXPECT_EQ(r.out, "-\nt100a t100b\nt100a t100b t300 s=1000\n");
}

TEST_F(HeadlessScript, AlertPressReachesTheCallback) {
    app.alertOnTouch = true;
    // Buttons count from 1, so "alert 2" presses "No" and the callback gets 2.
    const auto r = run("tap 5 5\nalert 2\nprint\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "down@5,5 up@5,5 pressed 2\n");
}

TEST_F(HeadlessScript, TapOnAnAlertButtonPressesIt) {
    app.alertOnTouch = true;
    // The alert has the same texts and buttons as the one the application opens, so the layout
    // gives the place where "Yes" will appear.
    const Rect b = Alerts::layoutFor(Alert{"Q", "?", {"Yes", "No"}, {}}).buttons[0];
    const std::string at = std::to_string(int((b.x1 + b.x2) / 2)) + " " +
                           std::to_string(int((b.y1 + b.y2) / 2));
    // The first tap opens the alert on touch down; its release must not press the
    // button that has appeared under the finger. The second tap does.
    const auto r = run("tap " + at + "\nprint\ntap " + at + "\nprint\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string first = "down@" + std::to_string(int((b.x1 + b.x2) / 2)) + "," +
                              std::to_string(int((b.y1 + b.y2) / 2));
    // Drops the four letters of "down" and keeps the position, since press and release happen at
    // the same point.
    const std::string up = "up" + first.substr(4);
    // The second print repeats the first tap's events and adds only the press: the alert takes the
    // second tap, and the listener beneath does not see it.
    EXPECT_EQ(r.out, first + " " + up + "\n" + first + " " + up + " pressed 1\n");
}

TEST_F(HeadlessScript, AlertWithNoneUpStopsWithStatusTwoAndTheLine) {
    // The tap before it does run, but the failed line ends the script before print, so standard
    // output stays empty.
    const auto r = run("tap 1 1\n# nothing opens an alert\nalert 1\nprint\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "script line 3: no alert is up\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(HeadlessScript, MalformedLineStopsBeforeAnythingRuns) {
    // The valid print comes first and still does not run, because the whole script is parsed
    // before the application gets any touch. The status is 2, as for a failure during the run.
    const auto r = run("print\nwait soon\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "script line 2: bad number 'soon' (milliseconds, 0 or more)\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(app.events.empty());
}

TEST_F(HeadlessScript, ShotWritesAPictureIntoNewFolders) {
    // Neither folder exists yet, so the run has to create both.
    const auto png = dir / "shots" / "deep" / "a.png";
    const auto r = run("shot " + png.string() + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const auto bytes = Files::read(png);
    ASSERT_TRUE(bytes);
    // A PNG file starts with one byte that is not a letter, followed by these three.
    EXPECT_EQ(bytes->substr(1, 3), "PNG");
}

TEST_F(HeadlessScript, WithoutADataDirTheRunLeavesNoDocumentsBehind) {
    Files::ensureDir(dir / "res");
    Files::writeAtomic(dir / "script.txt", "wait 10\n");
    // The documents folder is deliberately left unset, so the run has to choose one itself.
    BackendOptions o;
    o.headless = true;
    o.resourceDir = dir / "res";
    o.scriptPath = dir / "script.txt";
    std::filesystem::path documents;
    class DocumentsProbe final : public Application {
    public:
        // Keeps a reference to the test's own variable, so the path can still be checked after the
        // run.
        explicit DocumentsProbe(std::filesystem::path& seen) : seen_(seen) {}
        void start(Platform& p) override {
            seen_ = p.files.documentsDir();
            // Puts a file in the folder, so its removal is tested with something inside.
            Files::writeAtomic(seen_ / "save.txt", "x");
        }
        std::string describeState() const override { return {}; }
    private:
        std::filesystem::path& seen_;
    } probe(documents);
    EXPECT_EQ(runHeadless(probe, o), 0);
    // An empty path would mean that the folder was never noted, and the check that it no longer
    // exists would then prove nothing.
    ASSERT_FALSE(documents.empty());
    // The folder used must not be the normal one, where real saved data could be touched.
    EXPECT_NE(documents, Files::defaultDocumentsDir());
    EXPECT_FALSE(std::filesystem::exists(documents));
}

}  // namespace
}  // namespace dv
