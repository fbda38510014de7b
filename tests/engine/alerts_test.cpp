/*
 * Exercises modal alerts on an event loop with a virtual clock. A button is chosen by its
 * one-based position or by a touch on its laid-out rectangle; the alert closes at once, but its
 * callback runs only when the loop next turns. The tests therefore press, turn the loop by hand
 * and then look at the number the callback left.
 */
#include <gtest/gtest.h>

#include "engine/alerts.h"
#include "engine/event_loop.h"

namespace dv {
namespace {

struct AlertsFixture : ::testing::Test {
    VirtualClock clock;
    EventLoop loop{clock};
    Alerts alerts{loop};
    // Positions start at 1, so 0 means that no callback has run yet.
    int pressed = 0;
    void open(std::vector<std::string> buttons) {
        alerts.show(Alert{"Title", "Text", std::move(buttons), [this](int n) { pressed = n; }});
    }
};

TEST_F(AlertsFixture, PressReportsOneBasedPositionOnALaterTurn) {
    open({"Replay", "Continue"});
    ASSERT_TRUE(alerts.press(2));
    EXPECT_FALSE(alerts.isUp());
    EXPECT_EQ(pressed, 0);
    loop.runDue();
    EXPECT_EQ(pressed, 2);
}

TEST_F(AlertsFixture, OutOfRangePressOrNoAlertFails) {
    EXPECT_FALSE(alerts.press(1));
    open({"OK"});
    EXPECT_FALSE(alerts.press(0));
    EXPECT_FALSE(alerts.press(2));
    EXPECT_TRUE(alerts.isUp());
}

TEST_F(AlertsFixture, TouchesAreModalAndHitTheLaidOutButtons) {
    open({"A", "B", "C"});
    const Alerts::Layout layout = Alerts::layoutFor(*alerts.top());
    ASSERT_EQ(layout.buttons.size(), 3u);
    EXPECT_TRUE(alerts.handleTouch(5, 5));  // outside the panel: swallowed
    EXPECT_TRUE(alerts.isUp());
    // The layout counts from 0 and the callback from 1, so touching the middle of buttons[2] must
    // report 3.
    const Rect b3 = layout.buttons[2];
    EXPECT_TRUE(alerts.handleTouch((b3.x1 + b3.x2) / 2, (b3.y1 + b3.y2) / 2));
    loop.runDue();
    EXPECT_EQ(pressed, 3);
    EXPECT_FALSE(alerts.handleTouch(5, 5));  // nothing up any more
}

TEST_F(AlertsFixture, CallbackOpeningAnotherAlertStacksIt) {
    alerts.show(Alert{"First", "", {"OK"}, [this](int) {
                          alerts.show(Alert{"Second", "", {"OK"}, nullptr});
                      }});
    alerts.press(1);
    loop.runDue();
    ASSERT_TRUE(alerts.isUp());
    EXPECT_EQ(alerts.top()->title, "Second");
}

TEST_F(AlertsFixture, TimersKeepRunningWhileAnAlertIsUp) {
    open({"OK"});
    bool fired = false;
    loop.after(1000, [&] { fired = true; });
    loop.advance(clock, 1000);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(alerts.isUp());
}

}  // namespace
}  // namespace dv
