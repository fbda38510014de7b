/*
 * Launches the game under different markets, clocks, save files and service hooks and checks what
 * the start does with them. Choices go into HarnessOptions before the harness is built, and the
 * wiring hook puts in recorders early enough to catch calls made during the launch itself.
 * launch() stops at the splash screen, while launchIntoGame() goes on into play. The last test
 * takes the data folder away during play.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "game/save_file.h"
#include "support/game_harness.h"

namespace dv {
namespace {

using test::GameHarness;
using test::HarnessOptions;

// ads and news are the switches expected after the launch: nook has neither, samsung has news
// without ads.
struct MarketCase {
    const char* market;
    bool ads, news;
};

// Readable test names.
void PrintTo(const MarketCase& c, std::ostream* os) { *os << c.market; }

class StartupMarkets : public ::testing::TestWithParam<MarketCase> {};

TEST_P(StartupMarkets, SwitchOffRulesFollowTheMarket) {
    const MarketCase& c = GetParam();
    HarnessOptions o;
    o.market = c.market;
    GameHarness h(o);
    h.launch();
    const GameContext& ctx = h.shell().context;
    EXPECT_EQ(ctx.market, c.market);
    EXPECT_EQ(ctx.useAds, c.ads);
    EXPECT_EQ(ctx.useNews, c.news);
    // The backbone and the carousel stay on in all four markets; only ads and news vary.
    EXPECT_TRUE(ctx.useBackbone);
    EXPECT_TRUE(ctx.useCarousel);
}

// The lambda names each case after its market, which gives
// Markets/StartupMarkets.SwitchOffRulesFollowTheMarket/nook, for example. GoogleTest requires
// these suffixes to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Markets, StartupMarkets,
                         ::testing::Values(MarketCase{"google", true, true},
                                           MarketCase{"apple", true, true},
                                           MarketCase{"nook", false, false},
                                           MarketCase{"samsung", false, true}),
                         [](const auto& info) { return std::string(info.param.market); });

TEST(Startup, ContextValuesAndTheRightsYear) {
    GameHarness h;
    h.launch();
    const GameContext& ctx = h.shell().context;
    EXPECT_EQ(ctx.GAMEVERSION, 6);
    EXPECT_EQ(ctx.SHORTCODE, "qx.dv1");
    EXPECT_EQ(ctx.newsNextIndex, -1);
    const std::string notice = h.stage().get(h.shell().objects.rightsNotice)->text;
    // The dash and the space pin the year as the end of a range, so a 2026 elsewhere in the notice
    // would not pass.
    EXPECT_NE(notice.find("-2026 "), std::string::npos) << notice;
    EXPECT_TRUE(h.showsText(notice));  // on the splash screen

    HarnessOptions later;
    // The year follows the game's clock and not a fixed text: started in 2030, the same notice
    // must end its range there.
    later.startSeconds = 1893456000;  // 2030-01-01
    GameHarness h2030(later);
    h2030.launch();
    EXPECT_NE(h2030.stage().get(h2030.shell().objects.rightsNotice)->text.find("-2030 "),
              std::string::npos);
}

TEST(Startup, StoredConfigurationIsAppliedAgainUnlessItsVersionIsZero) {
    // Both saves carry content, so the version alone decides: 0 is passed over, and 7 reaches the
    // callback as the text "7".
    for (const std::int64_t version : {0, 7}) {
        GameContext saved;
        saved.serverConfigVersion = version;
        saved.serverConfigContent = "cfg";
        std::vector<std::string> applied;
        HarnessOptions o;
        o.saveFile = serializeState(SharedState{}, saved);
        // The callback is set through the wiring because the stored configuration is applied
        // during the launch; one set afterwards would miss it.
        o.wiring = [&applied](Shell& s) {
            s.context.processServerConfigurations = [&applied](const std::string& v,
                                                               const std::string& c) {
                applied.push_back(v + "|" + c);
            };
        };
        GameHarness h(o);
        h.launch();
        EXPECT_EQ(applied, version == 0 ? std::vector<std::string>{}
                                        : std::vector<std::string>{"7|cfg"});
    }
}

TEST(Startup, ConfigurationCallbackTakesOnlyNewerVersions) {
    GameHarness h;
    h.launch();
    Shell& s = h.shell();
    std::vector<std::string> applied;
    s.context.serverConfigVersion = 5;
    s.context.processServerConfigurations = [&](const std::string& v, const std::string& c) {
        applied.push_back(v + "|" + c);
    };
    // The held version is 5, so an equal, an older, a non-numeric and an empty version are
    // refused, and so is 6 without content.
    onServerConfigReceived(s, "5", "same");
    onServerConfigReceived(s, "4", "older");
    onServerConfigReceived(s, "x", "bad");
    onServerConfigReceived(s, "", "bad");
    onServerConfigReceived(s, "6", "");
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(h.logged("SERVER CONFIG: Weird: we got v=5 from server but we have it already "
                         "(or something newer) ... I'll ignore it."));
    // This also shows that the empty 6 above did not raise the held version; otherwise this 6
    // would be refused as not newer.
    onServerConfigReceived(s, "6", "newer");
    EXPECT_EQ(applied, std::vector<std::string>{"6|newer"});
    EXPECT_TRUE(h.logged("SERVER CONFIG: We received new configs v=6 (we had v= 5)"));
}

TEST(Startup, ServiceCallsHappenAtTheirPlacesAndTimes) {
    for (const char* market : {"google", "nook"}) {
        std::vector<std::string> calls;
        HarnessOptions o;
        o.market = market;
        o.wiring = [&calls](Shell& s) {
            ServiceCalls& c = s.context.services;
            EventLoop& loop = s.platform.loop;
            // Each callback takes its own copy of note, because the local one ends with the wiring
            // function while the callbacks run later. What it refers to, calls and the shell's
            // loop, outlives that function.
            auto note = [&calls, &loop](const std::string& what) {
                calls.push_back(what + "@" + std::to_string(loop.nowMs()));
            };
            c.configAdEngine = [note] { note("configAdEngine"); };
            c.startAdEngine = [note] { note("startAdEngine"); };
            c.callHomeInitial = [note](const std::string& v) { note("callHomeInitial " + v); };
            s.context.resetCarousel = [note] { note("resetCarousel"); };
        };
        GameHarness h(o);
        h.launch();
        // Just long enough for the ad engine, which starts at 6000 ms on google; on nook neither
        // ad call may have appeared by then.
        h.wait(6000);
        const std::vector<std::string> expected =
            std::string(market) == "nook"
                ? std::vector<std::string>{"resetCarousel@0", "callHomeInitial NA@0"}
                : std::vector<std::string>{"configAdEngine@0", "resetCarousel@0",
                                           "callHomeInitial NA@0", "startAdEngine@6000"};
        EXPECT_EQ(calls, expected) << market;
        // No save file was given, so the load is tried and gives up, and the service calls are
        // made all the same.
        EXPECT_TRUE(h.logged("Performing Load"));
        EXPECT_TRUE(h.logged("Loading error. stoping"));
    }
}

TEST(Startup, LoadedSoundSettingRedrawsTheAudioIcon) {
    SharedState saved;
    saved.soundOn = false;
    HarnessOptions o;
    o.saveFile = serializeState(saved, GameContext{});
    GameHarness h(o);
    h.launchIntoGame();
    EXPECT_FALSE(h.shell().soundOn);
    // The file name carries the value of the flag, so the icon has to be set again once the save
    // has been read.
    EXPECT_EQ(h.stage().get(h.shell().objects.audioIcon)->file, "core/audio_false.png");
}

TEST(DataFolder, RemovedWhileRunningIsNotMadeAgainAndThatIsSaidOnce) {
    test::GameHarness h;
    h.launchIntoGame();
    std::filesystem::remove_all(h.documentsDir());
    // Three rounds of tapping, waiting and redrawing give the game repeated occasions to notice
    // the missing folder, so a message logged each time would be counted more than once.
    for (int i = 0; i < 3; ++i) {
        h.tap(512, 320);
        h.wait(1000);
        h.shell().renderView();
    }
    EXPECT_FALSE(std::filesystem::exists(h.documentsDir()));
    int said = 0;
    // A true comparison converts to 1, so said ends up as the number of matching log lines.
    for (const std::string& line : h.logLines())
        said += line == "FILES: the data folder is gone; the game plays on without saving.";
    EXPECT_EQ(said, 1);
}

}  // namespace
}  // namespace dv
