#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "stage.h"

namespace dv {

enum class Easing { Linear, InQuad, OutQuad };

// Target values of a transition; unset fields are left alone.
struct Tween {
    std::optional<float> x, y, width, height, alpha, fontSize;
    std::int64_t durationMs = 500;
    std::int64_t delayMs = 0;
    Easing easing = Easing::Linear;
    std::function<void()> onComplete;
};

using AnimId = std::uint64_t;

// Eased interpolation of display-object properties over loop time. Start values are
// taken when the delay has elapsed. Values are a pure function of time, so a virtual
// clock can jump and still land exactly on the end state.
class Animator {
public:
    explicit Animator(Stage& stage) : stage_(stage) {}

    AnimId to(ObjectId target, Tween tween, std::int64_t nowMs);
    void cancel(AnimId id);
    void cancelAll();  // completions of cancelled animations never run
    void cancelFor(ObjectId target);

    // Applies values for nowMs; finished animations are removed and their
    // completions run, in order of their end time. Returns the completions run.
    // An animation whose object was removed ends silently, without its completion.
    int update(std::int64_t nowMs);
    // Earliest moment after nowMs at which an animation starts or ends, or -1.
    std::int64_t nextEventMs(std::int64_t nowMs) const;
    // The same among the animations `counts(target, fades)` accepts (fades: the
    // animation changes the alpha).
    std::int64_t nextEventMs(std::int64_t nowMs,
                             const std::function<bool(ObjectId, bool)>& counts) const;
    bool empty() const { return running_.empty(); }
    // The animations that have begun by nowMs (past their delay): their objects,
    // whether they change the alpha (a fade-in starts from an invisible object) and,
    // for one that changes the font size alone, the first moment after nowMs at which
    // the whole point size changes (texts are set at whole sizes), or its end when the
    // size stays whole-equal until then.
    struct Moving {
        ObjectId target;
        bool fades;
        std::optional<std::int64_t> sizeStepMs;
    };
    std::vector<Moving> moving(std::int64_t nowMs) const;
    std::size_t count() const { return running_.size(); }

    static float ease(Easing e, float t);  // t in 0..1

private:
    struct Running {
        AnimId id;
        ObjectId target;
        Tween tween;
        std::int64_t startMs;  // after delay
        bool started = false;
        float from[6] = {};
    };
    void apply(Running& r, std::int64_t nowMs);
    // Property i of a started animation at nowMs.
    static float valueAt(const Running& r, int i, std::int64_t nowMs);
    static std::optional<std::int64_t> sizeStepMs(const Running& r, std::int64_t nowMs);

    Stage& stage_;
    std::vector<Running> running_;
    AnimId nextId_ = 1;
};

}  // namespace dv
