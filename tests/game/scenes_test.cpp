/*
 * Plays the three cut-scenes through taps, waits and alert buttons in a simulated game and checks
 * what the player sees, which sounds play and what state is left behind. The fixture gives each
 * test a new harness, already inside the game, with its call-home and carousel services replaced
 * by recorders. Scenes are mostly started directly with startScene, and the waits then move the
 * clock to the last millisecond before a change and one step further. The order of steps matters,
 * since a tap made while canAdvanceScene is false does not move the dialogue.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "game/cutscenes.h"
#include "support/game_harness.h"

namespace dv {
namespace {

using test::GameHarness;

class Scenes : public ::testing::Test {
protected:
    // The recorders go in after the launch and the sounds are cleared last, so calls and
    // h.sounds() hold only what the test itself brings about.
    void SetUp() override {
        // Scene 2 waits for the shot to finish, so this length sets its timing: the alert comes
        // 1500 ms after the shot, and the test looks at 1499 and at 1500.
        h.audio().registerDuration("core/audioGunShot.wav", 1500);
        h.launchIntoGame();
        h.shell().context.services.callHome = [this](const std::string& p, const std::string& s) {
            calls.push_back(p + " " + s);
        };
        // The flags become words, so the expected "carousel end" says both that end was true and
        // that exitable was false; an exitable one would read "carousel end exit".
        h.shell().context.services.drawCarousel = [this](bool end, bool exitable) {
            calls.push_back(std::string("carousel ") + (end ? "end" : "-") + (exitable ? " exit" : ""));
            return true;
        };
        h.clearSounds();
    }
    // As the view handlers start a scene: start it and compose.
    void startScene(int n) {
        h.shell().scene(n).start();
        h.shell().displayImages();
    }
    std::string sceneText(int n) {
        return h.stage().get(h.shell().scene(n).textObj)->text;
    }
    // Only the last text counts, so the label must come after the dialogue line in h.texts(); an
    // empty list means not shown.
    bool labelShown() {
        const auto t = h.texts();
        return !t.empty() && t.back() == "T248";
    }
    GameHarness h;
    std::vector<std::string> calls;
};

// Right-aligned lines start at the box's right edge: it must keep the margin the
// left edge keeps.
TEST_F(Scenes, LinesKeepTheirMarginOnEverySide) {
    // The margin is compared exactly on four sides: with a padding of 20, a panel from 100 to 900
    // needs text from 120 to 880. The scenes are not started here, as the bounds are read straight
    // from their stage objects.
    for (int n = 1; n <= 3; ++n) {
        const Scene& scene = h.shell().scene(n);
        const Rect panel = h.stage().bounds(*h.stage().get(scene.dialogueBgObj));
        const Rect text = h.stage().bounds(*h.stage().get(scene.textObj));
        const float margin = float(scene.padding);
        EXPECT_EQ(text.x1 - panel.x1, margin) << "scene " << n;
        EXPECT_EQ(panel.x2 - text.x2, margin) << "scene " << n;
        EXPECT_EQ(text.y1 - panel.y1, margin) << "scene " << n;
        EXPECT_EQ(panel.y2 - text.y2, margin) << "scene " << n;
    }
}

// The gallery stages each scene over sceneStageView(): it must be the view that
// play shows behind the scene.
TEST_F(Scenes, EachPlaysOverTheViewItIsStagedOver) {
    struct Case {
        int scene;
        std::function<void(Shell&)> setUp;
        float tapX, tapY;  // where the player taps to start it; negative: entering starts it
    };
    // Scene 2 begins once view 196 is composed with the loaded revolver found. Scene 3 begins with
    // a tap in view 1 while the fire burns and the extinguisher is found, carried and in hand.
    const Case cases[] = {
        {1, [](Shell& s) { s.view = 99; }, 760, 575},  // back from the poster, before the sheriff came
        {2, [](Shell& s) { s.items["revolverloaded"].found = true; s.view = 196; }, -1, -1},
        {3, [](Shell& s) {
             s.flags.fireTimerState = 1;
             s.items["fireextinguisher"].found = s.items["fireextinguisher"].presentInInventory = true;
             s.handHolding = "fireextinguisher";
             s.view = 1;
         }, 200, 300},
    };
    for (const Case& c : cases) {
        // A new game for each row keeps the items, flags and view of one scene out of the next;
        // the fixture's own h is not used here.
        GameHarness game;
        game.launchIntoGame();
        c.setUp(game.shell());
        game.shell().displayImages();
        if (c.tapX >= 0) game.tap(c.tapX, c.tapY);
        ASSERT_TRUE(game.shell().flags.sceneInProgress) << "scene " << c.scene;
        EXPECT_TRUE(game.shell().scene(c.scene).visible) << "scene " << c.scene;
        EXPECT_EQ(game.shell().view, sceneStageView(c.scene)) << "scene " << c.scene;
    }
}

TEST_F(Scenes, Scene1RefusesTapsUntilTheThirdShakeThenStartsTheCountdown) {
    Shell& s = h.shell();
    startScene(1);
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"core/audioGunShot.wav"});
    EXPECT_EQ(s.lastScene, 1);
    EXPECT_NE(h.print().find("scene=1"), std::string::npos);
    EXPECT_EQ(h.backgroundFile(), "98.jpg");
    EXPECT_EQ(sceneText(1), "T298: T300");
    EXPECT_FALSE(labelShown());
    h.wait(1050);  // the first shake is under way
    // The shake moves the background sideways, so an x other than 512 shows that it is running.
    EXPECT_NE(h.stage().get(s.scene1.bg)->x, 512);
    h.tap(500, 300);
    // 1050 + 2049 = 3099 ms, one short of the end of the shakes, so the tap that follows must be
    // refused like the first.
    h.wait(2049);
    h.tap(500, 300);
    EXPECT_EQ(s.scene1.dialoguePos, 1);
    EXPECT_FALSE(labelShown());
    h.wait(1);  // 3100 ms
    EXPECT_TRUE(labelShown());
    EXPECT_TRUE(s.flags.canAdvanceScene);

    for (int line = 2; line <= 7; ++line) {
        h.tap(500, 300);
        EXPECT_EQ(s.scene1.dialoguePos, line);
    }
    EXPECT_EQ(sceneText(1), "T298: T306");
    h.tap(500, 300);
    ASSERT_TRUE(h.alerts().isUp());
    EXPECT_EQ(h.alerts().top()->title, "T311");
    h.pressAlert(2);  // continue
    EXPECT_FALSE(s.scene1.visible);
    EXPECT_FALSE(s.flags.sceneInProgress);
    // Continuing starts the game countdown at a full 30:00, and the printed state goes back to
    // scene=0.
    EXPECT_EQ(s.flags.gameTimer1State, 1);
    EXPECT_NE(h.print().find("scene=0"), std::string::npos);
    EXPECT_NE(h.print().find("timer=30:00"), std::string::npos) << h.print();
}

TEST_F(Scenes, Scene1ReplayPlaysTheShotAndTheShakesAgain) {
    Shell& s = h.shell();
    startScene(1);
    h.wait(3100);
    for (int i = 0; i < 7; ++i) h.tap(500, 300);
    h.clearSounds();
    h.pressAlert(1);
    EXPECT_EQ(s.scene1.dialoguePos, 1);
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"core/audioGunShot.wav"});
    // The replay locks the dialogue again, so the next tap changes nothing until another 3100 ms
    // have passed.
    EXPECT_FALSE(s.flags.canAdvanceScene);
    h.tap(500, 300);
    EXPECT_EQ(s.scene1.dialoguePos, 1);
    h.wait(3100);
    EXPECT_TRUE(s.flags.canAdvanceScene);
}

TEST_F(Scenes, Scene2BothAlertButtonsLeadToLine3AfterTheSecondShot) {
    for (int button : {1, 2}) {
        Shell& s = h.shell();
        s.soundOn = false;  // the shots drive the scene, so they play anyway
        s.scene2.dialoguePos = 1;
        startScene(2);
        EXPECT_TRUE(h.logged("SETTING LAST KNOWN SCENE TO 2"));
        EXPECT_TRUE(labelShown());
        h.tap(500, 300);
        EXPECT_EQ(s.scene2.dialoguePos, 2);
        h.clearSounds();
        h.tap(500, 300);  // line 2: the shot
        EXPECT_FALSE(s.flags.canAdvanceScene);
        EXPECT_EQ(h.sounds(), std::vector<std::string>{"core/audioGunShot.wav"});
        h.wait(1499);
        EXPECT_FALSE(h.alerts().isUp());
        h.wait(1);
        ASSERT_TRUE(h.alerts().isUp());
        EXPECT_EQ(h.alerts().top()->title, "T315");
        EXPECT_EQ(h.alerts().top()->message, "T316");
        h.pressAlert(button);
        EXPECT_EQ(sceneText(2), button == 2 ? "T317" : "T299: T308");
        h.tap(500, 300);  // still refused
        h.wait(1499);
        EXPECT_EQ(s.scene2.dialoguePos, 2);
        h.wait(1);
        EXPECT_EQ(s.scene2.dialoguePos, 3);
        EXPECT_EQ(sceneText(2), "T298: T309");
        EXPECT_TRUE(s.flags.canAdvanceScene);
        h.wait(3000);  // the shakes are over
        h.tap(500, 300);
        h.tap(500, 300);
        ASSERT_TRUE(h.alerts().isUp());
        h.pressAlert(2);
        // Closing the scene leaves the player in view 1 with the fire burning: 20:00 on the clock,
        // the fire's own label beside it and smoke in the picture.
        EXPECT_EQ(s.view, 1);
        EXPECT_EQ(s.flags.fireTimerState, 1);
        EXPECT_NE(h.print().find("timer=20:00"), std::string::npos) << h.print();
        EXPECT_EQ(h.stage().get(s.countdown.descObj)->text, "T320");
        EXPECT_TRUE(h.showsPicture("core/smoke1.png"));
    }
}

TEST_F(Scenes, Scene3PutsTheFireOutAndEndsTheGameOnce) {
    Shell& s = h.shell();
    // The fire burns and the countdown runs from 500 beforehand, so the test can tell that the
    // first tap puts the fire out and the last one stops the clock.
    s.flags.fireTimerState = 1;
    s.flags.gameTimer1State = 1;
    s.countdown.useFireLabel();
    s.countdown.startFrom(500);
    startScene(3);
    EXPECT_EQ(h.backgroundFile(), "core/scene3bg.jpg");
    EXPECT_EQ(sceneText(3), "T299: T329");
    h.tap(500, 300);
    EXPECT_EQ(s.flags.fireTimerState, 0);
    EXPECT_EQ(h.sounds().back(), "core/fireext.wav");
    h.wait(2000);  // the fog has come in; the hall shows behind it
    EXPECT_EQ(h.stage().get(s.scene3.bg)->file, "1.jpg");
    h.tap(500, 300);
    h.wait(5999);
    EXPECT_FALSE(s.flags.canAdvanceScene);
    EXPECT_EQ(s.scene3.dialoguePos, 1);
    h.wait(1);
    EXPECT_TRUE(s.flags.canAdvanceScene);
    EXPECT_EQ(s.scene3.dialoguePos, 2);
    EXPECT_EQ(sceneText(3), "T299: T330");

    // Each of the next three taps changes the background along with the line; the fourth ends the
    // scene.
    const char* backgrounds[] = {"96.jpg", "overview_83.jpg", "core/playv2.jpg"};
    for (int i = 0; i < 3; ++i) {
        h.tap(500, 300);
        EXPECT_EQ(h.backgroundFile(), backgrounds[i]);
        EXPECT_TRUE(labelShown());
    }
    EXPECT_EQ(sceneText(3), "T478: T479");
    h.clearSounds();
    h.tap(500, 300);
    EXPECT_FALSE(h.alerts().isUp());  // no end-of-dialogue alert for this scene
    EXPECT_EQ(s.view, 220);
    EXPECT_FALSE(s.countdown.running);
    EXPECT_FALSE(s.flags.sceneInProgress);
    EXPECT_EQ(h.sounds().front(), "core/wwwlong.wav");
    // Comparing the whole list fixes the order too: the carousel is drawn before the milestone is
    // reported, and each happens once.
    EXPECT_EQ(calls, (std::vector<std::string>{"carousel end", "milestone 100"}));
    EXPECT_NE(h.print().find("scene=0"), std::string::npos);
    EXPECT_FALSE(h.showsText("T248"));
}

TEST_F(Scenes, WithSoundOffScene1AndScene3AreSilent) {
    Shell& s = h.shell();
    s.soundOn = false;
    startScene(1);
    // Scene 1 is put aside by hand instead of being played to its alert. Scene 2 is left out
    // because its shots play even with the sound off.
    s.scene1.visible = false;
    s.flags.sceneInProgress = false;
    startScene(3);
    // With the sound on, this tap would play core/fireext.wav.
    h.tap(500, 300);
    EXPECT_TRUE(h.sounds().empty());
}

TEST_F(Scenes, FullResetSetsTheFireAndSmokeDriftingAgainAfterEveryAnimationWasCancelled) {
    Shell& shell = h.shell();
    const ScreenObjects& o = shell.objects;
    const auto drifting = [&] {
        // A multiset keeps duplicates, so an object moved by two animations at once counts 2,
        // which a plain set would hide.
        std::multiset<ObjectId> ids;
        for (const auto& m : shell.platform.animator().moving(shell.platform.loop.nowMs()))
            ids.insert(m.target);
        return std::vector<std::size_t>{ids.count(o.fire1), ids.count(o.fire2),
                                        ids.count(o.smoke1), ids.count(o.smoke2)};
    };
    const std::vector<std::size_t> once{1, 1, 1, 1};
    ASSERT_EQ(drifting(), once);
    // With everything cancelled the four counts drop to 0, so getting back to 1 each proves that
    // the reset started them again.
    shell.platform.animator().cancelAll();  // as the carousel does before its restart
    shell.processFullGameReset();
    EXPECT_EQ(drifting(), once);
    shell.processFullGameReset();  // a reset while they drift does not double them
    EXPECT_EQ(drifting(), once);
}

}  // namespace
}  // namespace dv
