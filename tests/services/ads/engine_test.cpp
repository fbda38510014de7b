// The ad engine against scripted networks: pacing, the waterfall, house news in
// place of ads, and the server's reconfigurations.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "services/ads/ads.h"

namespace dv {
namespace {

// A network that records what it is asked and answers only when the test says.
struct ScriptedNetwork final : AdNetwork {
    // Keeping the listener is what lets say() answer later. Nothing is reported back from here, so
    // a started network stays silent until the test speaks for it.
    void start(const AdCredentials& c, AdEventListener l) override {
        calls.push_back("start " + c.appId);
        listener = std::move(l);
    }
    void preload() override { calls.push_back("preload"); }
    void show() override { calls.push_back("show"); }
    void resume() override { calls.push_back("resume"); }
    bool onScreen() const override { return false; }
    // Works only after the engine has started this network: until then `listener` is an empty
    // std::function, and calling it throws std::bad_function_call.
    void say(const AdEvent& e) const { listener(e); }
    std::vector<std::string> calls;
    AdEventListener listener;
};

// The info text is filled in whatever the response is. A failure logs it, which is where the
// "FAILED no fill" line expected further down comes from.
AdEvent chartboost(const std::string& response) {
    AdEvent e;
    e.response = response;
    e.info = "no fill";
    return e;
}

// The failure event in each network's own dialect.
AdEvent failure(const std::string& network) {
    AdEvent e;
    // Each branch sets the one field that network's listener looks at: response, type or value.
    // The rest, such as admob, are told of a failure by the error flag alone.
    if (network == "chartboost") e = chartboost("failed");
    else if (network == "revmob") e.type = "adNotReceived";
    else if (network == "adbuddiz") e.value = "didFailToShowAd";
    else e.isError = true;
    return e;
}

AdNetworkSettings creds(const std::string& id) { return AdNetworkSettings{id, ""}; }

// Every network configured, as on a google build; news availability and shows
// are counted.
AdsConfigs allNetworks() {
    AdsConfigs c;
    c.market = "google";
    // The only entry with a signature. TheSignatureIsNeverLogged searches the log for this very
    // text, so the two must be changed together.
    c.chartboost = AdNetworkSettings{"cb-id", "cb-signature-secret"};
    c.admob = creds("admob-id");
    // Filled in although a google build leaves iads off the list. Tests that switch the market to
    // apple need it.
    c.iads = creds("iads-id");
    // The configuration member is spelled revmod, but the engine lists the network as "revmob",
    // and `nets` is keyed by that name.
    c.revmod = creds("revmob-id");
    c.adbuddiz = creds("adbuddiz-id");
    c.vungle = creds("vungle-id");
    return c;
}

// An engine on a virtual clock with scripted networks.
struct Rig {
    explicit Rig(std::int64_t startSeconds = 1000)
        : device(DeviceInfo{}, startSeconds, 1, false),
          logger([this](std::string_view l) { lines.emplace_back(l); }),
          engine(loop, device, logger, [this](const std::string& name) {
              // The engine owns the network. The map keeps only a raw pointer to it, good for as
              // long as the engine keeps the object.
              auto n = std::make_unique<ScriptedNetwork>();
              nets[name] = n.get();
              return n;
          }) {}

    // Takes the configuration by value and replaces its three callbacks, so a test's own would be
    // lost. They capture this Rig and read `newsAvailable` at each call, so a test can change it
    // after configuring.
    void configure(AdsConfigs c) {
        c.isNewsReadyAndAvailble = [this] { return newsAvailable; };
        c.displayNews = [this] { ++newsShown; };
        c.reportNetworkWarpAround = [this](const std::string& t) { reports.push_back(t); };
        engine.configAdEngine(c);
    }
    // Configured with `priority`, started, and the first network chosen.
    void running(const std::string& priority, AdsConfigs c = allNetworks()) {
        c.networkPriorityString = priority;
        configure(c);
        engine.startAdEngine();
        // The engine makes its first choice 4000 ms after the start. A test that calls running()
        // therefore begins with those 4 seconds already spent, and waits measured from the start
        // must subtract them.
        wait(4000);
    }
    // Steps from one due timer to the next instead of jumping, so that each callback sees the time
    // it was due and timers set on the way also run. With a timer at 4000 ms that sets another for
    // 2000 ms later, a wait of 6000 from zero stops at 4000 and then at 6000.
    void wait(std::int64_t ms) {
        const std::int64_t end = clock.nowMs() + ms;
        while (clock.nowMs() < end) {
            const std::int64_t next = loop.nextDueMs();
            // A due time that is not ahead of the clock, or lies beyond the span, sends the step
            // straight to the end. Without this a timer already due would give a step of zero and
            // the loop would not finish.
            const std::int64_t to = next > clock.nowMs() && next < end ? next : end;
            // The device is set before the loop advances, because callbacks run inside advance()
            // and pacing is reckoned from the device's seconds.
            device.setElapsedMs(to);
            loop.advance(clock, to - clock.nowMs());
        }
    }
    // Compares whole lines, trailing blanks included, against everything logged since the Rig was
    // built or `lines` was last cleared.
    bool logged(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::string inUse() const { return engine.state().networkInUse.value_or("none"); }
    // An ad of the network in use, shown and closed.
    void showAd() {
        // Needs a network in use, since nets.at() throws for "none", and that network must be
        // chartboost, because the answer is in its dialect. The clock does not move here, so
        // callers set both delays to 0 to show several ads in a row.
        engine.displayAdIfEnoughTimeHasPassed();
        nets.at(inUse())->say(chartboost("didDisplay"));
    }

    // Members are built in this order and destroyed in reverse. The loop needs the clock, the
    // logger's sink writes to `lines`, and the engine takes the loop, device and logger while its
    // factory fills `nets`, so the engine has to follow all of these.
    VirtualClock clock;
    EventLoop loop{clock};
    Device device;
    std::vector<std::string> lines;
    Logger logger;
    std::map<std::string, ScriptedNetwork*> nets;
    AdEngine engine;
    bool newsAvailable = true;
    int newsShown = 0;
    std::vector<std::string> reports;
};

// Gives each test a fresh Rig whose members can be used without a prefix. Tests that need several
// engines or another starting time use plain TEST and build their own Rig.
struct AdEngineTest : ::testing::Test, Rig {};

std::size_t count(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

// Empty pieces between '>' signs are skipped, a repeated name is kept twice, and an unknown name
// is dropped with a log line. The text "revmod" comes out as "revmob". An empty text is accepted
// and empties the list.
TEST_F(AdEngineTest, PriorityTextKeepsConfiguredNetworksInOrder) {
    struct Case {
        std::string text;
        std::vector<std::string> list;
        std::string logLine;
    };
    const Case cases[] = {
        {"admob>revmod>unknownnet", {"admob", "revmob"},
         "ADS: Discarding network unknownnet (not configured for this build/version)"},
        {">>admob>>>vungle>", {"admob", "vungle"}, "ADS: RE-Setting Networks #1->admob, #2->vungle"},
        {"admob>admob", {"admob", "admob"}, "ADS: RE-Setting Networks #1->admob, #2->admob"},
        {"", {}, "ADS: RE-Setting Networks "},
    };
    configure(allNetworks());
    // With no priority text the engine uses its own order. Five networks appear, since iads is not
    // for this market.
    EXPECT_TRUE(logged("ADS: Setting Networks (initial) #1->chartboost, #2->revmob, #3->admob, "
                       "#4->adbuddiz, #5->vungle"));
    for (const Case& c : cases) {
        // Cleared so that a line from the first configuration or an earlier case cannot satisfy
        // this one.
        lines.clear();
        engine.reconfigAdsNetworkPriority(c.text);
        EXPECT_EQ(engine.state().networkPriorityList, c.list) << c.text;
        EXPECT_TRUE(logged(c.logLine)) << c.text;
    }
}

TEST_F(AdEngineTest, NetworksNeedTheirCredentialsAndMarket) {
    AdsConfigs c = allNetworks();
    c.chartboost->AppSignature.clear();  // Chartboost needs both
    c.admob->AppID.clear();
    c.adbuddiz.reset();
    c.market = "amazon";  // no Vungle, no iAd
    configure(c);
    // Only revmob is left: chartboost lacks its signature, admob its id, adbuddiz its whole entry,
    // and the market rules out vungle and iads.
    EXPECT_EQ(engine.state().networkPriorityList, std::vector<std::string>{"revmob"});
    EXPECT_EQ(engine.state().QuorvaneNewsFrequency, 6);
    // Configuring creates a network but does not start it; the start call comes from
    // startAdEngine().
    EXPECT_FALSE(engine.state().networks.at("revmob").INITIATED);
    EXPECT_TRUE(nets.at("revmob")->calls.empty());
}

TEST(AdEngine, IAdsOnlyOnAnIPadOfTheAppleMarket) {
    for (const std::string model : {"iPad", "iPhone"}) {
        Rig r;
        // Set before configuring, because the list is put together there and the rejection line
        // quotes the model.
        r.device.info().model = model;
        AdsConfigs c = allNetworks();
        c.market = "apple";
        r.configure(c);
        const auto& list = r.engine.state().networkPriorityList;
        EXPECT_EQ(std::count(list.begin(), list.end(), "iads"), model == "iPad" ? 1 : 0);
        EXPECT_EQ(r.logged("ADS: REJECTENG iAds since can only support iPads (you have iPhone) "),
                  model == "iPhone");
    }
}

// A network listed twice is started once, and one that is configured but not listed is not
// started. Asking for an ad before the start only leaves a log line.
TEST_F(AdEngineTest, StartStartsEveryListedNetworkAndChoosesTheFirstLater) {
    AdsConfigs c = allNetworks();
    c.networkPriorityString = "admob>vungle>admob";
    configure(c);
    engine.displayAdIfEnoughTimeHasPassed();
    EXPECT_TRUE(logged("ADS: The engines were not started yet.. "));
    engine.startAdEngine();
    EXPECT_EQ(nets.at("admob")->calls, std::vector<std::string>{"start admob-id"});
    EXPECT_EQ(nets.at("vungle")->calls, std::vector<std::string>{"start vungle-id"});
    EXPECT_TRUE(nets.at("chartboost")->calls.empty());
    // One millisecond short of the 4000 ms delay nothing is chosen; the last millisecond brings
    // both the choice and the preload.
    wait(3999);
    EXPECT_EQ(inUse(), "none");
    wait(1);
    EXPECT_EQ(inUse(), "admob");
    EXPECT_EQ(nets.at("admob")->calls.back(), "preload");
    EXPECT_TRUE(logged("ADS: ads.shiftToNextNetworkNOW: Shifting to engine admob"));
    EXPECT_TRUE(logged("ADS: PRELOAD_AD: admob"));
}

// The first ad waits for the initial delay, later ones for the ongoing delay; a
// fractional delay rounds the wait up to the next whole second, and the wait is
// told in those whole seconds whatever the clock reads.
TEST(AdEngine, AdsArePacedByTheDelayInEffect) {
    // Delays are in milliseconds. With 12500 the wait is 12.5 s: after 12 s the half second left
    // is told as "1", and a second later the ad is shown. The third case repeats this at a far
    // larger clock reading, where 0.7 s is left and must still be told as "1".
    struct Case {
        double initialDelay;
        std::int64_t lastSecondBefore;  // after the start
        std::string remaining;
        std::int64_t clockAtStart;
    };
    for (const Case& c : {Case{50000, 49, "1", 1000}, Case{12500, 12, "1", 1000},
                          Case{12300, 12, "1", 1767225600}}) {
        Rig r(c.clockAtStart);
        AdsConfigs config = allNetworks();
        config.initialDelay = c.initialDelay;
        r.running("chartboost", config);
        // running() has already used 4000 ms of the delay. For the first case this waits 49000 -
        // 4000 = 45000 ms, which lands 49 s after the start.
        r.wait(c.lastSecondBefore * 1000 - 4000);
        r.engine.displayAdIfEnoughTimeHasPassed();
        EXPECT_TRUE(r.logged("ADS: " + c.remaining + " second(s) before I can display next ads."))
            << c.initialDelay;
        r.wait(1000);
        r.engine.displayAdIfEnoughTimeHasPassed();
        ScriptedNetwork& chartboostSdk = *r.nets.at("chartboost");
        EXPECT_EQ(chartboostSdk.calls.back(), "show");
        EXPECT_TRUE(r.engine.state().TRYING_TO_SHOW_AD);
        // The display event ends the attempt: the flag is cleared, the next ad is preloaded and
        // the ongoing delay takes over. That delay is 50 s by default, so 10 s later 40 are left.
        chartboostSdk.say(chartboost("didDisplay"));
        EXPECT_FALSE(r.engine.state().TRYING_TO_SHOW_AD);
        EXPECT_EQ(chartboostSdk.calls.back(), "preload");
        r.wait(10000);
        r.engine.displayAdIfEnoughTimeHasPassed();
        EXPECT_TRUE(r.logged("ADS: 40 second(s) before I can display next ads."));
    }
}

// Six shown ads bring the count to the frequency of 6, so the seventh request goes to news and the
// count returns to 0. With frequency 0 the seventh request is an ordinary show, and the count
// stays at 6 because that show is not answered here.
TEST(AdEngine, HouseNewsTakesTheSeventhPlaceUnlessSwitchedOff) {
    for (const int frequency : {6, 0}) {
        Rig r;
        AdsConfigs c = allNetworks();
        c.initialDelay = c.ongoingDelay = 0;
        c.showNewsEveryXad = frequency;
        r.running("chartboost", c);
        for (int i = 0; i < 6; ++i) r.showAd();
        EXPECT_EQ(r.engine.state().adCountSinceLastQuorvaneNews, 6);
        // Taken before the seventh request so that the difference below covers that request alone.
        const std::size_t shows = count(r.nets.at("chartboost")->calls, "show");
        r.engine.displayAdIfEnoughTimeHasPassed();
        EXPECT_EQ(r.newsShown, frequency ? 1 : 0) << frequency;
        EXPECT_EQ(count(r.nets.at("chartboost")->calls, "show") - shows, frequency ? 0u : 1u)
            << frequency;
        EXPECT_EQ(r.engine.state().adCountSinceLastQuorvaneNews, frequency ? 0 : 6) << frequency;
    }
}

// The count is reset even though nothing could be shown, so missing news does not leave the count
// standing at the limit.
TEST_F(AdEngineTest, NoNewsAvailableShowsNothingButStillResetsTheCount) {
    AdsConfigs c = allNetworks();
    c.initialDelay = c.ongoingDelay = 0;
    running("chartboost", c);
    for (int i = 0; i < 6; ++i) showAd();
    newsAvailable = false;
    engine.displayNewsIfYouCan();
    EXPECT_EQ(newsShown, 0);
    EXPECT_EQ(engine.state().adCountSinceLastQuorvaneNews, 0);
    EXPECT_TRUE(logged("ADS: displayNewsIfYouCan: No News available... "));
}

// A failure after a show request puts news in the ad's place and stamps the time as if an ad had
// been shown, so pacing starts again from there. The failed network stays in use for another 4000
// ms before the next one is chosen and preloaded.
TEST_F(AdEngineTest, FailureWhileShowingServesNewsAndMovesOnLater) {
    AdsConfigs c = allNetworks();
    c.initialDelay = 0;
    running("chartboost>revmob>admob", c);
    engine.displayAdIfEnoughTimeHasPassed();
    nets.at("chartboost")->say(chartboost("failed"));
    EXPECT_TRUE(logged("ADS: listener_chartboost: FAILED no fill"));
    EXPECT_EQ(newsShown, 1);
    EXPECT_EQ(engine.state().lastAdShownOn, device.nowSeconds());
    wait(3999);
    EXPECT_EQ(inUse(), "chartboost");
    wait(1);
    EXPECT_EQ(inUse(), "revmob");
    EXPECT_EQ(nets.at("revmob")->calls.back(), "preload");
}

// No ad has been requested here, so a failure only concerns preparation. admob is listed and
// therefore started, which is why it can speak at all while chartboost is in use.
TEST_F(AdEngineTest, FailureWhilePreparingOrOfAnotherNetworkShowsNoNews) {
    running("chartboost>admob");
    nets.at("admob")->say(failure("admob"));  // not the one in use: nothing
    nets.at("chartboost")->say(chartboost("failed"));  // preparing: no news
    EXPECT_EQ(newsShown, 0);
    wait(4000);
    EXPECT_EQ(inUse(), "admob");
}

// The first request leaves TRYING_TO_SHOW_AD set. The second finds it still set, marks the network
// as not started, serves news and moves on. Losing the mark is what makes the engine start
// chartboost a second time when the list comes round to it again.
TEST_F(AdEngineTest, UnansweredShowIsCaughtAtTheNextRequest) {
    AdsConfigs c = allNetworks();
    c.initialDelay = 0;
    running("chartboost>admob", c);
    engine.displayAdIfEnoughTimeHasPassed();  // never answered
    engine.displayAdIfEnoughTimeHasPassed();
    EXPECT_TRUE(logged("ADS: BAD. Last ad request didn't fire on this network... moving on"));
    EXPECT_FALSE(engine.state().networks.at("chartboost").INITIATED);
    EXPECT_EQ(newsShown, 1);
    wait(4000);
    EXPECT_EQ(inUse(), "admob");
    nets.at("admob")->say(failure("admob"));  // back to chartboost: started again
    wait(4000);
    EXPECT_EQ(inUse(), "chartboost");
    EXPECT_EQ(count(nets.at("chartboost")->calls, "start cb-id"), 2u);
}

// Each failure moves one place along the list 4000 ms later, and the third returns to chartboost.
// The report follows 2000 ms after that return, with the networks joined by semicolons. The second
// full round adds no report.
TEST_F(AdEngineTest, WrapAroundIsReportedOnce2000MsLater) {
    running("chartboost>revmob>admob");
    for (const char* network : {"chartboost", "revmob", "admob"}) {
        nets.at(network)->say(failure(network));
        wait(4000);
    }
    EXPECT_EQ(inUse(), "chartboost");
    wait(1999);
    EXPECT_TRUE(reports.empty());
    wait(1);
    EXPECT_EQ(reports, std::vector<std::string>{"chartboost;revmob;admob"});
    EXPECT_TRUE(logged("ADS: Reporting full cycle of networks as: chartboost;revmob;admob"));
    for (const char* network : {"chartboost", "revmob", "admob"}) {
        nets.at(network)->say(failure(network));
        wait(4000);
    }
    wait(2000);
    EXPECT_EQ(reports.size(), 1u);
}

// The only network follows itself: it is chosen again after 4000 ms and the report comes 2000 ms
// later, hence the wait of 6000.
TEST_F(AdEngineTest, OneNetworkListThatFailsWrapsAround) {
    running("chartboost");
    nets.at("chartboost")->say(chartboost("failed"));
    wait(6000);
    EXPECT_EQ(inUse(), "chartboost");
    EXPECT_EQ(reports, std::vector<std::string>{"chartboost"});
}

TEST_F(AdEngineTest, EmptyListRetriesEvery10SecondsAndServesNews) {
    AdsConfigs c = allNetworks();
    c.initialDelay = 0;
    // Neither name belongs to a network, so the list is empty and the choice made 4000 ms after
    // the start finds nothing.
    running("nothing>configured", c);
    engine.displayAdIfEnoughTimeHasPassed();
    EXPECT_TRUE(logged("ADS: networkInUse is nil... going for news instead"));
    EXPECT_EQ(newsShown, 1);
    engine.reconfigAdsNetworkPriority("vungle");
    // A new list does not hurry the retry, which is set 10 s after the failed choice. That choice
    // fell at 4000 ms, so the retry is due at 14000: 13999 still gives "none".
    wait(9999);
    EXPECT_EQ(inUse(), "none");
    wait(1);
    EXPECT_EQ(inUse(), "vungle");
}

// Dropping every network takes effect at once, without the 4000 ms delay, and requests go to news
// for as long as the list stays empty. Both delays are 0 so that pacing does not hold back any of
// the requests.
TEST_F(AdEngineTest, ListNamingNoConfiguredNetworkHandsRequestsToHouseNews) {
    AdsConfigs c = allNetworks();
    c.initialDelay = c.ongoingDelay = 0;
    running("chartboost>admob", c);
    ASSERT_EQ(inUse(), "chartboost");
    engine.reconfigAdsNetworkPriority("foo");
    EXPECT_EQ(inUse(), "none");
    EXPECT_TRUE(logged("ADS: no listed network is configured; house news in place of ads until one is"));
    engine.displayAdIfEnoughTimeHasPassed();
    EXPECT_TRUE(logged("ADS: networkInUse is nil... going for news instead"));
    EXPECT_EQ(newsShown, 1);
    wait(60000);
    engine.displayAdIfEnoughTimeHasPassed();
    EXPECT_EQ(newsShown, 2);
    EXPECT_EQ(count(nets.at("chartboost")->calls, "show"), 0u);

    // A later list that names a configured network brings the ads back.
    engine.reconfigAdsNetworkPriority("admob");
    wait(4000);
    EXPECT_EQ(inUse(), "admob");
    engine.displayAdIfEnoughTimeHasPassed();
    EXPECT_EQ(nets.at("admob")->calls.back(), "show");
}

// Each kind is told apart by its effects: a shown event raises the news count to 1, a failure
// moves on to chartboost after 4000 ms, and an Info event does neither.
TEST(AdEngine, ListenersSortEventsIntoShownFailedAndLogOnly) {
    enum Kind { Shown, Failed, Info };
    struct Case {
        std::string network;
        AdEvent event;
        Kind kind;
        std::string logLine;
        // Set for the failures after which the network must be started anew: an iads error and a
        // revmob session that did not start.
        bool marksNotStarted = false;
    };
    // The member pointer picks the one field to fill, so each row states only what its network's
    // listener reads.
    auto ev = [](std::string AdEvent::*field, const char* v, bool error = false) {
        AdEvent e;
        e.*field = v;
        e.isError = error;
        return e;
    };
    const Case cases[] = {
        {"chartboost", ev(&AdEvent::response, "didDisplay"), Shown,
         "ADS: listener_chartboost: didDisplay "},
        {"chartboost", ev(&AdEvent::response, "cached"), Info, "ADS: listener_chartboost: cached "},
        {"admob", ev(&AdEvent::phase, "shown"), Shown, "ADS: listener_admob: shown "},
        {"admob", ev(&AdEvent::phase, "loaded"), Info, "ADS: listener_admob: loaded "},
        {"admob", ev(&AdEvent::response, "No fill", true), Failed, "ADS: listener_admob: FAILED No fill"},
        {"iads", ev(&AdEvent::phase, "anything"), Shown, "ADS: listener_iads: shown "},
        {"iads", ev(&AdEvent::response, "x", true), Failed, "ADS: listener_iads: FAILED x", true},
        {"vungle", ev(&AdEvent::type, "adEnd"), Shown, "ADS: listener_vungle: adEnd "},
        {"vungle", ev(&AdEvent::type, "cachedAdAvailable"), Info,
         "ADS: listener_vungle: cachedAdAvailable "},
        {"revmob", ev(&AdEvent::type, "adClicked"), Shown, "ADS: listener_revmob: adClicked "},
        {"revmob", ev(&AdEvent::type, "adClosed"), Shown, "ADS: listener_revmob: adClosed "},
        {"revmob", ev(&AdEvent::type, "adDisplayed"), Info, "ADS: listener_revmob: adDisplayed "},
        {"revmob", ev(&AdEvent::type, "sessionNotStarted"), Failed,
         "ADS: listener_revmob: SESSION FAILED ", true},
        {"revmob", ev(&AdEvent::type, "adNotReceived"), Failed,
         "ADS: listener_revmob: FAILED - adNotReceived "},
        {"adbuddiz", ev(&AdEvent::value, "didShowAd"), Shown, "ADS: listener_adbuddiz: didShowAd "},
        {"adbuddiz", ev(&AdEvent::value, "didCacheAd"), Info, "ADS: listener_adbuddiz: didCacheAd "},
        {"adbuddiz", ev(&AdEvent::value, "didFailToShowAd"), Failed,
         "ADS: listener_adbuddiz: FAILED - didFailToShowAd "},
    };
    for (const Case& t : cases) {
        Rig r;
        // iads is listed only on an iPad of the apple market, so every row runs under that setup.
        r.device.info().model = "iPad";
        AdsConfigs c = allNetworks();
        c.market = "apple";
        // In the chartboost rows the next network is chartboost again, so a move would not be
        // visible there. Failures are therefore tested on the other networks.
        r.running(t.network + ">chartboost", c);
        r.nets.at(t.network)->say(t.event);
        const std::string what = t.network + " " + t.logLine;
        EXPECT_TRUE(r.logged(t.logLine)) << what;
        EXPECT_EQ(r.engine.state().adCountSinceLastQuorvaneNews, t.kind == Shown ? 1 : 0) << what;
        EXPECT_EQ(r.engine.state().networks.at(t.network).INITIATED, !t.marksNotStarted) << what;
        r.wait(4000);
        EXPECT_EQ(r.inUse(), t.kind == Failed ? "chartboost" : t.network) << what;
    }
}

TEST_F(AdEngineTest, DelaysChangeAsTheServerSays) {
    configure(allNetworks());
    engine.startAdEngine();
    // The arguments are milliseconds and the state holds seconds, so 90500 becomes 90.5.
    engine.reconfigAdsTimerDelays(20000, 90500);  // 50 s and 50 s: the first branch wins
    EXPECT_EQ(engine.state().currentDelayInEffect, 20);
    EXPECT_TRUE(logged("ADS: Delays updated to initial=20, ongoing=90.5"));
    wait(20000);
    engine.displayAdIfEnoughTimeHasPassed();
    EXPECT_EQ(engine.state().networkInUse.value_or(""), "chartboost");
    // A displayed ad switches pacing from the initial delay of 20 s to the ongoing one of 90.5 s.
    nets.at("chartboost")->say(chartboost("didDisplay"));
    EXPECT_EQ(engine.state().currentDelayInEffect, 90.5);
    // The delay in effect, 90.5, no longer equals the initial one, so it follows the second
    // argument. The new initial delay is only stored.
    engine.reconfigAdsTimerDelays(30000, 60000);  // now the ongoing delay is in effect
    EXPECT_EQ(engine.state().currentDelayInEffect, 60);
    EXPECT_EQ(engine.state().initialDelayBetweenAds, 30);
}

// A network in use that is still listed keeps its turn, and the next one is found from its place
// in the new list. chartboost is now last, so its failure leads round to admob.
TEST_F(AdEngineTest, NewListWhileRunning) {
    running("chartboost>revmob>admob");
    engine.reconfigAdsNetworkPriority("admob>chartboost");  // still listed: carries on
    nets.at("chartboost")->say(chartboost("failed"));
    wait(4000);
    EXPECT_EQ(inUse(), "admob");  // first of the list after a wrap from the last
    engine.reconfigAdsNetworkPriority("vungle>adbuddiz");  // dropped: the head takes over
    EXPECT_TRUE(logged("ADS: admob is no longer listed; moving on"));
    wait(4000);
    EXPECT_EQ(inUse(), "vungle");
    // vungle was not on the list at the start, so it is started only when chosen, just before its
    // preload. The extra parentheses keep the macro from splitting the braces at the comma.
    EXPECT_EQ(nets.at("vungle")->calls, (std::vector<std::string>{"start vungle-id", "preload"}));
}

// Zero is a valid frequency and switches news off, while a negative number or no value leaves the
// setting as it was.
TEST_F(AdEngineTest, NewsFrequencyAloneLeavesTheRestAlone) {
    configure(allNetworks());
    engine.reconfigAdsNewsFrequency(0);
    EXPECT_EQ(engine.state().QuorvaneNewsFrequency, 0);
    engine.reconfigAdsNewsFrequency(-3);
    engine.reconfigAdsNewsFrequency(std::nullopt);
    EXPECT_EQ(engine.state().QuorvaneNewsFrequency, 0);
    EXPECT_EQ(engine.state().delayBetweenAds, 50);
    EXPECT_EQ(engine.state().networkPriorityList.size(), 5u);
}

// The engine is configured but not started, and still the resume event reaches chartboost.
// Suspending is accepted but passes nothing on.
TEST_F(AdEngineTest, ResumeRestartsChartboostsSession) {
    configure(allNetworks());
    EXPECT_TRUE(engine.systemEvent("applicationSuspend"));
    EXPECT_TRUE(engine.systemEvent("applicationResume"));
    EXPECT_EQ(nets.at("chartboost")->calls, std::vector<std::string>{"resume"});
    EXPECT_TRUE(logged("ADS: systemEvent: applicationResume "));
}

// Each entry is put in front as a newline, the text, a newline and "==".
TEST_F(AdEngineTest, DevlogsKeepTheNewestFirstAndDropOldText) {
    engine.log("first");
    engine.log("second");
    EXPECT_EQ(engine.state().devlogs, "\nsecond\n==\nfirst\n==");
    for (int i = 0; i < 400; ++i) engine.log("line " + std::to_string(i));
    // The 402 entries come to about 4700 characters, so trimming must have taken place. The
    // allowance of 20 leaves room for one entry, the longest being 12 characters.
    EXPECT_LE(engine.state().devlogs.size(), 3000u + 20u);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the newest line.
    EXPECT_EQ(engine.state().devlogs.rfind("\nline 399\n==", 0), 0u);
}

// Goes through configuring, starting, resuming, a failure and the move to the next network, then
// searches both the logger's lines and the engine's own devlogs.
TEST_F(AdEngineTest, TheSignatureIsNeverLogged) {
    running("chartboost>revmob");
    engine.systemEvent("applicationResume");
    nets.at("chartboost")->say(chartboost("failed"));
    wait(10000);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("cb-signature-secret"), std::string::npos) << line;
    EXPECT_EQ(engine.state().devlogs.find("cb-signature-secret"), std::string::npos);
}

}  // namespace
}  // namespace dv
