#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/event_loop.h"

namespace dv {
namespace {

struct LoopFixture : ::testing::Test {
    VirtualClock clock;
    EventLoop loop{clock};
    std::vector<std::string> log;
    // The returned callback owns its text but reaches the log through the fixture.
    auto note(std::string s) {
        return [this, s] { log.push_back(s); };
    }
};

TEST_F(LoopFixture, TimersFireInDueOrderThenSchedulingOrder) {
    loop.after(300, note("c"));
    loop.after(100, note("a"));
    loop.after(100, note("b"));
    loop.after(301, note("d"));
    // The end of the span is included: the timer due at exactly 300 fires, the one at 301 does
    // not.
    loop.advance(clock, 300);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    loop.advance(clock, 1);
    EXPECT_EQ(log.back(), "d");
}

TEST_F(LoopFixture, CallbackSeesItsOwnDueTime) {
    std::vector<std::int64_t> seen;
    for (int t : {35, 70, 1000}) loop.after(t, [&] { seen.push_back(loop.nowMs()); });
    loop.advance(clock, 5000);
    // One jump of 5000 ms still shows each callback the time it was due, not the time at the end
    // of the jump.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{35, 70, 1000}));
    EXPECT_EQ(clock.nowMs(), 5000);
}

TEST_F(LoopFixture, CancelStopsATimerAndIsHarmlessTwice) {
    const TimerId id = loop.after(10, note("x"));
    loop.after(10, note("y"));
    loop.cancel(id);
    loop.cancel(id);
    // An id that was never handed out is ignored as well.
    loop.cancel(9999);
    loop.advance(clock, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"y"}));
}

TEST_F(LoopFixture, ChainedTimersEachScheduledFromTheLastRunInOneAdvance) {
    // A 35 ms chain like the loader's: 10 steps within 350 ms.
    int steps = 0;
    // A std::function, because the lambda has to name itself to schedule the next step. It is
    // captured by reference and must stay alive until the chain ends.
    std::function<void()> step = [&] {
        if (++steps < 10) loop.after(35, step);
    };
    loop.after(35, step);
    // Nine steps take 315 ms and the tenth is due at 350, so it only holds if each step counts
    // from its predecessor's due time.
    loop.advance(clock, 349);
    EXPECT_EQ(steps, 9);
    loop.advance(clock, 1);
    EXPECT_EQ(steps, 10);
}

TEST_F(LoopFixture, PostedWorkNeverRunsInsideTheCallThatPostedIt) {
    bool ran = false;
    loop.post([&] { ran = true; });
    EXPECT_FALSE(ran);
    loop.runDue();
    EXPECT_TRUE(ran);
}

TEST_F(LoopFixture, ZeroDelayTimerFromACallbackWaitsForTheNextTurn) {
    loop.after(0, [&] {
        log.push_back("first");
        loop.after(0, note("second"));
    });
    loop.runDue();
    // The second timer is due at the same moment, yet it waits. Otherwise a callback that keeps
    // rescheduling itself with no delay would never let the turn end.
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    loop.runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST_F(LoopFixture, AnimationCompletionsInterleaveWithTimersByTime) {
    Stage stage;
    Animator animator(stage);
    loop.attachAnimator(animator);
    const ObjectId box = stage.newRect(0, 0, 10, 10, {});
    loop.after(150, note("timer150"));
    Tween t;
    t.x = 100;
    t.durationMs = 100;
    t.onComplete = note("anim100");
    animator.to(box, t, loop.nowMs());
    t.durationMs = 200;
    t.onComplete = note("anim200");
    animator.to(box, t, loop.nowMs());
    // One advance crosses 100, 150 and 200 ms, so the order shows that the two sources are merged
    // by time and not run one after the other.
    loop.advance(clock, 1000);
    EXPECT_EQ(log, (std::vector<std::string>{"anim100", "timer150", "anim200"}));
}

// A completion delivered by a poller may start work with a poller of its own (an
// unpacking after a download); the new one runs from the next turn, and a transient
// one is dropped once it reports its work done.
TEST_F(LoopFixture, PollersMayAddPollersAndTransientOnesGoWhenDone) {
    int transientCalls = 0;
    int left = 2;
    loop.addPoller([&] {
        // The log doubles as a guard, so the transient poller is added only on the first turn.
        if (log.empty()) {
            log.push_back("first");
            loop.addTransientPoller([&] {
                ++transientCalls;
                // True means that work remains. From 2, the first call leaves 1 and stays, the
                // second leaves 0 and is dropped, so the later turns add no calls.
                return --left > 0;
            });
        }
        return false;
    });
    loop.runDue();
    EXPECT_EQ(transientCalls, 0);
    for (int turn = 0; turn < 5; ++turn) loop.runDue();
    EXPECT_EQ(transientCalls, 2);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
}

TEST_F(LoopFixture, TurnEndWorkRunsOnceAfterEverythingDueThatTurn) {
    // Asked for between turns, and again from a timer of the next turn: each runs at
    // the end of the turn that follows, after the turn's own work.
    loop.atTurnEnd(note("end 1"));
    loop.post(note("posted"));
    loop.after(0, [this] {
        log.push_back("timer");
        loop.atTurnEnd(note("end 2"));
    });
    EXPECT_EQ(loop.nextTimerMs(), 0);  // due now: a sleeping backend wakes for it
    loop.runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "timer", "end 1", "end 2"}));
    loop.runDue();
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(LoopFixture, TurnEndWorkCanBeCancelledAndRunsWhenTheLoopEnds) {
    std::vector<std::string> seen;
    {
        EventLoop shortLived{clock};
        const TimerId dropped = shortLived.atTurnEnd([&] { seen.push_back("dropped"); });
        shortLived.atTurnEnd([&] { seen.push_back("kept"); });
        shortLived.cancel(dropped);
    }
    EXPECT_EQ(seen, std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace dv
