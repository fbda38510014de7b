#include "engine/backend/session_host.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "engine/recording_audio.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

class NoApp final : public Application {
public:
    void start(Platform&) override {}
    // A fixed word, so each print command in a script adds exactly one "state" line.
    std::string describeState() const override { return "state"; }
};

class TestHost final : public SessionHost {
public:
    using SessionHost::SessionHost;
    void tap(float, float) override {}
    void key(Key) override {}
    bool shot(const std::string&, std::string*) override { return true; }
};

// A session on a virtual clock, as both runners drive it.
class HostTime : public testing::Test {
protected:
    void SetUp() override {
        Files::ensureDir(dir / "res");
        options.resourceDir = dir / "res";
        options.documentsDir = dir / "docs";
        std::string error;
        session = Session::open(
            options,
            Session::Config{clock,
                            [](EventLoop& loop, const Files& f, const Logger&) -> std::unique_ptr<Audio> {
                                return std::make_unique<RecordingAudio>(loop, f.resourceDir());
                            },
                            [](const Logger&) -> std::unique_ptr<SystemServices> {
                                return std::make_unique<RecordingSystemServices>();
                            },
                            /*defaultSeed=*/1,
                            /*languageFromEnvironment=*/false,
                            /*checkSettings=*/{},
                            /*makeVoice=*/{}},
            &error);
        // Fatal, because the host below is built on the session.
        ASSERT_TRUE(session) << error;
        host = std::make_unique<TestHost>(*session, clock, app);
    }
    // A loader-like chain: each step schedules the next one 35 ms after itself.
    void chain(int steps) {
        if (steps == 0) return;
        // The next step is scheduled from inside the running timer, so its moment depends on what
        // the loop calls "now" at that point.
        session->loop().after(35, [this, steps] {
            moments.push_back(session->loop().nowMs());
            chain(steps - 1);
        });
    }

    test::TempDir dir;
    VirtualClock clock;
    BackendOptions options;
    NoApp app;
    std::unique_ptr<Session> session;
    // Declared after the session it refers to, so it is destroyed first.
    std::unique_ptr<TestHost> host;
    std::vector<std::int64_t> moments;
};

TEST_F(HostTime, ATurnThatComesLateKeepsEveryTimerOnItsMoment) {
    chain(10);
    // Timers at 35, 70 and 105 are due in this one call. If the clock jumped to 120 before running
    // them, the second would be set for 155 instead of 70.
    host->advanceTo(120);  // the window got round to it only now
    host->advanceTo(400);
    EXPECT_EQ(moments, (std::vector<std::int64_t>{35, 70, 105, 140, 175, 210, 245, 280, 315, 350}));
    EXPECT_EQ(host->nowMs(), 400);
    host->advanceTo(300);
    EXPECT_EQ(host->nowMs(), 400) << "time never goes back";
}

TEST_F(HostTime, ScriptWaitsEndWithinTheLimitOnly) {
    chain(3);
    const auto parsed = script::parse("wait 50\nprint\nwait 100\nprint\n");
    std::ostringstream out;
    script::Runner runner(parsed.commands, *host, out);
    using Status = script::Runner::Status;

    // The limit lies 10 ms past the end of the first wait, and time still goes on to 60 while the
    // second wait is pending.
    EXPECT_EQ(runUntil(&runner, *host, 60), Status::Waiting);
    EXPECT_EQ(out.str(), "state\n") << "the first wait ended at 50";
    EXPECT_EQ(moments, (std::vector<std::int64_t>{35}));
    EXPECT_EQ(host->nowMs(), 60);

    // The second wait counts from 50, when the first ended, not from 60, when the last call
    // stopped. It ends at 150, so a limit of 149 is just too early.
    EXPECT_EQ(runUntil(&runner, *host, 149), Status::Waiting);
    EXPECT_EQ(out.str(), "state\n");
    EXPECT_EQ(runUntil(&runner, *host, 1000), Status::Done);
    EXPECT_EQ(out.str(), "state\nstate\n");
    EXPECT_EQ(host->nowMs(), 150) << "a finished script lets no more time pass";
    EXPECT_EQ(moments, (std::vector<std::int64_t>{35, 70, 105}));
}

}  // namespace
}  // namespace dv
