/*
 * Checks how tweens change the properties of stage objects over time. A test gives the animator an
 * object, a tween and a start time, then calls update with times of its own choosing and reads the
 * object back. Times are absolute milliseconds and no clock is involved, so every value can be
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/animator.h"

namespace dv {
namespace {

struct AnimatorFixture : ::testing::Test {
    Stage stage;
    Animator animator{stage};
    ObjectId box = stage.newRect(0, 0, 100, 100, {});
    DisplayObject& obj() { return *stage.get(box); }
};

// The box moves from x 0 to 100 in 1000 ms. At 250 ms InQuad gives 100 * 0.25 * 0.25 = 6.25 and
// OutQuad gives 100 * (1 - 0.75 * 0.75) = 43.75; long after the end x stays at 100.
struct EasingCase {
    Easing easing;
    std::int64_t atMs;
    float expectedX;
};

// Readable test names.
void PrintTo(const EasingCase& c, std::ostream* os) { *os << static_cast<int>(c.easing) << "@" << c.atMs; }

class EasingValues : public AnimatorFixture, public ::testing::WithParamInterface<EasingCase> {};

TEST_P(EasingValues, XAtTime) {
    const EasingCase c = GetParam();
    Tween t;
    t.x = 100;
    t.durationMs = 1000;
    t.easing = c.easing;
    animator.to(box, t, 0);
    animator.update(c.atMs);
    EXPECT_NEAR(obj().x, c.expectedX, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    AllEasings, EasingValues,
    ::testing::Values(EasingCase{Easing::Linear, 0, 0}, EasingCase{Easing::Linear, 250, 25},
                      EasingCase{Easing::Linear, 1000, 100},
                      EasingCase{Easing::InQuad, 500, 25}, EasingCase{Easing::InQuad, 250, 6.25f},
                      EasingCase{Easing::OutQuad, 500, 75},
                      EasingCase{Easing::OutQuad, 250, 43.75f},
                      EasingCase{Easing::OutQuad, 5000, 100}));

TEST_F(AnimatorFixture, DelayTakesStartValuesWhenItElapses) {
    Tween t;
    t.alpha = 0;
    t.delayMs = 500;
    t.durationMs = 1000;
    animator.to(box, t, 0);
    obj().alpha = 0.5f;  // changed during the delay
    animator.update(400);
    EXPECT_FLOAT_EQ(obj().alpha, 0.5f);
    // The delay ends here and 0.5 is taken as the start value. At 1000 ms half of the duration has
    // passed, so alpha is halfway from 0.5 to 0, at 0.25.
    animator.update(500);
    animator.update(1000);
    EXPECT_NEAR(obj().alpha, 0.25f, 1e-4);
}

TEST_F(AnimatorFixture, OnlyNamedPropertiesChange) {
    Tween t;
    t.fontSize = 30;
    t.durationMs = 100;
    obj().fontSize = 26;
    animator.to(box, t, 0);
    animator.update(50);
    EXPECT_NEAR(obj().fontSize, 28, 1e-4);
    EXPECT_FLOAT_EQ(obj().x, 0);
    EXPECT_FLOAT_EQ(obj().width, 100);
}

TEST_F(AnimatorFixture, CancelAllDropsCompletionsAndFreezesValues) {
    bool completed = false;
    Tween t;
    t.x = 100;
    t.durationMs = 100;
    t.onComplete = [&] { completed = true; };
    animator.to(box, t, 0);
    animator.update(50);
    animator.cancelAll();
    animator.update(500);
    EXPECT_FALSE(completed);
    EXPECT_NEAR(obj().x, 50, 1e-3);
}

TEST_F(AnimatorFixture, CompletionCanChainTheNextAnimation) {
    // A pulse: 26 -> 30 -> 26 forever, each leg started by the previous completion.
    int legs = 0;
    std::function<void(float, std::int64_t)> leg = [&](float size, std::int64_t now) {
        Tween t;
        t.fontSize = size;
        t.durationMs = 3000;
        // size and now are copied because the call that owns them has returned by the time the
        // completion runs; leg itself lives until the test ends.
        t.onComplete = [&, size, now] {
            ++legs;
            leg(size == 30 ? 26 : 30, now + 3000);
        };
        animator.to(box, t, now);
    };
    leg(30, 0);
    // The legs end at 3000, 6000 and 9000 ms, which makes three completions, and the last one has
    // already started a fourth, the one still counted.
    for (std::int64_t ms = 0; ms <= 9000; ms += 3000) animator.update(ms);
    EXPECT_EQ(legs, 3);
    EXPECT_EQ(animator.count(), 1u);
}

TEST_F(AnimatorFixture, RemovedObjectEndsWithoutCompletion) {
    bool completed = false;
    Tween t;
    t.x = 10;
    t.onComplete = [&] { completed = true; };
    animator.to(box, t, 0);
    stage.remove(box);
    animator.update(10000);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(animator.empty());
}

}  // namespace
}  // namespace dv
