/*
 * Moves numeric properties of stage objects towards target values as loop time passes. Starting a
 * tween only queues it; update() then writes the values, and the first update at or past the start
 * time records where the object stood. Values depend on the time passed in rather than on the
 * number of updates, so skipped frames do no harm. The query methods change nothing and tell a
 * caller when the next update matters.
 */
#include "engine/animator.h"

#include <algorithm>
#include <cmath>

namespace dv {
namespace {

// The six animatable properties, indexed in a fixed order.
constexpr int kProps = 6;

// The index order must match fieldOf(), and index 5, the font size, falls to the default.
const std::optional<float>& targetOf(const Tween& t, int i) {
    switch (i) {
        case 0: return t.x;
        case 1: return t.y;
        case 2: return t.width;
        case 3: return t.height;
        case 4: return t.alpha;
        default: return t.fontSize;
    }
}

float& fieldOf(DisplayObject& o, int i) {
    switch (i) {
        case 0: return o.x;
        case 1: return o.y;
        case 2: return o.width;
        case 3: return o.height;
        case 4: return o.alpha;
        default: return o.fontSize;
    }
}

}  // namespace

float Animator::ease(Easing e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
        case Easing::InQuad: return t * t;
        case Easing::OutQuad: return t * (2.0f - t);
        case Easing::Linear: break;
    }
    return t;
}

AnimId Animator::to(ObjectId target, Tween tween, std::int64_t nowMs) {
    Running r;
    r.id = nextId_++;
    r.target = target;
    // A negative delay counts as none, so a start never lies before the call.
    r.startMs = nowMs + std::max<std::int64_t>(0, tween.delayMs);
    tween.durationMs = std::max<std::int64_t>(0, tween.durationMs);
    r.tween = std::move(tween);
    running_.push_back(std::move(r));
    return running_.back().id;
}

void Animator::cancel(AnimId id) {
    std::erase_if(running_, [id](const Running& r) { return r.id == id; });
}

void Animator::cancelAll() { running_.clear(); }

void Animator::cancelFor(ObjectId target) {
    std::erase_if(running_, [target](const Running& r) { return r.target == target; });
}

void Animator::apply(Running& r, std::int64_t nowMs) {
    DisplayObject* o = stage_.get(r.target);
    if (!o) return;
    if (!r.started) {
        // Two tweens on one object run in list order, so a later one starting in the same update
        // records values the earlier has already written.
        for (int i = 0; i < kProps; ++i) r.from[i] = fieldOf(*o, i);
        r.started = true;
    }
    for (int i = 0; i < kProps; ++i) {
        if (targetOf(r.tween, i)) fieldOf(*o, i) = valueAt(r, i, nowMs);
    }
}

float Animator::valueAt(const Running& r, int i, std::int64_t nowMs) {
    const float to = *targetOf(r.tween, i);
    // A zero duration would divide by zero, so it counts as finished. From 10 to 20 with InQuad,
    // halfway gives t = 0.5, eased 0.25, value 12.5.
    const float t = r.tween.durationMs == 0
                        ? 1.0f
                        : static_cast<float>(nowMs - r.startMs) /
                              static_cast<float>(r.tween.durationMs);
    return t >= 1.0f ? to : r.from[i] + (to - r.from[i]) * ease(r.tween.easing, t);
}

std::optional<std::int64_t> Animator::sizeStepMs(const Running& r, std::int64_t nowMs) {
    constexpr int kFontSize = kProps - 1;
    for (int i = 0; i < kFontSize; ++i) {
        if (targetOf(r.tween, i)) return std::nullopt;
    }
    if (!r.tween.fontSize || !r.started) return std::nullopt;
    const std::int64_t end = r.startMs + r.tween.durationMs;
    const long now = std::lround(valueAt(r, kFontSize, nowMs));
    // Every easing runs one way, so the first moment of another whole size is found
    // by halving the rest of the animation.
    std::int64_t same = nowMs, other = end;
    if (other <= same || std::lround(valueAt(r, kFontSize, other)) == now) return end;
    while (other - same > 1) {
        const std::int64_t mid = same + (other - same) / 2;
        (std::lround(valueAt(r, kFontSize, mid)) == now ? same : other) = mid;
    }
    return other;
}

int Animator::update(std::int64_t nowMs) {
    std::erase_if(running_, [this](const Running& r) { return !stage_.exists(r.target); });
    for (Running& r : running_) {
        if (r.startMs <= nowMs) apply(r, nowMs);
    }
    // Finish one at a time: a completion may start or cancel other animations.
    int completed = 0;
    for (;;) {
        auto done = running_.end();
        for (auto it = running_.begin(); it != running_.end(); ++it) {
            const std::int64_t end = it->startMs + it->tween.durationMs;
            // An animation queued by a completion has not started, so even with zero duration it
            // waits for the next update; a completion that requeues itself cannot loop here
            // forever.
            if (end > nowMs || !it->started) continue;
            // The strict comparison lets the earlier-queued animation go first when ends are
            // equal.
            if (done == running_.end() || end < done->startMs + done->tween.durationMs) done = it;
        }
        if (done == running_.end()) break;
        // The callback is moved out before its entry is erased, and the search restarts afterwards
        // because the callback may change the list.
        auto onComplete = std::move(done->tween.onComplete);
        running_.erase(done);
        ++completed;
        if (onComplete) onComplete();
    }
    return completed;
}

std::int64_t Animator::nextEventMs(std::int64_t nowMs) const {
    return nextEventMs(nowMs, [](ObjectId, bool) { return true; });
}

std::int64_t Animator::nextEventMs(std::int64_t nowMs,
                                   const std::function<bool(ObjectId, bool)>& counts) const {
    std::int64_t next = -1;
    const auto consider = [&](std::int64_t t) {
        if (t > nowMs && (next < 0 || t < next)) next = t;
    };
    for (const Running& r : running_) {
        if (!counts(r.target, r.tween.alpha.has_value())) continue;
        // An animation already due but not yet applied asks for an update one millisecond ahead,
        // since its start time is no longer in the future.
        if (!r.started) consider(r.startMs <= nowMs ? nowMs + 1 : r.startMs);
        consider(r.startMs + r.tween.durationMs);
    }
    return next;
}

std::vector<Animator::Moving> Animator::moving(std::int64_t nowMs) const {
    std::vector<Moving> found;
    for (const Running& r : running_) {
        if (r.startMs <= nowMs) {
            // One that is due but not yet applied is listed too, without a size step because its
            // starting size is unknown.
            found.push_back({r.target, r.tween.alpha.has_value(), sizeStepMs(r, nowMs)});
        }
    }
    return found;
}

}  // namespace dv
