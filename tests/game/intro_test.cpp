/*
 * Walks a launched game through its intro: splash, loader, title, five prologue pages, then the
 * saved view. The tests drive time with wait and input with tap, and look at the screen just
 * before a step is due and again when it is. Order matters, because splash and loader ignore taps
 * and leave by time alone, while the title and the prologue pages wait for a tap. The last test
 * covers which touch phases reach the log.
 */
#include <gtest/gtest.h>

#include "game/save_file.h"
#include "support/game_harness.h"

namespace dv {
namespace {

using test::GameHarness;

int fieldCount(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), ',')); }

TEST(Intro, FreshLaunchPlaysSplashLoaderTitleAndPrologueIntoView1) {
    GameHarness h;
    h.launch();
    EXPECT_EQ(h.backgroundFile(), "core/splash.jpg");
    EXPECT_TRUE(h.print().starts_with("view=1 hand=hand screen=intro:1 scene=0"));

    h.tap(512, 320);  // splash: nothing happens
    h.wait(4499);
    EXPECT_EQ(h.backgroundFile(), "core/splash.jpg");
    EXPECT_TRUE(h.sounds().empty());

    h.wait(1);  // the loader starts 4500 ms after the first composition
    EXPECT_EQ(h.backgroundFile(), "core/splash3.jpg");
    EXPECT_TRUE(h.showsPicture("core/loading.png"));
    EXPECT_TRUE(h.showsText("T1"));
    h.tap(512, 320);  // loader: nothing happens
    EXPECT_EQ(h.shell().introStep, 1);

    // The limit is drawn once per launch; the loader stops after it.
    const int limit = h.shell().loaderTickLimit;
    EXPECT_GE(limit, 51);
    EXPECT_LE(limit, 70);
    // The first tick falls in the instant the loader starts, so limit ticks need limit - 1 waits
    // of 35 ms: with a limit of 51 that is 1750 ms, and step 3 follows 35 ms later.
    h.wait(35 * (limit - 1));
    EXPECT_EQ(h.shell().loaderTicks, limit);
    EXPECT_EQ(h.shell().introStep, 1);
    h.wait(35);
    EXPECT_EQ(h.shell().introStep, 3);
    EXPECT_EQ(h.backgroundFile(), "core/splash2.jpg");
    EXPECT_TRUE(h.showsText("T241 - LITE"));
    EXPECT_TRUE(h.showsText("T248"));
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"core/www.wav"});

    // Text T257 goes with step 4 and T261 with step 8, hence id - 253; the tap after this loop is
    // the sixth and leaves the intro.
    for (int id = 257; id <= 261; ++id) {
        h.tap(100, 100);
        EXPECT_EQ(h.backgroundFile(), "core/prologueback.jpg");
        EXPECT_TRUE(h.showsText("T" + std::to_string(id))) << id;
        EXPECT_TRUE(h.print().find("screen=intro:" + std::to_string(id - 253)) != std::string::npos);
    }
    EXPECT_FALSE(h.readSaveFile());
    h.tap(100, 100);
    EXPECT_FALSE(h.shell().introRunning);
    EXPECT_TRUE(h.print().starts_with("view=1 hand=hand screen=view scene=0")) << h.print();
    // The composition that ended the intro began inside it: nothing saved yet.
    EXPECT_FALSE(h.readSaveFile());
    // Only a composition begun after the intro leads to a save, so one is asked for here and the
    // turn ended before the file is read.
    h.shell().displayImages();
    h.endTurn();
    const auto saved = h.readSaveFile();
    ASSERT_TRUE(saved);
    EXPECT_EQ(fieldCount(*saved), kSaveFieldCount);
    EXPECT_EQ(saved->front(), ',');
}

TEST(Intro, LoaderTurnsTheLoaderTenDegreesPerTick) {
    GameHarness h;
    h.launch();
    // Four intervals after the start give five ticks, since the first comes at 4500 ms itself; 5
    // times 10 degrees is 50.
    h.wait(4500 + 35 * 4);
    EXPECT_EQ(h.shell().loaderTicks, 5);
    EXPECT_FLOAT_EQ(h.stage().get(h.shell().objects.loaderImage)->rotation, 50);
}

TEST(Intro, SixthTapEntersTheSavedView) {
    SharedState saved;
    saved.view = 134;
    test::HarnessOptions options;
    options.saveFile = serializeState(saved, GameContext{});
    GameHarness h(options);
    h.launchIntoGame();
    EXPECT_EQ(h.shell().view, 134);
    EXPECT_TRUE(h.print().starts_with("view=134 hand=hand screen=view")) << h.print();
}

TEST(Intro, TouchLogAndIgnoredPhases) {
    GameHarness h;
    h.launchIntoGame();
    h.clearLog();
    h.stage().dispatchTouch(TouchEvent{TouchPhase::Moved, 10, 10});
    h.stage().dispatchTouch(TouchEvent{TouchPhase::Ended, 10, 10});
    EXPECT_TRUE(h.logLines().empty());
    h.tap(12.5f, 300);
    EXPECT_TRUE(h.logged("x=12.5,y=300"));
}

}  // namespace
}  // namespace dv
