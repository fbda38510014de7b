// The ad engine and the publisher's server: settings a served configuration
// changes, and the full-cycle report on its way to the server.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "engine/settings.h"
#include "game/game.h"
#include "game/service_modules.h"
#include "services/backbone/keys.h"
#include "services/backbone/server_string.h"
#include "support/backbone_recipes.h"
#include "support/default_settings.h"
#include "support/game_harness.h"
#include "support/loopback_http_server.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace dv::test {
namespace {

// The default settings with the test's key recipes.
std::map<std::string, std::string> settingsWithTestRecipes() {
    std::string error;
    auto base = Settings::parse(defaultSettingsText(), &error);
    auto recipes = Settings::parse(kTestRecipeToml, &error);
    EXPECT_TRUE(base && recipes) << error;
    std::map<std::string, std::string> out = base->all();
    for (const auto& [k, v] : recipes->all()) out[k] = v;
    return out;
}

// The pairs signed as the publisher's server signs them.
std::string signedConfig(const std::string& pairs) {
    const Logger quiet{[](std::string_view) {}};
    const backbone::ServerRecord record = backbone::splitServerString(pairs);
    return pairs + ":NEW_SERVER_CONFIG_KEY=" +
           backbone::generateServerKey(record, testConfigRecipe(), quiet);
}

TEST(AdsFromTheServer, ServedConfigurationReconfiguresTheEngine) {
    HarnessOptions o;
    o.settings = settingsWithTestRecipes();
    GameHarness h(o);
    h.launchIntoGame();
    Shell& s = h.shell();
    ASSERT_TRUE(s.context.modules->ads);
    const AdEngineState& ads = s.context.modules->ads->state();
    ASSERT_EQ(ads.currentDelayInEffect, 50);

    onServerConfigReceived(s, "7",
                           signedConfig("NEW_SERVER_CONFIG=7:AD_FREQUENCY_INITIAL=20000:"
                                        "AD_FREQUENCY_ONGOING=90000:AD_NETWORK_PRILIST="
                                        "admob>revmod>unknownnet:AD_FREQUENCY_NEWS=2"));
    EXPECT_TRUE(h.logged("ADS: Delays updated to initial=20, ongoing=90"));
    // Both old delays were 50 s: the new initial delay applies to the next ad.
    EXPECT_EQ(ads.currentDelayInEffect, 20);
    EXPECT_EQ(ads.delayBetweenAds, 90);
    EXPECT_EQ(ads.networkPriorityList, (std::vector<std::string>{"admob", "revmob"}));
    EXPECT_TRUE(h.logged("ADS: Discarding network unknownnet (not configured for this build/version)"));
    EXPECT_EQ(ads.QuorvaneNewsFrequency, 2);
    // Chartboost was in use and is no longer listed: the head of the new list.
    h.wait(4000);
    EXPECT_EQ(ads.networkInUse.value_or(""), "admob");

    onServerConfigReceived(s, "8", signedConfig("NEW_SERVER_CONFIG=8:AD_FREQUENCY_NEWS=0"));
    EXPECT_EQ(ads.QuorvaneNewsFrequency, 0);
    EXPECT_EQ(ads.delayBetweenAds, 90);
    EXPECT_EQ(ads.networkPriorityList, (std::vector<std::string>{"admob", "revmob"}));
}

TEST(AdsFromTheServer, FullCycleReachesThePublishersServer) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply{200, ""};
    });
    TempDir dir;
    std::string settings = defaultSettingsWithServer(server.url("/backbone/"));
    settings = std::regex_replace(settings, std::regex("= \"show\""), "= \"fail\"");
    std::ofstream(dir / "settings.toml") << settings;

    std::string script = "wait 7300\n";
    for (int i = 0; i < 6; ++i) script += "tap 512 320\n";
    script += "wait 50000\n";
    // Each failing network needs a request to fail its show; the list wraps after five.
    for (int i = 0; i < 12; ++i) script += "tap 920 580\nwait 600\ntap 110 550\nwait 5000\n";
    std::ofstream(dir / "script.txt") << script;

    const ProgramResult r =
        runProgram({"--headless", "--settings", (dir / "settings.toml").string(), "--data-dir",
                    (dir / "data").string(), "--script", (dir / "script.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    int cycled = 0;
    for (const auto& request : server.requests())
        if (request.body.find("CUSTOM_PRI=ADS_CYCLED") != std::string::npos) {
            ++cycled;
            EXPECT_NE(request.body.find("CUSTOM_SEC=chartboost%3brevmob%3badmob%3badbuddiz%3bvungle"),
                      std::string::npos)
                << request.body;
        }
    EXPECT_EQ(cycled, 1) << r.err;
}

}  // namespace
}  // namespace dv::test
