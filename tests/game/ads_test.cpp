// The ad engine inside the game: asked at every composition of the inventory
// grid, configured per market from the build settings, its interstitials on
// screen above the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/settings.h"
#include "game/ads_wiring.h"
#include "game/service_modules.h"
#include "support/game_harness.h"

namespace dv::test {
namespace {

constexpr float kHeldItemX = 920, kHeldItemY = 580;  // opens the inventory
constexpr float kBackX = 110, kBackY = 550;          // closes it
constexpr float kCloseX = 990, kCloseY = 40;         // closes an interstitial

// The ad settings of the default settings file, with the stand-ins' modes.
std::map<std::string, std::string> adSettings(const std::map<std::string, std::string>& modes = {}) {
    // The settings come from the shipped file rather than a copy, so a change of defaults there
    // shows up in these tests. A failed load is reported with its error text, but the loop below
    // still dereferences the result.
    std::string error;
    const auto file = Settings::load(DUSTVALE_SOURCE_DIR "/content/settings/dustvale.toml", &error);
    EXPECT_TRUE(file) << error;
    std::map<std::string, std::string> out;
    // Only keys that begin with "ads." are kept, so the harness gets no other section of the file
    // from here.
    for (const auto& [key, value] : file->all())
        if (key.rfind("ads.", 0) == 0) out[key] = value;
    // The modes are written after the copy, so they win over the file: {"chartboost", "silent"}
    // sets ads.simulation.chartboost to silent.
    for (const auto& [network, mode] : modes) out["ads.simulation." + network] = mode;
    return out;
}

// A game whose news and call-home services are replaced by recorders that the tests read. The
// service lambdas capture this object's address, so it must stay in place for as long as its
// harness runs.
struct AdsGame {
    explicit AdsGame(HarnessOptions o = {}) {
        // Empty settings stand for the defaults; the market test relies on this, as it sets only
        // the market and the device model.
        if (o.settings.empty()) o.settings = adSettings();
        // This replaces any wiring the caller put into the options.
        o.wiring = [this](Shell& s) {
            s.context.services.doWeHaveNewsToShow = [this] { return newsReady; };
            // The comma operator counts the display and then returns true, which reports the news
            // as shown.
            s.context.services.displayNewsNOW = [this] { return ++newsShown, true; };
            s.context.services.callHome = [this](const std::string& p, const std::string& v) {
                // Name and value are joined by one space, so a call can be compared as a single
                // string.
                calls.push_back(p + " " + v);
            };
        };
        // The harness is built last because it takes the options, wiring included, in its
        // constructor.
        h = std::make_unique<GameHarness>(o);
    }
    // Opens the grid and closes it again, unless an ad covers it.
    void request() {
        h->tap(kHeldItemX, kHeldItemY);
        h->wait(600);  // a stand-in answers a show within this
        // A covering ad is left up for the caller to inspect and close; the back tap would land on
        // the ad instead of closing the grid.
        if (!covered()) h->tap(kBackX, kBackY);
    }
    bool covered() const { return h->print().find("screen=ad:") != std::string::npos; }
    // Waits until `ms` after the launch.
    void until(std::int64_t ms) { h->wait(ms - h->loop().nowMs()); }

    std::unique_ptr<GameHarness> h;
    bool newsReady = true;
    int newsShown = 0;
    std::vector<std::string> calls;
};

// The engine starts about 6 s after the launch and waits 50 s before the first ad, so the first
// one is due at 56,000 ms. The test asks just before that, at that moment, and again 10 s after
// the ad.
TEST(GameAds, PacedRequestsFromTheInventory) {
    AdsGame g;
    GameHarness& h = *g.h;
    h.launch();
    // The intro still runs before the engine's start: compose the grid directly.
    Shell& s = h.shell();
    s.introRunning = false;
    s.inventoryShown = true;
    s.displayImages();
    EXPECT_TRUE(h.logged("ADS: The engines were not started yet.. "));
    // Both flags go back to their launch values, so that skipping the intro runs the normal start
    // of the engine.
    s.introRunning = true;
    s.inventoryShown = false;
    h.skipIntro();

    // 49 of the 50 seconds have passed, which leaves the 1 second named in the log line.
    g.until(55000);  // 49 s after the engine's start
    g.request();
    EXPECT_TRUE(h.logged("ADS: 1 second(s) before I can display next ads."));

    g.until(56000);
    h.tap(kHeldItemX, kHeldItemY);
    h.wait(100);
    EXPECT_NE(h.print().find("screen=ad:chartboost"), std::string::npos) << h.print();
    const auto hover = h.game().hoverTargets();  // the window's help offers only the close button
    ASSERT_EQ(hover.size(), 1u);
    // The two points lie on either side of the button's left edge: x 924 is inside and 923 is not.
    EXPECT_TRUE(hover[0].rect.contains(924, 100) && !hover[0].rect.contains(923, 50));
    EXPECT_EQ(hover[0].caption, "T1111");  // the fixture table's text of message 1111
    h.tap(kHeldItemX, kHeldItemY);  // the ad takes the tap, the grid stays
    h.tap(kCloseX, kCloseY);
    // The grid was still open underneath, which shows that the tap on the held-item box never
    // reached it.
    EXPECT_NE(h.print().find("screen=inventory"), std::string::npos) << h.print();
    h.tap(kBackX, kBackY);
    // The delay counts from the ad just shown: 50 - 10 leaves the 40 seconds expected below.
    h.wait(10000);
    h.clearLog();
    g.request();
    EXPECT_TRUE(h.logged("ADS: 40 second(s) before I can display next ads."));
}

// The gallery's pictures of the inventory come long after an ad would be due; held
// back, the engine never starts and the grid stays uncovered.
TEST(GameAds, PictureRunsNeverShowAnAd) {
    // The run without holding back is the control: it proves that an ad really would appear at
    // this moment, so its absence in the other run means something.
    for (const bool heldBack : {false, true}) {
        HarnessOptions o;
        o.settings = adSettings();
        if (heldBack) o.wiring = holdBackAdEngine;
        GameHarness h(o);
        h.launchIntoGame();
        // Two minutes after the launch is well beyond the 56 s at which the first ad falls due.
        h.wait(120000 - h.loop().nowMs());
        h.tap(kHeldItemX, kHeldItemY);
        h.wait(600);
        // Both checks compare with the flag itself, so one line demands the ad in one run and
        // forbids it in the other.
        EXPECT_EQ(h.print().find("screen=ad:") != std::string::npos, !heldBack) << h.print();
        EXPECT_EQ(h.logged("ADS: The engines were not started yet.. "), heldBack);
    }
}

// Six ads are shown and closed, one per full delay, and the seventh request decides. With
// frequency 6 the house news takes the ad's place; with 0 the seventh request brings another ad.
TEST(GameAds, HouseNewsAfterSixAdsUnlessTheFrequencyIsZero) {
    for (const int frequency : {6, 0}) {
        AdsGame g;
        g.h->launchIntoGame();
        // The frequency is changed on the running engine, after the launch has configured it.
        if (frequency == 0) g.h->shell().context.modules->ads->reconfigAdsNewsFrequency(0);
        for (int ad = 0; ad < 6; ++ad) {
            g.h->wait(50000);
            g.request();
            // Each round must really show an ad, since a missed one would leave the count short of
            // six.
            ASSERT_TRUE(g.covered()) << ad;
            // The ad is closed first and the grid second, because the ad on top takes the taps.
            g.h->tap(kCloseX, kCloseY);
            g.h->tap(kBackX, kBackY);
        }
        g.h->wait(50000);
        g.request();
        EXPECT_EQ(g.newsShown, frequency ? 1 : 0);
        EXPECT_EQ(g.covered(), frequency == 0);
    }
}

TEST(GameAds, WaterfallPathsInTheGame) {
    {  // fails when shown: house news at once, the next network 4000 ms later
        HarnessOptions o;
        o.settings = adSettings({{"chartboost", "fail-on-show"}});
        AdsGame g(o);
        g.h->launchIntoGame();
        g.until(56000);
        g.request();
        EXPECT_EQ(g.newsShown, 1);
        EXPECT_FALSE(g.covered());
        // Together with the 600 ms inside the request this makes 4500 ms, past the 4000 ms after
        // which the next network takes over.
        g.h->wait(3900);
        EXPECT_EQ(g.h->shell().context.modules->ads->state().networkInUse.value_or(""), "revmob");
        // A further full delay must pass before the new network may show its ad.
        g.h->wait(50000);
        g.request();
        EXPECT_NE(g.h->print().find("screen=ad:revmob"), std::string::npos) << g.h->print();
    }
    {  // never answers: caught at the next request
        HarnessOptions o;
        o.settings = adSettings({{"chartboost", "silent"}});
        AdsGame g(o);
        g.h->launchIntoGame();
        g.until(56000);
        g.request();
        EXPECT_FALSE(g.covered());
        // The first request left no answer behind. The second one finds that out, logs it, moves
        // on and shows the house news, the only news of this run.
        g.request();
        EXPECT_TRUE(g.h->logged("ADS: BAD. Last ad request didn't fire on this network... moving on"));
        EXPECT_EQ(g.newsShown, 1);
    }
}

TEST(GameAds, FullCycleIsCalledHomeOnce) {
    HarnessOptions o;
    o.settings = adSettings({{"chartboost", "fail"}, {"revmob", "fail"}, {"admob", "fail"},
                             {"adbuddiz", "fail"}, {"vungle", "fail"}});
    AdsGame g(o);
    // Without news to show, the failures have no house news to fall back on.
    g.newsReady = false;
    g.h->launchIntoGame();
    g.until(56000);
    // Twelve requests are more than two rounds of the five networks, yet the report must be made
    // exactly once.
    for (int i = 0; i < 12; ++i) {
        g.request();
        // The pause is longer than the 4000 ms the engine takes to move to the next network.
        g.h->wait(5000);
    }
    // Whole strings are compared, so the networks must be listed in their configured order, joined
    // by semicolons.
    const auto cycled = std::count(g.calls.begin(), g.calls.end(),
                                   "ADS_CYCLED chartboost;revmob;admob;adbuddiz;vungle");
    EXPECT_EQ(cycled, 1) << ::testing::PrintToString(g.calls);
}

TEST(GameAds, InterstitialsAdvertiseThePublishersOtherGames) {
    AdsGame g;
    // The catalogue is written between building the harness and launching the game, so that it is
    // in place when the game starts.
    const auto dir = g.h->resourceDir() / "carousel";
    std::filesystem::create_directories(dir);
    // The game's own entry is never advertised; a trial game in its free edition.
    std::ofstream(dir / "games.xml") << R"(<games>
  <game><title lang="en">Own</title><img>own.jpg</img><shortcode>qx.dv1</shortcode>
    <link type="full"><androidAppPackageName>com.example.own</androidAppPackageName></link></game>
  <game><title lang="en">Trial</title><img>trial.jpg</img><shortcode>qx.t1</shortcode>
    <business type="trial"/>
    <link type="full"><androidAppPackageName>com.example.trial</androidAppPackageName></link>
    <link type="lite"><androidAppPackageName>com.example.trial.lite</androidAppPackageName></link>
  </game>
</games>)";
    g.h->launchIntoGame();
    g.h->wait(50000);
    g.request();
    ASSERT_TRUE(g.covered());
    EXPECT_TRUE(g.h->showsPicture("carousel/trial.jpg"));
    EXPECT_FALSE(g.h->showsPicture("carousel/own.jpg"));
    g.h->tap(512, 340);
    ASSERT_FALSE(g.h->system().requests.empty());
    // The tap opens the store page of the lite package, not the full one, because the entry is
    // marked as a trial.
    EXPECT_EQ(g.h->system().requests.back(),
              "product https://play.google.com/store/apps/details?id=com.example.trial.lite");
    EXPECT_FALSE(g.covered());
}

// Each market gets its own ordered network list, checked through the line logged at launch. Only
// an iPad on the apple market gets iads, in second place; an empty list means that no ad module is
// created at all.
TEST(GameAds, MarketsChooseTheNetworks) {
    struct Case {
        std::string market, model, list;
    };
    const Case cases[] = {
        {"google", "Desktop", "#1->chartboost, #2->revmob, #3->admob, #4->adbuddiz, #5->vungle"},
        {"amazon", "Desktop", "#1->chartboost, #2->revmob, #3->admob"},
        {"apple", "iPad", "#1->chartboost, #2->iads, #3->revmob, #4->admob, #5->adbuddiz, #6->vungle"},
        {"apple", "Desktop", "#1->chartboost, #2->revmob, #3->admob, #4->adbuddiz, #5->vungle"},
        {"windows", "Desktop", "#1->chartboost"},
        {"nook", "Desktop", ""},
        {"samsung", "Desktop", ""},
    };
    for (const Case& c : cases) {
        HarnessOptions o;
        o.market = c.market;
        o.deviceModel = c.model;
        AdsGame g(o);
        g.h->launch();
        const std::string what = c.market + " " + c.model;
        if (c.list.empty()) {
            EXPECT_EQ(g.h->shell().context.modules->ads, nullptr) << what;
            continue;
        }
        EXPECT_TRUE(g.h->logged("ADS: Setting Networks (initial) " + c.list)) << what;
        // The rejection must be logged for the apple desktop and for no other case, hence the
        // comparison with a condition.
        EXPECT_EQ(g.h->logged("ADS: REJECTENG iAds since can only support iPads (you have "
                              "Desktop) "),
                  c.market == "apple" && c.model == "Desktop")
            << what;
    }
}

// Every ad setting whose key ends in a known suffix must match that network's pattern from start
// to end.
TEST(GameAds, DefaultCredentialsHaveTheirNetworksForms) {
    const auto hex = [](std::size_t n) { return "[0-9a-f]{" + std::to_string(n) + "}"; };
    const std::pair<std::string, std::string> forms[] = {
        {"chartboost.app_id", hex(24)},
        {"chartboost.app_signature", hex(40)},
        {"admob.app_id", "ca-app-pub-[0-9]{16}/[0-9]{10}"},
        {"revmob.app_id", hex(24)},
        {"adbuddiz.app_id", hex(8) + "-" + hex(4) + "-" + hex(4) + "-" + hex(4) + "-" + hex(12)},
        {"iads.app_id", "[a-z]+(\\.[a-z0-9]+)+"},
        {"vungle.app_id", "[A-Za-z0-9._]{1,40}"},
    };
    const auto settings = adSettings();
    int checked = 0;
    for (const auto& [key, value] : settings) {
        for (const auto& [suffix, form] : forms) {
            // The length test comes first: for a shorter key the unsigned subtraction would wrap
            // and compare would throw.
            if (key.size() < suffix.size() ||
                key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            EXPECT_TRUE(std::regex_match(value, std::regex(form))) << key << " = " << value;
            ++checked;
        }
    }
    // If the keys were renamed, no pattern would be applied and the loop would pass without
    // testing anything; this count prevents that.
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace dv::test
