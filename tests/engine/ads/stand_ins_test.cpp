// The desktop's stand-in networks: what they draw, which taps they take, and
// which events they answer with in each mode.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/ads/stand_in_networks.h"

namespace dv {
namespace {

// Builds the networks on a real stage and event loop with a virtual clock, and collects what they
// do: events in heard, log lines in lines, store requests in system. The event callback points
// back into the rig, so a network must not outlive it; the tests declare the rig first.
struct StandInRig {
    explicit StandInRig(std::map<std::string, std::string> simulation = {}) {
        // Written before the factory is made from these settings. {"revmob", "fail"} becomes the
        // key "ads.simulation.revmob" with the value "fail".
        for (const auto& [network, mode] : simulation) settings.set("ads.simulation." + network, mode);
        factory = standInAdNetworks(
            StandInServices{stage, loop, system, logger,
                            [] {
                                // Two different games, so a test can tell by the picture which one
                                // a network chose.
                                return std::vector<AdCreative>{
                                    {"carousel/a.png", "Game A", "https://store.example/a"},
                                    {"carousel/b.png", "Game B", "https://store.example/b"}};
                            }},
            settings);
    }
    // The network, started, with every event it says written as "field=value".
    std::unique_ptr<AdNetwork> started(const std::string& name) {
        // The factory gives null for a name it does not know, so only known names may be passed
        // here.
        auto n = factory(name);
        n->start(AdCredentials{"id", "sig", "google"}, [this](const AdEvent& e) {
            // An error is written as its response alone. Otherwise the filled fields are strung
            // together without a separator, so an event with an unexpected second field gives a
            // longer string and fails the comparison.
            std::string said = e.isError ? "error " + e.response : "";
            for (const auto& [field, v] : {std::pair{"response", e.response}, {"phase", e.phase},
                                           {"type", e.type}, {"value", e.value}})
                if (!v.empty() && !e.isError) said += std::string(field) + "=" + v;
            heard.push_back(said);
        });
        return n;
    }
    // Moves the virtual clock, so no real time passes; 0 runs what is already due.
    void wait(std::int64_t ms) { loop.advance(clock, ms); }
    void tap(float x, float y) {
        stage.dispatchTouch(TouchEvent{TouchPhase::Began, x, y});
        stage.dispatchTouch(TouchEvent{TouchPhase::Ended, x, y});
    }
    // Looks for the file among all objects on the stage, without asking whether they are covered.
    bool shows(const std::string& file) const {
        for (const ObjectId id : stage.order())
            if (stage.get(id)->file == file) return true;
        return false;
    }

    // The clock stands before the loop because members are built in this order and the loop takes
    // it.
    VirtualClock clock;
    EventLoop loop{clock};
    Stage stage;
    RecordingSystemServices system;
    std::vector<std::string> lines;
    Logger logger{[this](std::string_view l) { lines.emplace_back(l); }};
    Settings settings;
    AdNetworkFactory factory;
    std::vector<std::string> heard;
};

TEST(AdStandIns, EachNetworkAnswersInItsOwnWords) {
    struct Case {
        std::string network, mode;
        // What is heard after preload, after show and after a tap on the close area, in that
        // order. Every mode but "show" expects nothing from the tap, as no ad is up.
        std::vector<std::string> onPreload, onShow, onClose;
    };
    const Case cases[] = {
        {"chartboost", "show", {"response=cached"}, {"response=didDisplay"}, {"response=didClose"}},
        {"chartboost", "fail", {"response=failed"}, {"response=failed"}, {}},
        {"chartboost", "fail-on-show", {"response=cached"}, {"response=failed"}, {}},
        {"chartboost", "silent", {"response=cached"}, {}, {}},
        {"admob", "show", {"phase=loaded"}, {"phase=shown"}, {"phase=closed"}},
        {"admob", "fail", {"error No fill"}, {"error Interstitial not loaded"}, {}},
        // iAd says nothing but its display: a second event would count twice.
        {"iads", "show", {}, {"phase=shown"}, {}},
        {"vungle", "show", {}, {"type=adStart"}, {"type=adEnd", "type=cachedAdAvailable"}},
        {"revmob", "show", {}, {"type=adReceived", "type=adDisplayed"}, {"type=adClosed"}},
        {"revmob", "fail", {}, {"type=sessionNotStarted"}, {}},
        {"revmob", "fail-on-show", {}, {"type=adNotReceived"}, {}},
        {"adbuddiz", "show", {"value=didCacheAd"}, {"value=didShowAd"}, {"value=didHideAd"}},
        {"adbuddiz", "fail-on-show", {"value=didCacheAd"}, {"value=didFailToShowAd"}, {}},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so no setting, event or ad carries over.
        StandInRig rig(std::map<std::string, std::string>{{c.network, c.mode}});
        auto n = rig.started(c.network);
        rig.wait(1000);
        // Whatever was said while starting is not judged; heard is cleared before each step so
        // that every comparison sees that step alone.
        rig.heard.clear();
        n->preload();
        rig.wait(2000);
        const std::string what = c.network + " " + c.mode;
        EXPECT_EQ(rig.heard, c.onPreload) << what;
        rig.heard.clear();
        n->show();
        rig.wait(1000);
        EXPECT_EQ(rig.heard, c.onShow) << what;
        EXPECT_EQ(n->onScreen(), c.mode == "show") << what;
        rig.heard.clear();
        rig.tap(990, 40);
        // No wait after the tap: the closing events must have arrived by the time the touch has
        // been dispatched.
        EXPECT_EQ(rig.heard, c.onClose) << what;
        EXPECT_FALSE(n->onScreen()) << what;
    }
}

TEST(AdStandIns, InterstitialStaysOnTopAndTakesEveryTap) {
    StandInRig rig;
    bool gameTapped = false;
    // The picture is as large as the play area the taps fall in, so a tap that got past the ad
    // would set gameTapped.
    const ObjectId game = rig.stage.newImage("view.jpg", 1024, 640, 512, 320);
    rig.stage.setListener(game, [&](const TouchEvent&) { return gameTapped = true; });
    auto n = rig.started("chartboost");
    n->show();
    rig.wait(0);
    ASSERT_TRUE(n->onScreen());
    EXPECT_TRUE(rig.shows("carousel/a.png"));
    // The game composes again underneath: its new pictures stay below the ad.
    const ObjectId later = rig.stage.newImage("later.png", 10, 10, 5, 5);
    rig.stage.toFront(game);
    // The last object in the order is the topmost. Neither a newly made picture nor one brought to
    // the front may take that place from the ad.
    EXPECT_NE(rig.stage.order().back(), later);
    EXPECT_NE(rig.stage.order().back(), game);
    rig.tap(30, 30);     // outside the picture and the close button
    rig.tap(923, 50);    // just left of the close area
    rig.tap(990, 101);   // just below it
    EXPECT_FALSE(gameTapped);
    EXPECT_TRUE(n->onScreen());
    EXPECT_TRUE(rig.system.requests.empty());
    rig.tap(512, 340);  // the picture: its store page, and the ad goes
    EXPECT_EQ(rig.system.requests, std::vector<std::string>{"product https://store.example/a"});
    EXPECT_FALSE(n->onScreen());
    EXPECT_EQ(rig.heard.back(), "response=didClick");
    // The same point as the first tap, which the ad swallowed. Now that the ad is gone it must
    // reach the game.
    rig.tap(30, 30);
    EXPECT_TRUE(gameTapped);
}

TEST(AdStandIns, NetworksShowDifferentGamesAndUnknownModesReadAsShow) {
    StandInRig rig(std::map<std::string, std::string>{{"revmob", "sometimes"}});
    auto chartboost = rig.started("chartboost");
    auto revmob = rig.started("revmob");
    // Exactly one line, naming the setting with the unknown mode; chartboost, which has no
    // setting, must add none.
    EXPECT_TRUE(rig.lines.size() == 1 &&
                rig.lines[0].find("ads.simulation.revmob") != std::string::npos)
        << rig.lines.size();
    revmob->show();
    rig.wait(0);
    EXPECT_TRUE(revmob->onScreen());
    EXPECT_TRUE(rig.shows("carousel/b.png"));
    EXPECT_EQ(rig.factory("unknownnet"), nullptr);
}

}  // namespace
}  // namespace dv
