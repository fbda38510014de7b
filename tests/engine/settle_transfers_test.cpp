#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/event_loop.h"

namespace dv {
namespace {

// A transfer that needs a few real milliseconds, whatever the virtual clock says.
struct SlowTransfer {
    explicit SlowTransfer(EventLoop& loop) {
        loop.addPoller([this, &loop] {
            if (done) return false;
            if (std::chrono::steady_clock::now() < readyAt) return true;
            done = true;
            // The completion's own follow-up work, as an unpacking step would be.
            loop.post([this, &loop] { finishedAtMs = loop.nowMs(); });
            return false;
        });
    }
    std::chrono::steady_clock::time_point readyAt =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    bool done = false;
    std::int64_t finishedAtMs = -1;
};

TEST(SettleTransfers, VirtualTimeWaitsForStartedTransfersAndTheirFollowUps) {
    VirtualClock clock;
    EventLoop loop(clock);
    std::vector<std::int64_t> timers;
    loop.after(10, [&] { timers.push_back(loop.nowMs()); });
    SlowTransfer transfer(loop);
    loop.advance(clock, 1000);
    // The transfer and what it posted ran at moment 0, before the timer at 10.
    EXPECT_EQ(transfer.finishedAtMs, 0);
    EXPECT_EQ(timers, std::vector<std::int64_t>{10});
    EXPECT_EQ(clock.nowMs(), 1000);
}

}  // namespace
}  // namespace dv
