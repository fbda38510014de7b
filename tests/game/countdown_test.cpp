/*
 * Runs the countdown on the harness's simulated clock and checks its time, colours, sounds and
 * alerts. The fixture brings the game to the state after scene 1, with 30:00 on the clock. Ticks
 * lower the time and copy it into the flags, a composition saves it, and a relaunch resumes from
 * that save. Tests that relaunch must therefore compose first and skip the intro afterwards.
 */
#include <gtest/gtest.h>

#include "game/countdown.h"
#include "support/game_harness.h"

namespace dv {
namespace {

using test::GameHarness;

// Seconds are padded to two digits and minutes are not: 65 is 1 minute and 5 seconds, "1:05".
// Negative times are shown as zero.
TEST(CountdownFormat, MinutesColonTwoDigitSeconds) {
    EXPECT_EQ(Countdown::format(1800), "30:00");
    EXPECT_EQ(Countdown::format(65), "1:05");
    EXPECT_EQ(Countdown::format(0), "0:00");
    EXPECT_EQ(Countdown::format(-3), "0:00");
}

class CountdownRun : public ::testing::Test {
protected:
    void SetUp() override {
        h.launchIntoGame();
        // As at the end of scene 1.
        h.shell().countdown.startFrom(1800);
        h.shell().flags.gameTimer1State = 1;
        // The composition puts the clock on screen; the fields set above do not draw it.
        h.shell().displayImages();
    }
    // Returns the text between timer= and the next space, which is "-" when no clock is shown.
    std::string timer() const {
        const std::string p = h.print();
        const auto at = p.find("timer=");
        return p.substr(at + 6, p.find(' ', at) - at - 6);
    }
    Color digitColour() { return h.stage().get(h.shell().countdown.textObj)->color; }
    GameHarness h;
};

TEST_F(CountdownRun, TicksOncePerSecondAndCopiesTheTimeIntoTheFlags) {
    EXPECT_EQ(timer(), "30:00");
    EXPECT_TRUE(h.showsText("T319"));
    h.wait(999);
    EXPECT_EQ(timer(), "30:00");
    h.wait(1);
    EXPECT_EQ(timer(), "29:59");
    EXPECT_EQ(h.shell().flags.gameTimer1, 1799);
    // The fire has its own time, which keeps its starting value while the ordinary countdown runs.
    EXPECT_EQ(h.shell().flags.fireTimer, 1200);  // not during the fire
    // 65 more ticks take 1799 down to 1734 seconds, which is 28:54.
    h.wait(65 * 1000);
    EXPECT_EQ(timer(), "28:54");
}

TEST_F(CountdownRun, StandsStillWithTheInventoryOpenAndIsCoveredByIt) {
    h.tap(900, 600);
    EXPECT_EQ(timer(), "-");
    EXPECT_FALSE(h.showsPicture("core/clock_bg.png"));
    EXPECT_FALSE(h.shell().countdown.visible);
    // A whole minute passes with the grid open, and none of it is taken off the clock.
    h.wait(60 * 1000);
    h.tap(110, 550);
    EXPECT_EQ(timer(), "30:00");
    EXPECT_TRUE(h.shell().countdown.visible);
    EXPECT_TRUE(h.showsPicture("core/clock_bg.png"));
}

// Each case starts one second above the value under test, because colour and sound are set by the
// tick. From 302 the tick reaches 301, still white; 300 turns yellow, 180 orange with a heartbeat,
// and 60 red with the quick one.
TEST_F(CountdownRun, ColoursAndHeartbeatsAsTimeRunsShort) {
    Shell& s = h.shell();
    struct Case { int startAt; Color colour; const char* beat; };
    for (const Case c : {Case{302, {255, 255, 255}, nullptr}, Case{301, {255, 255, 0}, nullptr},
                         Case{181, {255, 128, 0}, "core/heartbeat.wav"},
                         Case{61, {255, 0, 0}, "core/heartbeatquick.wav"}}) {
        s.countdown.startFrom(c.startAt);
        h.clearSounds();
        h.wait(1000);
        EXPECT_EQ(digitColour(), c.colour) << c.startAt;
        const std::vector<std::string> expected =
            c.beat ? std::vector<std::string>{c.beat} : std::vector<std::string>{};
        EXPECT_EQ(h.sounds(), expected) << c.startAt;
    }
    // A heartbeat at every tick in range, silent when sound is off.
    h.clearSounds();
    // The last case left 60 seconds, so these three ticks stay in the range of the quick
    // heartbeat.
    h.wait(3000);
    EXPECT_EQ(h.sounds().size(), 3u);
    s.soundOn = false;
    h.clearSounds();
    h.wait(3000);
    EXPECT_TRUE(h.sounds().empty());
}

// Both buttons set the clock to 600 seconds and start it again. The second one also raises another
// alert, with an empty title, which has to be closed before the next round.
TEST_F(CountdownRun, ExpiryOffersTenMoreMinutesWithEitherButton) {
    for (int button : {1, 2}) {
        Shell& s = h.shell();
        s.countdown.startFrom(2);
        h.wait(2000);
        EXPECT_EQ(timer(), "0:00");
        EXPECT_FALSE(s.countdown.running);
        ASSERT_TRUE(h.alerts().isUp());
        EXPECT_EQ(h.alerts().top()->title, "Title");
        EXPECT_EQ(h.alerts().top()->message, "T340");
        EXPECT_EQ(h.alerts().top()->buttons, (std::vector<std::string>{"T313", "T314"}));
        h.pressAlert(button);
        EXPECT_EQ(timer(), "10:00");
        EXPECT_TRUE(s.countdown.running);
        if (button == 2) {
            ASSERT_TRUE(h.alerts().isUp());
            EXPECT_EQ(h.alerts().top()->title, "");
            EXPECT_EQ(h.alerts().top()->message, "T278");
            EXPECT_NE(h.print().find("alert=\"\""), std::string::npos);
            h.pressAlert(1);
        }
        EXPECT_FALSE(h.alerts().isUp());
        h.wait(1000);
        EXPECT_EQ(timer(), "9:59");
    }
}

TEST_F(CountdownRun, RelaunchResumesFromTheLastComposition) {
    // 1800 - 1046 leaves 754 seconds, which is 12:34.
    h.wait(1800 * 1000 - 754 * 1000);  // 12:34 left
    h.shell().displayImages();          // the last composition before closing
    // These 20 seconds are lost on purpose: the clock resumes at 754, not at 734.
    h.wait(20 * 1000);                  // no composition after it
    h.relaunch();
    h.skipIntro();
    EXPECT_EQ(timer(), "12:34");
    EXPECT_EQ(h.shell().countdown.startTime, 754);
    h.wait(1000);
    EXPECT_EQ(timer(), "12:33");
}

// The ordinary timer's state is still set from the fixture, so this also shows that the fire's
// time and label win. After 200 of 1200 seconds, 1000 remain: 16:40.
TEST_F(CountdownRun, RelaunchDuringTheFireShowsTheFireLabelShiftedRight) {
    Shell& s = h.shell();
    s.flags.fireTimerState = 1;
    s.countdown.useFireLabel();
    s.countdown.startFrom(1200);
    h.wait(200 * 1000);
    s.displayImages();
    h.relaunch();
    h.skipIntro();
    EXPECT_EQ(timer(), "16:40");
    const DisplayObject* label = h.stage().get(h.shell().countdown.descObj);
    EXPECT_EQ(label->text, "T320");
    EXPECT_EQ(label->x, h.shell().countdown.x + 50);
}

// A clock resumed at zero must still expire, and its time must stay at 0 instead of going
// negative.
TEST_F(CountdownRun, SavedTimeOfZeroEndsInTheExpiryAlert) {
    Shell& s = h.shell();
    s.flags.gameTimer1 = 0;
    s.displayImages();
    h.relaunch();
    h.skipIntro();
    h.wait(1000);
    EXPECT_TRUE(h.alerts().isUp());
    EXPECT_EQ(h.shell().countdown.curTime, 0);
}

// The fixture left the timer switched on, so the reset has to clear that state as well as stop the
// clock.
TEST_F(CountdownRun, FullResetStopsItUntilScene1HasBeenPlayed) {
    h.shell().processFullGameReset();
    h.skipIntro();
    h.wait(5000);
    EXPECT_EQ(timer(), "-");
    EXPECT_FALSE(h.shell().countdown.running);
}

TEST_F(CountdownRun, EndScreenDoesNotStartItAgain) {
    Shell& s = h.shell();
    s.countdown.halt();  // as at the end of scene 3
    s.view = 220;
    s.displayImages();
    EXPECT_FALSE(s.countdown.running);
    // Ten seconds without a change show that no tick is still scheduled.
    const int left = s.countdown.curTime;
    h.wait(10 * 1000);
    EXPECT_EQ(s.countdown.curTime, left);
}

// The size swings between 26 and 30, 3 seconds each way. The third check is the one that proves
// repetition, since a single swing would end at 26.
TEST_F(CountdownRun, PulseRepeatsWithoutEnd) {
    const ObjectId digits = h.shell().countdown.textObj;
    h.wait(3000);
    EXPECT_FLOAT_EQ(h.stage().get(digits)->fontSize, 30);
    h.wait(3000);
    EXPECT_FLOAT_EQ(h.stage().get(digits)->fontSize, 26);
    h.wait(3000);
    EXPECT_FLOAT_EQ(h.stage().get(digits)->fontSize, 30);
}

}  // namespace
}  // namespace dv
