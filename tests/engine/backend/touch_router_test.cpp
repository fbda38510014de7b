/*
 * Sends touches through a router that sits in front of a stage and an alert layer, and checks
 * which of the two receives them. A touch belongs to whichever layer it began on until its
 * release, even if the alert closes in between. The stage's listener covers the whole screen, so
 * an empty phases list means that nothing got through to the stage.
 */
#include <gtest/gtest.h>

#include "engine/backend/touch_router.h"
#include "engine/clock.h"
#include "engine/event_loop.h"

namespace dv {
namespace {

// A stage with one full-screen listener that records phases, and an alert layer.
class TouchRouting : public testing::Test {
protected:
    void SetUp() override {
        const ObjectId all = stage.newRect(512, 320, 1024, 640, Color{});
        stage.setListener(all, [this](const TouchEvent& e) {
            phases.push_back(e.phase);
            return true;
        });
    }
    void openAlert() {
        alerts.show(Alert{"T", "M", {"A", "B"}, [this](int n) { pressed = n; }});
    }
    VirtualClock clock;
    EventLoop loop{clock};
    Stage stage;
    Alerts alerts{loop};
    TouchRouter router{stage, alerts};
    std::vector<TouchPhase> phases;
    int pressed = 0;
};

TEST_F(TouchRouting, ATouchBegunOnTheAlertNeverReachesTheStage) {
    openAlert();
    // The alert has to be up at this moment, because the start of the touch decides where its
    // later phases go.
    router.touch({TouchPhase::Began, 10, 10});
    alerts.press(1);  // closed by something else before the release
    router.touch({TouchPhase::Moved, 12, 10});
    router.touch({TouchPhase::Ended, 12, 10});
    EXPECT_TRUE(phases.empty());
    // The next touch belongs to the stage again.
    router.tap(20, 20);
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
}

TEST_F(TouchRouting, AlertButtonsActOnReleaseOverTheButton) {
    openAlert();
    // The button's place comes from the same layout function as the alert, and the touch lands one
    // unit inside its corner.
    const Rect b = Alerts::layoutFor(*alerts.top()).buttons[1];
    router.touch({TouchPhase::Began, b.x1 + 1, b.y1 + 1});
    EXPECT_TRUE(alerts.isUp());
    router.touch({TouchPhase::Ended, b.x1 + 1, b.y1 + 1});
    EXPECT_FALSE(alerts.isUp());
    // The alert is already down after the release, but its handler is given a turn of the loop
    // before the result is read.
    loop.drainNow();
    // Button numbers start at 1, so index 1 reports 2 and the initial 0 means that none was
    // pressed.
    EXPECT_EQ(pressed, 2);
}

TEST_F(TouchRouting, MovesAndReleasesWithoutATouchDownAreDropped) {
    router.touch({TouchPhase::Moved, 5, 5});
    router.touch({TouchPhase::Ended, 5, 5});
    EXPECT_TRUE(phases.empty());
}

}  // namespace
}  // namespace dv
