#include "engine/event_loop.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "engine/animator.h"

namespace dv {

EventLoop::EventLoop(Clock& clock) : clock_(clock), animator_(nullptr) {}

EventLoop::~EventLoop() = default;

void EventLoop::attachAnimator(Animator& animator) { animator_ = &animator; }

TimerId EventLoop::after(std::int64_t delayMs, std::function<void()> fn) {
    const TimerId id = nextSeq_;
    const TimerKey key{nowMs() + std::max<std::int64_t>(0, delayMs), nextSeq_++};
    timers_.emplace(key, std::make_pair(id, std::move(fn)));
    timerIndex_.emplace(id, key);
    return id;
}

void EventLoop::cancel(TimerId id) {
    const auto it = timerIndex_.find(id);
    if (it == timerIndex_.end()) return;
    timers_.erase(it->second);
    timerIndex_.erase(it);
}

void EventLoop::post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void EventLoop::addPoller(Poller poller) {
    (pollersBusy_ ? addedPollers_ : pollers_).push_back({std::move(poller), false});
}

void EventLoop::addTransientPoller(Poller poller) {
    (pollersBusy_ ? addedPollers_ : pollers_).push_back({std::move(poller), true});
}

void EventLoop::runPollers() {
    pollersBusy_ = true;
    bool pending = false;
    std::vector<std::size_t> ended;
    for (std::size_t i = 0; i < pollers_.size(); ++i) {
        const bool more = pollers_[i].poll();
        pending = more || pending;
        if (!more && pollers_[i].transient) ended.push_back(i);
    }
    for (auto it = ended.rbegin(); it != ended.rend(); ++it)
        pollers_.erase(pollers_.begin() + static_cast<std::ptrdiff_t>(*it));
    // A poller added meanwhile has not run yet, so its work counts as outstanding.
    pending = pending || !addedPollers_.empty();
    for (PollerSlot& slot : addedPollers_) pollers_.push_back(std::move(slot));
    addedPollers_.clear();
    pollersPending_ = pending;
    pollersBusy_ = false;
}

int EventLoop::runPosted() {
    // Work posted while running waits for the next turn.
    std::vector<std::function<void()>> batch;
    batch.swap(posted_);
    for (auto& fn : batch) fn();
    return static_cast<int>(batch.size());
}

int EventLoop::runTimersDue(std::int64_t now) {
    int ran = 0;
    // Only timers already scheduled when this pass began: one scheduled with delay 0
    // from inside a callback runs on the next turn. Keys sort by (due, sequence), so the
    // first key that fails either test ends the pass.
    const std::uint64_t seqLimit = nextSeq_;
    while (!timers_.empty()) {
        const auto it = timers_.begin();
        if (it->first.due > now || it->first.seq >= seqLimit) break;
        auto fn = std::move(it->second.second);
        timerIndex_.erase(it->second.first);
        timers_.erase(it);
        fn();
        ++ran;
    }
    return ran;
}

int EventLoop::runDue() {
    const std::int64_t now = nowMs();
    int ran = runPosted();
    if (animator_) ran += animator_->update(now);
    ran += runTimersDue(now);
    if (!pollersBusy_) runPollers();
    return ran;
}

std::int64_t EventLoop::nextTimerMs() const {
    std::int64_t next = -1;
    if (!posted_.empty()) next = nowMs();
    if (!timers_.empty()) {
        const std::int64_t t = timers_.begin()->first.due;
        next = next < 0 ? t : std::min(next, t);
    }
    return next;
}

std::int64_t EventLoop::nextDueMs() const {
    std::int64_t next = nextTimerMs();
    if (animator_) {
        const std::int64_t a = animator_->nextEventMs(nowMs());
        if (a >= 0) next = next < 0 ? a : std::min(next, a);
    }
    return next;
}

bool EventLoop::hasPendingWork() const {
    return !posted_.empty() || !timers_.empty() || (animator_ && !animator_->empty());
}

int EventLoop::drainNow() {
    // Callbacks may post or schedule zero-delay work; keep turning at this moment until
    // nothing is left. The bound only stops a callback that re-posts itself forever.
    int total = 0;
    for (int turn = 0; turn < 100000; ++turn) {
        const int ran = runDue();
        if (ran == 0) break;
        total += ran;
    }
    return total;
}

void EventLoop::advance(VirtualClock& clock, std::int64_t ms) {
    const std::int64_t target = clock.nowMs() + std::max<std::int64_t>(0, ms);
    settleTransfers();
    for (;;) {
        const std::int64_t next = nextDueMs();
        if (next < 0 || next > target || next <= clock.nowMs()) break;
        clock.set(next);
        settleTransfers();
    }
    clock.set(target);
    settleTransfers();
}

void EventLoop::settleTransfers() {
    for (;;) {
        drainNow();
        // A completion that a poller delivered may have posted work of its own.
        const std::int64_t next = nextDueMs();
        if (!posted_.empty() || (next >= 0 && next <= nowMs())) continue;
        if (!waitForTransfers_ || !pollersPending_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace dv
