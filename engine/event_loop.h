#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "clock.h"

namespace dv {

class Animator;

using TimerId = std::uint64_t;  // 0 is never a valid id

// The single-threaded heart of the program: one-shot timers, posted callbacks,
// running animations and pollers (network transfers). Nothing runs inside the call
// that scheduled it; work always comes back on a later turn.
class EventLoop {
public:
    explicit EventLoop(Clock& clock);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    std::int64_t nowMs() const { return clock_.nowMs(); }

    // Runs fn once, delayMs from now (0 = next turn). Timers due at the same moment
    // run in the order they were scheduled.
    TimerId after(std::int64_t delayMs, std::function<void()> fn);
    // Harmless for ids that already ran or were cancelled.
    void cancel(TimerId id);
    // Runs fn on the next turn, before timers due at the same moment.
    void post(std::function<void()> fn);

    // Called once per turn, e.g. to pump libcurl. Returns whether work is still pending.
    using Poller = std::function<bool()>;
    void addPoller(Poller poller);
    // A poller for work that ends (a worker thread): dropped once it returns false.
    // Both may be added from inside a poller; the new one runs from the next turn.
    void addTransientPoller(Poller poller);

    // The animator whose steps and completions run on this loop (owned elsewhere,
    // since it needs the stage). Without one, animations are not driven.
    void attachAnimator(Animator& animator);
    Animator& animator() const { return *animator_; }
    bool hasAnimator() const { return animator_ != nullptr; }

    // Runs everything due at the clock's current time (posted work, animation steps
    // and completions, timers, pollers). Returns the number of callbacks run.
    int runDue();
    // Earliest moment something is scheduled (timer or animation end), or -1.
    std::int64_t nextDueMs() const;
    // The same for posted work and timers alone, leaving animations to the caller.
    std::int64_t nextTimerMs() const;
    bool hasPendingWork() const;

    // Turns the loop at the current moment until nothing more is due now.
    int drainNow();

    // Virtual time only: moves `clock` forward by ms, stopping at every due moment
    // on the way so timers and animation completions fire in time order. Before the
    // clock moves on, every network transfer started so far is waited for in real
    // time (see settleTransfers), so a run on a virtual clock gives the same result
    // whatever the network's speed.
    void advance(VirtualClock& clock, std::int64_t ms);
    // Runs what is due now, then keeps turning in real time until no poller reports
    // outstanding work. Transfers end by their own time-outs, which bound the wait.
    void settleTransfers();
    // A window keeps drawing and taking input while transfers run, so it turns waiting
    // off: settleTransfers (and advance) then only run what is due, and transfers end
    // on later turns. On by default.
    void setWaitForTransfers(bool wait) { waitForTransfers_ = wait; }

private:
    int runPosted();
    int runTimersDue(std::int64_t now);

    struct TimerKey {
        std::int64_t due;
        std::uint64_t seq;
        auto operator<=>(const TimerKey&) const = default;
    };
    Clock& clock_;
    std::map<TimerKey, std::pair<TimerId, std::function<void()>>> timers_;
    std::map<TimerId, TimerKey> timerIndex_;
    std::vector<std::function<void()>> posted_;
    struct PollerSlot {
        Poller poll;
        bool transient = false;
    };
    void runPollers();
    std::vector<PollerSlot> pollers_;
    std::vector<PollerSlot> addedPollers_;  // added while the pollers ran
    bool pollersBusy_ = false;
    bool pollersPending_ = false;
    bool waitForTransfers_ = true;  // some poller had work left at its last call
    std::uint64_t nextSeq_ = 1;
    Animator* animator_;
};

}  // namespace dv
