// The carousel on the whole game, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/keyboard_focus.h"
#include "game/service_modules.h"
#include "services/carousel/carousel.h"
#include "support/game_harness.h"
#include "support/picture_fixtures.h"

namespace dv::test {
namespace {

// Points of the screen's controls.
constexpr float kCentreX = 512, kIconY = 305;
constexpr float kBottomLeftX = 352, kBottomRightX = 672, kBottomY = 592;
constexpr float kEndButtonY = 462;
constexpr float kShowcaseButtonX = 787, kShowcaseButton1Y = 420, kShowcaseButton2Y = 500;
constexpr float kPreviousX = 150, kNextX = 520, kStripY = 492;

struct GameEntry {
    std::string code;
    std::string business = "trial";  // "" for no business element
    std::string iosId = "123456789";
};

std::string entryXml(const GameEntry& g) {
    std::string xml = "<game><title lang=\"en\">Game " + g.code + "</title>"
                      "<description lang=\"en\">About " + g.code + "</description>"
                      "<img>" + g.code + ".png</img><shortcode>" + g.code + "</shortcode>";
    if (!g.business.empty()) xml += "<business type=\"" + g.business + "\"/>";
    xml += "<link type=\"full\"><androidAppPackageName>com.q." + g.code +
           "</androidAppPackageName>";
    if (!g.iosId.empty()) xml += "<iOSAppId>" + g.iosId + "</iOSAppId>";
    xml += "<windowsAppId>9WZ" + g.code + "</windowsAppId></link>";
    xml += "<link type=\"lite\"><androidAppPackageName>com.q." + g.code +
           ".lite</androidAppPackageName></link></game>";
    return xml;
}

std::vector<GameEntry> gamesNamed(std::initializer_list<const char*> codes) {
    std::vector<GameEntry> games;
    for (const char* code : codes) games.push_back({code});
    return games;
}

class CarouselTest : public ::testing::Test {
protected:
    explicit CarouselTest(std::string market = "google", std::string language = "en")
        : h(options(std::move(market), std::move(language))) {}

    HarnessOptions options(std::string market, std::string language) {
        HarnessOptions o;
        o.market = std::move(market);
        o.language = std::move(language);
        o.wiring = [this](Shell& s) {
            s.context.services.callHome = [this](const std::string& p, const std::string& v) {
                calls.push_back(p + " " + v);
            };
            s.context.services.rateApp = [this] { calls.push_back("rate"); };
            s.context.services.shareOnFacebook = [this] { calls.push_back("share"); };
        };
        return o;
    }

    // Five games and the game's own entry, unless told otherwise.
    void start(std::vector<GameEntry> games = gamesNamed({"g1", "g2", "qx.dv1", "g3", "g4", "g5"})) {
        std::filesystem::create_directories(h.resourceDir() / "carousel");
        std::string xml = "<games>";
        for (const GameEntry& g : games) xml += entryXml(g);
        std::ofstream(h.resourceDir() / "carousel/games.xml") << xml << "</games>";
        h.settings().set("publisher.facebook_url", "https://facebook.example/q");
        h.settings().set("publisher.twitter_url", "https://twitter.example/q");
        h.launchIntoGame();
        h.clearSounds();
        h.clearLog();
    }
    bool draw(bool endOfGame, bool exitable) {
        const bool up = h.shell().context.services.drawCarousel(endOfGame, exitable);
        h.loop().runDue();
        drawnAt = h.loop().nowMs();
        return up;
    }
    // Moves the clock to `ms` after the draw.
    void at(std::int64_t ms) { h.wait(drawnAt + ms - h.loop().nowMs()); }

    carousel::Carousel& module() { return *h.shell().context.modules->carousel; }
    const DisplayObject& icon(int slot) { return *h.stage().get(module().iconOf(slot)); }
    // The slot whose icon rests in the middle at full size, or 0.
    int centredSlot() {
        for (int s = 1; s <= module().slotCount(); ++s) {
            const DisplayObject& o = icon(s);
            if (o.visible && o.x == kCentreX && o.width == 500) return s;
        }
        return 0;
    }
    // The first object drawing `file` or showing `text`.
    const DisplayObject* find(const std::string& file, const std::string& text = "") {
        for (const ObjectId id : h.stage().order()) {
            const DisplayObject* o = h.stage().get(id);
            if (o && (file.empty() || o->file == file) && (text.empty() || o->text == text)) return o;
        }
        return nullptr;
    }
    int countSounds(const std::string& file) {
        const auto played = h.sounds();
        return static_cast<int>(std::count(played.begin(), played.end(), file));
    }
    bool called(const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    GameHarness h;
    std::vector<std::string> calls;
    std::int64_t drawnAt = 0;
};

// ---------------------------------------------------------------- the cycle

TEST_F(CarouselTest, IconsArriveEvery2100MsAndDriftBackBeforeTheirNextTurn) {
    start();
    ASSERT_TRUE(draw(false, true));
    ASSERT_EQ(module().slotCount(), 5);
    EXPECT_NE(h.print().find("screen=carousel"), std::string::npos);

    // Arrival k rests in the middle 720 ms after it set off, one slot after another.
    for (int k = 0; k < 6; ++k) {
        at(k * 2100 + 719);
        EXPECT_EQ(centredSlot(), 0) << "arrival " << k;
        at(k * 2100 + 720);
        EXPECT_EQ(centredSlot(), k % 5 + 1) << "arrival " << k;
    }
}

// Slot 1 leaves after its 900 ms rest, is off the right edge at 3000 ms and drifts
// back linearly, in place before it sets off again at 10500 ms.
TEST_F(CarouselTest, AnIconDriftsBackOver6498MsWithFiveGames) {
    start();
    ASSERT_TRUE(draw(false, true));
    at(3000);
    EXPECT_EQ(icon(1).x, 1524);
    EXPECT_EQ(icon(1).width, 100);
    at(3000 + 6498 / 2);
    EXPECT_NEAR(icon(1).x, 512, 1);
    at(3000 + 6497);
    EXPECT_GT(icon(1).x, -500);
    at(3000 + 6498);
    EXPECT_EQ(icon(1).x, -500);
    EXPECT_FLOAT_EQ(icon(1).alpha, 0.2f);
    at(10500 + 720);
    EXPECT_EQ(centredSlot(), 1);
}

TEST_F(CarouselTest, TheHandPointsAtTheFirstArrivalAndFadesAway) {
    start();
    ASSERT_TRUE(draw(false, true));
    const ObjectId handId = [&] {
        for (const ObjectId id : h.stage().order())
            if (h.stage().get(id)->file == "carousel/hand.png") return id;
        return ObjectId{0};
    }();
    ASSERT_NE(handId, 0u);
    at(720);
    const DisplayObject& hand = *h.stage().get(handId);
    EXPECT_EQ(hand.x, 712);
    EXPECT_EQ(hand.y, 370);
    EXPECT_EQ(hand.alpha, 1);
    at(720 + 480 + 240);
    EXPECT_EQ(hand.alpha, 0);
    EXPECT_GT(hand.x, 1024);  // parked off screen
}

TEST_F(CarouselTest, TheGamesOwnEntryNeverShows) {
    start();
    ASSERT_TRUE(draw(false, true));
    for (int t = 0; t < 5 * 2100; t += 100) {
        at(t);
        EXPECT_FALSE(h.showsPicture("carousel/qx.dv1.png")) << "at " << t;
    }
    for (int s = 1; s <= module().slotCount(); ++s) EXPECT_NE(icon(s).file, "carousel/qx.dv1.png");
}

TEST_F(CarouselTest, ThreeGamesIncludingTheGameItselfGiveNoCarousel) {
    start(gamesNamed({"g1", "qx.dv1", "g2"}));
    const std::size_t before = h.stage().size();
    EXPECT_FALSE(draw(true, false));
    EXPECT_TRUE(h.logged("CAROUSEL: Needs at least 3 icons to work. Can't do it, bailing out!"));
    EXPECT_FALSE(module().isCarouselDisplayedOnScreen());
    EXPECT_EQ(h.stage().size(), before);
    EXPECT_EQ(h.print().find("screen=carousel"), std::string::npos);
    EXPECT_EQ(countSounds("carousel/fx_end.mp3"), 0);
}

TEST_F(CarouselTest, AnUnreadableListGivesNoCarousel) {
    start();
    std::filesystem::remove(h.resourceDir() / "carousel/games.xml");
    const std::size_t before = h.stage().size();
    EXPECT_FALSE(draw(false, true));
    EXPECT_EQ(h.stage().size(), before);
}

// Package "pk7" in the documents folder, each game's icon the given picture file.
std::filesystem::path writePackage(GameHarness& h, const std::vector<GameEntry>& games,
                                   const std::function<std::string(const GameEntry&)>& icon) {
    const auto folder = h.shell().platform.files.documentsDir() / "pk7";
    std::filesystem::create_directories(folder);
    std::string xml = "<games>";
    for (const GameEntry& g : games) {
        xml += entryXml(g);
        writeBytes(folder / (g.code + ".png"), icon(g));
    }
    std::ofstream(folder / "index.xml") << xml << "</games>";
    h.shell().context.modules->carouselSettings.CAROUSEL_ID = "pk7";
    return folder;
}

TEST_F(CarouselTest, ANamedPackageReplacesTheBuiltInList) {
    start();
    const auto folder = writePackage(h, gamesNamed({"p1", "p2", "p3", "qx.dv1"}),
                                     [](const GameEntry&) { return pngDeclaring(500, 300); });
    ASSERT_TRUE(draw(false, true));
    EXPECT_TRUE(h.logged("CAROUSEL: loading carousel from pk7"));
    ASSERT_EQ(module().slotCount(), 3);
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ(std::filesystem::path(icon(s).file).parent_path(), folder) << icon(s).file;
}

TEST_F(CarouselTest, GamesWhoseIconsDeclareHugeOrNoSizesAreLeftOut) {
    start();
    writePackage(h, gamesNamed({"p1", "bomb", "p2", "flat", "p3", "jpegbomb"}),
                 [](const GameEntry& g) {
                     return g.code == "bomb"       ? pngDeclaring(60000, 60000)
                            : g.code == "flat"     ? pngDeclaring(0, 300)
                            : g.code == "jpegbomb" ? jpegDeclaring(30000, 30000)
                                                   : pngDeclaring(500, 300);
                 });
    ASSERT_TRUE(draw(false, true));
    ASSERT_EQ(module().slotCount(), 3);
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ(std::filesystem::path(icon(s).file).stem().string().substr(0, 1), "p");
    EXPECT_TRUE(h.logged("CAROUSEL: skipping game 'bomb': icon 'bomb.png' refused, it declares "
                         "60000 x 60000 pixels, more than 4096 x 4096"));
    EXPECT_TRUE(h.logged("CAROUSEL: skipping game 'flat': icon 'flat.png' refused, its size "
                         "cannot be read"));
    EXPECT_TRUE(h.logged("CAROUSEL: skipping game 'jpegbomb': icon 'jpegbomb.png' refused, it "
                         "declares 30000 x 30000 pixels, more than 4096 x 4096"));
}

TEST_F(CarouselTest, ThreeGamesOfWhichOneIconIsRefusedGiveNoCarousel) {
    start();
    writePackage(h, gamesNamed({"p1", "p2", "bomb"}), [](const GameEntry& g) {
        return g.code == "bomb" ? pngDeclaring(60000, 60000) : pngDeclaring(500, 300);
    });
    EXPECT_FALSE(draw(false, true));
    EXPECT_TRUE(h.logged("CAROUSEL: Needs at least 3 icons to work. Can't do it, bailing out!"));
}

// ---------------------------------------------------------------- end of game

class CarouselEndOfGame : public CarouselTest {
protected:
    void SetUp() override {
        start();
        ASSERT_TRUE(draw(true, false));
        at(720);
    }
};

TEST_F(CarouselEndOfGame, OpensWithThePanelOnTopAndTheEndSoundOnce) {
    EXPECT_EQ(countSounds("carousel/fx_end.mp3"), 1);
    EXPECT_TRUE(module().gameOverShowing());
    // The panel's picture lies above the gliding icons.
    const auto pictures = h.pictures();
    EXPECT_EQ(pictures.back(), "core/screencapture.jpg");
    EXPECT_TRUE(h.showsText("T1107"));
    EXPECT_TRUE(h.showsText("T345"));
    EXPECT_TRUE(h.showsText("T1038"));  // not exitable: restart
    at(4 * 2100 + 720);
    EXPECT_EQ(countSounds("carousel/fx_end.mp3"), 1);
    EXPECT_EQ(h.pictures().back(), "core/screencapture.jpg");
}

TEST_F(CarouselEndOfGame, ButtonsRateAndShareAndCloseThePanel) {
    struct Case {
        float x;
        const char* call;
    };
    for (const Case c : {Case{kBottomLeftX, "rate"}, Case{kBottomRightX, "share"}}) {
        ASSERT_TRUE(draw(true, false));
        calls.clear();
        h.tap(c.x, kEndButtonY);
        EXPECT_EQ(calls, std::vector<std::string>{c.call});
        EXPECT_FALSE(module().gameOverShowing());
        EXPECT_TRUE(module().isCarouselDisplayedOnScreen());
        EXPECT_FALSE(h.showsPicture("core/screencapture.jpg"));
    }
}

TEST_F(CarouselEndOfGame, ATapBesideTheButtonsClosesOnlyThePanel) {
    // The middle icon lies under the panel: a tap there does nothing.
    ASSERT_EQ(centredSlot(), 1);
    h.tap(kCentreX, kIconY);
    EXPECT_TRUE(module().gameOverShowing());
    EXPECT_EQ(module().showcasedSlot(), 0);

    h.tap(kCentreX, 560);
    EXPECT_TRUE(h.logged("CAROUSEL: End of game pop-up closed."));
    EXPECT_EQ(countSounds("carousel/fx_close.mp3"), 1);
    EXPECT_FALSE(module().gameOverShowing());
    EXPECT_TRUE(module().isCarouselDisplayedOnScreen());
    EXPECT_TRUE(calls.empty());
    at(2100 + 720);
    EXPECT_FALSE(h.showsPicture("core/screencapture.jpg"));  // it does not come back
}

TEST_F(CarouselEndOfGame, RestartHandsOverToAFullReset) {
    h.tap(kCentreX, 560);  // close the panel
    h.tap(kBottomRightX, kBottomY);
    EXPECT_TRUE(h.logged("CAROUSEL: Restart game selected."));
    EXPECT_FALSE(module().isCarouselDisplayedOnScreen());
    EXPECT_TRUE(h.shell().introRunning);
    EXPECT_NE(h.print().find("screen=intro:"), std::string::npos) << h.print();
    EXPECT_FALSE(h.showsPicture("carousel/carouselback.jpg"));
}

TEST(CarouselEndOfGameScene, TheLastSceneOpensTheCarouselWithThePanel) {
    GameHarness h;
    std::filesystem::create_directories(h.resourceDir() / "carousel");
    std::string xml = "<games>";
    for (const GameEntry& g : gamesNamed({"g1", "g2", "g3"})) xml += entryXml(g);
    std::ofstream(h.resourceDir() / "carousel/games.xml") << xml << "</games>";
    h.launchIntoGame();
    h.clearSounds();
    Scene& scene = h.shell().scene3;
    scene.start();
    h.shell().displayImages();
    for (int i = 0; i < 40 && !h.shell().context.modules->carousel->isCarouselDisplayedOnScreen(); ++i) {
        h.wait(7000);
        h.tap(512, 320);
    }
    EXPECT_TRUE(h.shell().context.modules->carousel->gameOverShowing());
    EXPECT_EQ(h.shell().view, 220);
    const auto played = h.sounds();
    EXPECT_EQ(std::count(played.begin(), played.end(), "carousel/fx_end.mp3"), 1);
    EXPECT_NE(h.print().find("screen=carousel"), std::string::npos);
}

// ---------------------------------------------------------------- exitable

TEST_F(CarouselTest, TheEndViewsMoreGamesOpensItExitableAndExitReturnsToTheView) {
    start();
    h.shell().view = 220;
    h.shell().displayImages();
    h.tap(700, 250);  // the more-games line of the end view
    ASSERT_TRUE(module().isCarouselDisplayedOnScreen());
    EXPECT_FALSE(module().gameOverShowing());
    EXPECT_TRUE(h.showsText("T1111"));
    h.tap(kBottomRightX, kBottomY);
    EXPECT_TRUE(h.logged("CAROUSEL: Exit Carousel selected."));
    EXPECT_FALSE(module().isCarouselDisplayedOnScreen());
    EXPECT_EQ(h.print().substr(0, 8), "view=220");
    EXPECT_NE(h.print().find("screen=view"), std::string::npos);
    EXPECT_EQ(h.backgroundFile(), "220.jpg");
    EXPECT_TRUE(calls.empty());
}

// Escape is the way back where the carousel has an exit, and only there.
TEST_F(CarouselTest, EscapeTakesTheExitButNeverTheRestart) {
    start();
    ASSERT_TRUE(draw(false, false));
    at(720);
    h.key(Key::Back);
    EXPECT_TRUE(module().isCarouselDisplayedOnScreen()) << "Escape restarted the game";
    module().stopCarousel();
    h.shell().view = 220;
    h.shell().displayImages();
    h.tap(700, 250);  // the more-games line of the end view
    ASSERT_TRUE(module().isCarouselDisplayedOnScreen());
    at(720);
    h.key(Key::Back);
    EXPECT_TRUE(h.logged("CAROUSEL: Exit Carousel selected."));
    EXPECT_EQ(h.print().substr(0, 8), "view=220");
}

TEST_F(CarouselTest, FacebookButtonOpensThePublishersPage) {
    start();
    ASSERT_TRUE(draw(false, true));
    h.tap(kBottomLeftX, kBottomY);
    EXPECT_TRUE(h.logged("CAROUSEL: Go to Facebook."));
    EXPECT_EQ(h.system().requests, std::vector<std::string>{"url https://facebook.example/q"});
    EXPECT_EQ(countSounds("carousel/fx_button.mp3"), 1);
}

TEST_F(CarouselTest, AMutedGameHearsNoCarouselSound) {
    start();
    h.shell().soundOn = false;
    ASSERT_TRUE(draw(true, false));
    at(720);
    h.tap(kCentreX, 560);  // closes the panel
    h.tap(kCentreX, kIconY);  // showcase
    h.tap(kCentreX, 600);
    for (const std::string& sound : h.sounds()) EXPECT_EQ(sound.rfind("carousel/", 0), std::string::npos) << sound;
}

// The window's hand cursor follows what a tap would act on in each state.
TEST_F(CarouselTest, HoverShowsTheControlsOfTheStateOnTop) {
    start();
    ASSERT_TRUE(draw(true, false));
    at(720);
    const auto labels = [&] {
        std::vector<std::string> out;
        for (const HoverTarget& t : h.game().hoverTargets()) out.push_back(t.label);
        return out;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"T1025", "T1032"}));
    h.tap(kCentreX, 560);
    const auto cycling = labels();
    ASSERT_GE(cycling.size(), 3u);
    EXPECT_EQ(cycling[0], "T1038");
    EXPECT_EQ(cycling[1], "T1110");
    EXPECT_EQ(cycling[2], "Game " + icon(1).file.substr(9, 2));  // the icon in the middle
    h.tap(kCentreX, kIconY);
    h.wait(900);
    EXPECT_EQ(labels(), (std::vector<std::string>{"T1112", "T1113", "T1117", "T1116"}));
}

// The screen's title stays above the panels that open over it.
TEST_F(CarouselTest, TheTitleIsNeverHalfHiddenByAPanel) {
    start();
    ASSERT_TRUE(draw(true, false));
    at(720);
    const DisplayObject* title = find("", "T1109");
    ASSERT_TRUE(title);
    for (const char* panel : {carousel::IMG_POP_GAMEOVER_BACKGROUND, carousel::IMG_POP_SHOWCASE_BACKGROUND}) {
        const DisplayObject* p = find(panel);
        ASSERT_TRUE(p) << panel;
        EXPECT_LE(h.stage().bounds(*title).y2, h.stage().bounds(*p).y1) << panel;
    }
}

class CarouselInArabic : public CarouselTest {
protected:
    CarouselInArabic() : CarouselTest("google", "ar") {}
};

// "Previous" stands where a line starts, at the right, and still goes one higher.
TEST_F(CarouselInArabic, TheShowcaseStripIsMirrored) {
    start();
    ASSERT_TRUE(draw(false, true));
    at(720);
    h.tap(kCentreX, kIconY);
    h.wait(900);
    const DisplayObject* previous = find("", "T1116");
    const DisplayObject* next = find("", "T1117");
    ASSERT_TRUE(previous && next);
    EXPECT_GT(h.stage().bounds(*previous).x1, h.stage().bounds(*next).x2);
    EXPECT_EQ(previous->align, TextAlign::Right);
    EXPECT_EQ(next->align, TextAlign::Left);
    const int shown = module().showcasedSlot();
    h.tap(2 * 332 - kPreviousX, kStripY);
    h.wait(300);
    EXPECT_EQ(module().showcasedSlot(), shown % 5 + 1);
}

// Headings start where their language starts a line, above texts that do.
TEST_F(CarouselInArabic, HeadingsStartAtTheRight) {
    start();
    ASSERT_TRUE(draw(true, true));
    at(720);
    const DisplayObject* endTitle = find("", "T1107");
    ASSERT_TRUE(endTitle);
    EXPECT_EQ(endTitle->align, TextAlign::Right);
    EXPECT_EQ(endTitle->x, 76 + 480);
    h.tap(kCentreX, 560);  // the panel closes
    h.wait(2100);
    h.tap(kCentreX, kIconY);
    h.wait(900);
    const DisplayObject* title = find("", "Game " + icon(module().showcasedSlot()).file.substr(9, 2));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->align, TextAlign::Right);
    EXPECT_EQ(title->x, kScreenWidth - 82);
}

// ---------------------------------------------------------------- showcase

class CarouselShowcase : public CarouselTest {
protected:
    void SetUp() override {
        start();
        ASSERT_TRUE(draw(false, true));
        at(720);
    }
    // Shows the game of the middle icon; its slot.
    int showcaseMiddle() {
        const int slot = centredSlot();
        h.tap(kCentreX, kIconY);
        h.wait(900);
        return slot;
    }
    std::string shownTitle() { return "Game " + icon(module().showcasedSlot()).file.substr(9, 2); }
};

TEST_F(CarouselShowcase, AnIconTapShowsItsGameAndABackgroundTapGoesOnFromTheNextSlot) {
    ASSERT_EQ(showcaseMiddle(), 1);
    EXPECT_EQ(module().showcasedSlot(), 1);
    EXPECT_TRUE(h.showsText(shownTitle()));
    EXPECT_TRUE(h.showsText("T1112"));  // a trial game: get the full game
    EXPECT_TRUE(h.showsText("T1113"));
    EXPECT_EQ(icon(1).x, 332);
    EXPECT_EQ(icon(1).width, 500);
    for (int s = 2; s <= 5; ++s) EXPECT_FALSE(icon(s).visible);
    h.wait(10000);  // the cycle waits while a game is shown
    EXPECT_EQ(centredSlot(), 0);

    // The bottom buttons do nothing of their own: a tap there closes the showcase.
    h.tap(kBottomRightX, kBottomY);
    EXPECT_TRUE(h.logged("CAROUSEL: Showcase closed."));
    EXPECT_TRUE(module().isCarouselDisplayedOnScreen());
    EXPECT_EQ(module().showcasedSlot(), 0);
    EXPECT_EQ(module().currentSlot(), 2);
    const std::int64_t closed = h.loop().nowMs();
    h.wait(1380 + 720);
    EXPECT_EQ(centredSlot(), 2);
    EXPECT_EQ(h.loop().nowMs() - closed, 2100);
}

TEST_F(CarouselShowcase, StripLabelsWrapAtBothEnds) {
    ASSERT_EQ(showcaseMiddle(), 1);
    h.tap(kNextX, kStripY);  // one lower, before the first: the last
    h.wait(299);
    EXPECT_EQ(module().showcasedSlot(), 1);
    h.wait(1);
    EXPECT_EQ(module().showcasedSlot(), 5);
    h.wait(900);
    EXPECT_TRUE(h.showsText(shownTitle()));
    h.tap(kPreviousX, kStripY);  // one higher, after the last: the first
    h.wait(300);
    EXPECT_EQ(module().showcasedSlot(), 1);
    h.wait(900);
    h.tap(kPreviousX, kStripY);
    h.wait(300);
    EXPECT_EQ(module().showcasedSlot(), 2);
    EXPECT_EQ(countSounds("carousel/fx_button.mp3"), 4);  // the icon and three switches
}

TEST_F(CarouselShowcase, ASwitchedToIconRestsAtTheShowcasesHeight) {
    showcaseMiddle();
    h.tap(kNextX, kStripY);  // the last slot: its icon has not glided yet
    h.wait(300 + 900);
    ASSERT_EQ(module().showcasedSlot(), 5);
    EXPECT_EQ(icon(5).y, kIconY) << "drawn low, over the strip";
    EXPECT_LE(h.stage().bounds(icon(5)).y2, kStripY - 20);
}

// The arrows' focus ring stays on an icon as it glides on.
TEST_F(CarouselShowcase, TheKeyboardFocusFollowsAGlidingIcon) {
    const int middle = centredSlot();  // resting in the middle
    ASSERT_NE(middle, 0);
    const std::string title = "Game " + icon(middle).file.substr(9, 2);
    for (int i = 0; i < 8 && !(h.focus().focused() && h.focus().focused()->caption == title); ++i)
        h.key(Key::Right);
    ASSERT_TRUE(h.focus().focused());
    ASSERT_EQ(h.focus().focused()->caption, title);
    const Rect resting = h.focus().focused()->rect;
    h.wait(1200);  // on its way out to the right
    const auto followed = h.focus().focused();
    ASSERT_TRUE(followed) << "the ring lost the icon";
    EXPECT_EQ(followed->caption, title);
    EXPECT_GT(followed->rect.x1, resting.x1);
}

TEST_F(CarouselShowcase, ABackgroundTapDuringASwitchClosesTheShowcaseForGood) {
    showcaseMiddle();
    h.tap(kNextX, kStripY);
    h.wait(100);
    h.tap(kCentreX, 600);
    h.wait(1000);
    EXPECT_EQ(module().showcasedSlot(), 0);
    EXPECT_EQ(module().currentSlot(), 2);
}

TEST_F(CarouselShowcase, StoreButtonsOpenTheEditionsAndReportTheGame) {
    showcaseMiddle();
    const std::string code = icon(1).file.substr(9, 2);
    h.tap(kShowcaseButtonX, kShowcaseButton1Y);
    h.tap(kShowcaseButtonX, kShowcaseButton2Y);
    EXPECT_EQ(h.system().requests,
              (std::vector<std::string>{"product https://play.google.com/store/apps/details?id=com.q." + code,
                                        "product https://play.google.com/store/apps/details?id=com.q." +
                                            code + ".lite"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"carousel_tapped " + code, "carousel_tapped " + code}));
    EXPECT_TRUE(h.logged("CAROUSEL: PRESSED TOP BUTTON. FULL"));
    EXPECT_TRUE(h.logged("CAROUSEL: PRESSED BOTTOM BUTTON. LITE"));
}

class CarouselOnApple : public CarouselTest {
protected:
    CarouselOnApple() : CarouselTest("apple") {}
};

TEST_F(CarouselOnApple, AGameNotInThisStoreSaysComingSoonAndReportsNothing) {
    std::vector<GameEntry> games;
    for (const char* code : {"g1", "g2", "g3"}) games.push_back({code, "paid", ""});
    start(games);
    ASSERT_TRUE(draw(false, true));
    at(720);
    h.tap(kCentreX, kIconY);
    h.wait(900);
    EXPECT_TRUE(h.showsText("T1114"));  // not a trial game
    h.tap(kShowcaseButtonX, kShowcaseButton2Y);
    EXPECT_TRUE(h.logged("CAROUSEL: PRESSED BOTTOM BUTTON. FULL"));
    const Alert* alert = h.alerts().top();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Coming soon!");
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{"Close", "Facebook", "Twitter"}));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(h.system().requests.empty());
    h.pressAlert(3);
    EXPECT_EQ(h.system().requests, std::vector<std::string>{"url https://twitter.example/q"});
    EXPECT_TRUE(calls.empty());
}

class CarouselOnWindows : public CarouselTest {
protected:
    CarouselOnWindows() : CarouselTest("windows") {}
};

TEST_F(CarouselOnWindows, PlaysOggAndOpensTheWindowsStoreLink) {
    start();
    ASSERT_TRUE(draw(true, false));
    EXPECT_EQ(countSounds("carousel/fx_end.ogg"), 1);
    at(720);
    h.tap(kCentreX, 560);
    h.tap(kCentreX, kIconY);
    h.wait(900);
    const std::string code = icon(module().showcasedSlot()).file.substr(9, 2);
    h.tap(kShowcaseButtonX, kShowcaseButton1Y);
    EXPECT_EQ(h.system().requests,
              std::vector<std::string>{"url ms-windows-store:navigate?appid=9WZ" + code});
}

}  // namespace
}  // namespace dv::test
