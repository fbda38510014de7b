// Real games, headless, against the server with targeted releases and an
// experiment: only the players a release names get it, each player of an
// experiment gets its arm's configuration, and the experiment's page counts the
// returns the players made on later days of the device clock (--now).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <thread>

#include "engine/files.h"
#include "support/program_runner.h"
#include "support/publisher_server_fixture.h"
#include "tools/publish/server/targeting.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

// Starts the game as several players against one running server, then checks from its error output
// and the exported experiment rows who got which configuration. Server and game share the
// fixture's clock: the server reads it through a hook and play() passes it with --now, so setting
// it moves both to a later day. The tests publish their release or experiment first, then call
// start(), then play(). A player who plays again keeps the same data folder and seed, and so
// carries on from earlier starts.
constexpr long long kDay = 86400;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class GameAgainstTargetedServer : public ::testing::Test {
protected:
    // Has to come before play(), which hands the game the game.toml written here; the file holds
    // the server's address, so it is written once the server is up.
    void start() {
        publish::server::ServerHooks hooks;
        hooks.clock = [this] { return clock.load(); };
        server.start(hooks);
        Files::writeAtomic(server.dir / "game.toml", test::gameSettingsFor(server.baseUrl()));
    }
    // One start of the game by `player` (its own data folder and device id) at the
    // server's time.
    test::ProgramResult play(const std::string& player, const std::vector<std::string>& extra = {}) {
        Files::writeAtomic(server.dir / "script.txt", "wait 3000\n");
        // The size is read before the insertion, so the first player gets seed 11, the second 12.
        // try_emplace leaves a known player's entry alone, so later starts reuse the same seed.
        const std::string seed = std::to_string(seeds.try_emplace(player, 11 + seeds.size()).first->second);
        std::vector<std::string> args = {"--headless", "--seed", seed, "--script", (server.dir / "script.txt").string(),
                                         "--settings", (server.dir / "game.toml").string(), "--data-dir",
                                         (server.dir / player).string(), "--now", std::to_string(clock.load())};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::runProgram(args);
    }
    // The device id the last report came from.
    std::string lastDevice() const {
        const auto rows = server.reports();
        return rows.empty() ? "" : rows.back().at("device");
    }

    std::map<std::string, std::size_t> seeds;
    // Atomic because a test moves it while the running server may read it. Declared before the
    // server, so it is destroyed after it and the hook never reads a dead clock.
    std::atomic<long long> clock{test::systemNow()};
    test::PublisherServerFixture server;
};

TEST_F(GameAgainstTargetedServer, ReleaseForOneMarketAndLanguageReachesOnlyThosePlayers) {
    const auto released = server.publish("release", {"--markets", "amazon", "--languages", "pt", "NEWSLIST_SEC_DELTA=120"});
    ASSERT_EQ(released.status, 0) << released.err;
    start();
    struct Case {
        const char* player;
        std::vector<std::string> options;
        bool gets;
    };
    // The first two players each miss one condition, market or language, so a release that needed
    // only one of them to match would fail here.
    const Case cases[] = {
        {"google-pt", {"--market", "google", "--lang", "pt"}, false},
        {"amazon-ja", {"--market", "amazon", "--lang", "ja"}, false},
        {"amazon-pt", {"--market", "amazon", "--lang", "pt"}, true},
    };
    for (const Case& c : cases) {
        const auto run = play(c.player, c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(has(run.err, "SERVER CONFIG: We received new configs v=1"), c.gets) << c.player << "\n" << run.err;
    }

}

TEST_F(GameAgainstTargetedServer, ScheduledReleaseWaitsForItsTime) {
    const std::string at = std::to_string(clock + 2 * 3600);
    ASSERT_EQ(server.publish("release", {"--start", at, "NEWSLIST_SEC_DELTA=120"}).status, 0);
    start();
    EXPECT_TRUE(has(play("early").err, "No need to update our server configs"));
    // Lands exactly on the release's start, so the start second itself must already count as open.
    clock += 2 * 3600;
    const auto later = play("early");
    EXPECT_TRUE(has(later.err, "SERVER CONFIG: We received new configs v=1 ")) << later.err;
}

TEST_F(GameAgainstTargetedServer, ExperimentPlayersGetTheirArmAndTheirReturnsOnLaterDaysAreCounted) {
    const auto started = server.publish(
        "experiment", {"start", "ads", "--arm", "A=NEWSLIST_SEC_DELTA=120", "--arm", "B=NEWSLIST_SEC_DELTA=600"});
    ASSERT_EQ(started.status, 0) << started.err;
    ASSERT_EQ(server.setPassword().status, 0);
    start();
    const long long day0 = clock;
    const std::vector<std::string> players = {"p0", "p1", "p2", "p3", "p4", "p5"};
    std::map<std::string, int> armOf;
    for (const std::string& p : players) {
        const auto first = play(p);
        ASSERT_EQ(first.status, 0) << first.err;
        // Works out the arm from the reported device id, apart from the server's answer. Arm 0
        // must then receive version 1 and arm 1 version 2.
        const int arm = publish::server::experimentArm("qx.dv1", "ads", lastDevice(), publish::server::kWholeShare, 2);
        ASSERT_GE(arm, 0);
        armOf[p] = arm;
        EXPECT_TRUE(has(first.err, "SERVER CONFIG: We received new configs v=" + std::to_string(1 + arm) + " "))
            << p << "\n" << first.err;
        // The same day again, now with the arm's configuration in force.
        const auto again = play(p);
        EXPECT_TRUE(has(again.err, "No need to update our server configs")) << again.err;
    }
    std::set<int> arms;
    for (const auto& [p, arm] : armOf) arms.insert(arm);
    // With an empty arm the comparison below would say nothing about keeping the two apart.
    ASSERT_EQ(arms.size(), 2u) << "the six players all fell in one arm";

    clock = day0 + kDay;
    for (const char* p : {"p0", "p1", "p2"}) ASSERT_EQ(play(p).status, 0);
    clock = day0 + 7 * kDay;
    for (const char* p : {"p0", "p3"}) ASSERT_EQ(play(p).status, 0);
    // Moves past the last day played before the page is read, so day 7 is over.
    clock = day0 + 8 * kDay;

    const auto rows = server.exportedRows(server.logIn(), "experiment-ads");
    std::map<std::pair<std::string, std::string>, std::pair<long long, double>> cells;
    // Row 0 is the heading. The others are keyed by measure and arm label, and an empty value is
    // read as 0.
    for (std::size_t r = 1; r < rows.size(); ++r)
        cells[{rows[r][0], rows[r][1]}] = {std::stoll(rows[r][2]), rows[r][3].empty() ? 0 : std::stod(rows[r][3])};
    for (int arm = 0; arm < 2; ++arm) {
        const std::string label = arm == 0 ? "A (v1)" : "B (v2)";
        long long members = 0, day1 = 0, day7 = 0, starts = 0;
        for (const auto& [p, a] : armOf) {
            if (a != arm) continue;
            ++members;
            day1 += p == "p0" || p == "p1" || p == "p2";
            day7 += p == "p0" || p == "p3";
            // The 1 stands for day 0, when each player started twice but only one start is
            // expected to count. p0 comes to 3, p4 to 1.
            starts += 1 + (p == "p0" || p == "p1" || p == "p2") + (p == "p0" || p == "p3");
        }
        const auto counted = [&](const char* measure) {
            const auto& [n, value] = cells.at({measure, label});
            // The page gives a value per player, so multiplying by the player count restores the
            // total: 2 of 3 back is 0.667, times 3 is 2.001, rounded to 2.
            return std::llround(value * static_cast<double>(n));
        };
        EXPECT_EQ(cells.at({"Starts per player", label}).first, members) << label;
        EXPECT_EQ(counted("Starts per player"), starts) << label;
        EXPECT_EQ(counted("Back on day 1"), day1) << label;
        EXPECT_EQ(counted("Back on day 7"), day7) << label;
    }

    // Stopping keeps B: every player of the experiment gets B's configuration next.
    ASSERT_EQ(server.publish("experiment", {"stop", "ads", "--keep", "B"}).status, 0);
    // The server keeps running while the command stops the experiment; the pause leaves it time to
    // take up the change before p0 asks.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    for (const std::string& p : players) {
        const auto after = play(p);
        EXPECT_TRUE(has(after.err, "SERVER CONFIG: We received new configs v=3 ")) << p << "\n" << after.err;
    }
}

}  // namespace
}  // namespace dv
