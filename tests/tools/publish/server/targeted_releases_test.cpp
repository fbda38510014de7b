// Releases for some players only, on both databases: lists of markets and
// languages, a share drawn per device that keeps its players as it grows, a start
// time, and experiments whose arms each get their own configuration, whose outcomes
// the dashboard counts arm by arm, and whose kept arm goes to all their players.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include "support/postgres_cluster.h"
#include "support/publisher_server_fixture.h"
#include "tools/publish/server/targeting.h"

namespace dv {
namespace {

using test::Backend;
using test::ReportOrigin;

// Exercises a publisher server end to end: each test publishes releases or an experiment through
// the command line, starts the server with a clock it can move, posts game reports and reads the
// configuration version out of each answer. The fixture owns the database, the clock and the
// server, and runs every test once per backend. Releases made before start are met at once; one
// made or widened while the server runs needs refreshed() before the next reports. A report states
// the version its player holds, so the tests play a player taking an update by sending the new
// number next time.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The configuration version an answer carries; 0 for none.
long long versionOf(const std::string& answer) {
    // The prefix is 18 characters long, so substr(18) begins at the version number; stoll stops at
    // the first character that is not a digit, so whatever follows the number does no harm.
    if (!answer.starts_with("NEW_SERVER_CONFIG=")) return 0;
    return std::stoll(answer.substr(18));
}

// Gives each index its own stable id, so a test can name the same player again later: device(1) is
// "dev7919x" and device(2) is "dev15838x".
std::string device(int i) { return "dev" + std::to_string(i * 7919) + "x"; }

// The clock the server stamps reports and draws the dashboard by; tests move it.
struct TestClock {
    // Atomic because the server reads it through the hook while the test thread moves it.
    std::atomic<long long> now{1'780'000'000};  // well after the start of any release made by a command
    publish::server::ServerHooks hooks() {
        publish::server::ServerHooks h;
        // The hook keeps a pointer to this object, so the clock must outlive any server started
        // with it.
        h.clock = [this] { return now.load(); };
        return h;
    }
};

class TargetedReleases : public ::testing::TestWithParam<Backend> {
protected:
    // A fresh database of the backend ("" is SQLite in the data folder), or nothing
    // when PostgreSQL is not installed here.
    std::optional<std::string> freshDatabase() {
        // A file in the fixture's own folder, not a private one of the server, so that a second
        // server can be opened on the same address.
        if (GetParam() == Backend::Sqlite) return shared.path().string() + "/shared.sqlite";
        std::string why;
        test::PostgresCluster* cluster = test::PostgresCluster::shared(&why);
        if (!cluster) return std::nullopt;
        return cluster->newDatabase();
    }
    // Only builds the fixture on a fresh database and reports whether there was one. The tests
    // call server->start themselves, mostly after publishing, so that the first report already
    // meets the releases.
    bool startServer() {
        const auto database = freshDatabase();
        if (!database) return false;
        address = *database;
        server = std::make_unique<test::PublisherServerFixture>(address);
        return true;
    }
    std::vector<std::string> post(const std::vector<std::string>& bodies) const {
        return test::postReports(server->port(), bodies);
    }
    std::string postOne(const std::string& body) const { return post({body}).front(); }
    // ASSERT_EQ needs a function returning void, and on failure it leaves this helper only: the
    // test is marked failed but runs on.
    void release(const std::vector<std::string>& args) const {
        const auto r = server->publish("release", args);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Waits out the server's release refresh (50 ms in the tests), then lets one
    // report make it reload, so the reports that follow all meet the new releases.
    void refreshed(int port = 0) const {
        // Three times the refresh interval, to leave slack on a slow machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // The warm-up player claims version 999999, far above the few versions released here, so
        // it does not mix with the players counted under real versions. Port 0 stands for the
        // fixture's own server.
        test::postReports(port ? port : server->port(), {test::gameReport("warm-up", "Hi", "NA", 999999, clock.now)});
    }

    test::TempDir shared;
    std::string address;
    TestClock clock;
    // Declared last so that it is destroyed first: the clock its hooks point at and the folder
    // holding the SQLite file are still there while the server goes down.
    std::unique_ptr<test::PublisherServerFixture> server;
};

// A macro rather than a method because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave the helper and the test would go on without a server.
#define START_OR_SKIP()                                                   \
    if (!startServer()) GTEST_SKIP() << "PostgreSQL is not available here"

// The three releases become versions 1, 2 and 3 in the order they are made. A player gets the
// newest one that admits them, and a release admits only players who match all of its lists.
TEST_P(TargetedReleases, ReleaseForSomeMarketsAndLanguagesReachesOnlyThoseAndOthersKeepTheOneBefore) {
    START_OR_SKIP();
    release({"NEWSLIST_SEC_DELTA=10"});
    release({"--markets", "amazon", "--languages", "pt,ru", "NEWSLIST_SEC_DELTA=20"});
    release({"--countries", "CH", "--markets", "amazon", "NEWSLIST_SEC_DELTA=30"});
    server->start(clock.hooks());
    struct Case {
        ReportOrigin origin;
        long long version;
    };
    // Amazon, CH, pt matches both version 2 and version 3 and gets 3, the newer. Simulator, CH, pt
    // matches the country and the language but not the market, so it falls back to version 1.
    const Case cases[] = {
        {{"simulator", "US", "en"}, 1}, {{"amazon", "US", "en"}, 1}, {{"simulator", "US", "pt"}, 1},
        {{"amazon", "US", "pt"}, 2},    {{"amazon", "FR", "ru"}, 2}, {{"amazon", "CH", "ja"}, 3},
        {{"amazon", "CH", "pt"}, 3},    {{"simulator", "CH", "pt"}, 1},
    };
    // Every case is a new device, so no player's earlier report can influence another case.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string player = device(static_cast<int>(i));
        const std::string answer = postOne(test::gameReportFrom(c.origin, player, "Hi", "NA", 0, clock.now));
        EXPECT_EQ(versionOf(answer), c.version) << c.origin.market << " " << c.origin.country << " " << c.origin.language;
        // Holding it, the player is not sent back to an older one.
        EXPECT_EQ(postOne(test::gameReportFrom(c.origin, player, "Hi", "NA", versionOf(answer), clock.now)), "");
    }

    const auto list = server->publish("list");
    ASSERT_EQ(list.status, 0) << list.err;
    // The counts follow from the table: of the eight players, four ended on version 1, two on
    // version 2 and two on version 3, each having reported that version in their second report.
    EXPECT_TRUE(has(list.out, "for everyone; 4 players hold it")) << list.out;
    EXPECT_TRUE(has(list.out, "for markets amazon · languages pt, ru; 2 players hold it")) << list.out;
    EXPECT_TRUE(has(list.out, "for markets amazon · countries CH; 2 players hold it")) << list.out;

    // A build that the game's settings do not list is refused with exit status 1 instead of making
    // a release that reaches nobody.
    const auto typo = server->publish("release", {"--builds", "66", "NEWSLIST_SEC_DELTA=40"});
    EXPECT_EQ(typo.status, 1);
    EXPECT_TRUE(has(typo.err, "game qx.dv1 has no build 66 in the settings")) << typo.err;
}

TEST_P(TargetedReleases, StagedReleaseReachesItsShareAndKeepsEveryoneInsideAsItWidens) {
    START_OR_SKIP();
    release({"--share", "30", "NEWSLIST_SEC_DELTA=10"});
    server->start(clock.hooks());
    constexpr int kPlayers = 400;
    // Asks for all 400 players afresh. Each report claims version 0, so a player inside the share
    // is offered version 1 every time, even if offered it before. The answers come back in the
    // order of the bodies, which ties answer i to player i.
    const auto inside = [&] {
        std::vector<std::string> bodies;
        for (int i = 0; i < kPlayers; ++i) bodies.push_back(test::gameReport(device(i), "Hi", "NA", 0, clock.now));
        std::set<int> in;
        const auto answers = post(bodies);
        for (int i = 0; i < kPlayers; ++i)
            if (versionOf(answers[static_cast<std::size_t>(i)]) == 1) in.insert(i);
        return in;
    };
    // Within three standard deviations of the binomial around each share.
    const auto expectShare = [](std::size_t count, double share) {
        // For 30 % the mean is 120 and the spread 3 * sqrt(84), about 27.5, so 93 to 147 players
        // pass; for 60 % it is 240 give or take about 29.4. The ids are fixed, so the outcome does
        // not vary from run to run.
        const double mean = kPlayers * share, spread = 3 * std::sqrt(kPlayers * share * (1 - share));
        EXPECT_NEAR(static_cast<double>(count), mean, spread) << "share " << share;
    };
    const std::set<int> at30 = inside();
    expectShare(at30.size(), 0.3);
    EXPECT_EQ(inside(), at30) << "the draw is the same at every report";

    // Widening changes release 1 in place and makes no new version, which is why inside() can go
    // on looking for version 1.
    const auto widened = server->publish("release", {"widen", "1", "--share", "60"});
    ASSERT_EQ(widened.status, 0) << widened.err;
    EXPECT_TRUE(has(widened.out, "release 1 of qx.dv1 now reaches 60 % of its players")) << widened.out;
    refreshed();
    const std::set<int> at60 = inside();
    expectShare(at60.size(), 0.6);
    // Comparing sizes would not be enough: the 60 % group has to contain every player of the 30 %
    // group.
    for (const int i : at30) EXPECT_TRUE(at60.count(i)) << "player " << i << " dropped out as the share grew";

    // Its page compares the players who took it with those still on the version before.
    std::vector<std::string> took;
    for (const int i : at60) took.push_back(test::gameReport(device(i), "Hi", "NA", 1, clock.now));
    post(took);
    ASSERT_EQ(server->setPassword().status, 0);
    std::map<std::string, long long> players;
    // In these rows column 0 is the measure, column 1 the group and column 2 the number of players
    // it counts over.
    for (const auto& row : server->exportedRows(server->logIn(), "release-1"))
        if (row[0] == "Starts per player") players[row[1]] = std::stoll(row[2]);
    // All 400 players are in the v0 group because each reported version 0 at first; those who then
    // reported version 1 are counted in the second group as well. The warm-up player is in
    // neither.
    EXPECT_EQ(players, (std::map<std::string, long long>{{"before (v0)", kPlayers},
                                                         {"released (v1)", static_cast<long long>(at60.size())}}));

    // A smaller share would drop players who already hold the release, so the command refuses it.
    const auto shrink = server->publish("release", {"widen", "1", "--share", "20"});
    EXPECT_EQ(shrink.status, 1);
    EXPECT_TRUE(has(shrink.err, "a staged release only grows")) << shrink.err;
    EXPECT_EQ(server->publish("release", {"--share", "101", "A=1"}).status, 1);
}

TEST_P(TargetedReleases, ScheduledReleaseWaitsForItsTime) {
    START_OR_SKIP();
    release({"NEWSLIST_SEC_DELTA=10"});
    // The start time is taken from the test clock, not the real one, since the server judges it by
    // the hook.
    release({"--start", std::to_string(clock.now + 3600), "NEWSLIST_SEC_DELTA=20"});
    server->start(clock.hooks());
    EXPECT_EQ(versionOf(postOne(test::gameReport("early", "Hi", "NA", 0, clock.now))), 1);
    EXPECT_EQ(postOne(test::gameReport("early", "Hi", "NA", 1, clock.now)), "");
    // Only the clock moves, so no refreshed() is needed: both releases existed before the server
    // started. The clock now stands exactly on the start time, which already counts as started.
    clock.now += 3600;
    EXPECT_EQ(versionOf(postOne(test::gameReport("early", "Hi", "NA", 1, clock.now))), 2);
    // The clock still equals the release's start time here, so it yields the text the list should
    // print.
    EXPECT_TRUE(has(server->publish("list").out, "from " + publish::server::utcMinute(clock.now)));
}

// What one player of the experiment does, as the test sends it.
struct Behaviour {
    int starts = 1;
    bool news = false, shared = false, finished = false, backDay1 = false, backDay7 = false;
};

// A pure function of the index, so expected totals can be summed without recording anything.
// Player 4, for instance, starts twice, shares, and comes back on day 1 and day 7, but taps no
// news and does not finish.
Behaviour behaviourOf(int i) { return {1 + i % 3, i % 3 == 0, i % 4 == 0, i % 5 == 0, i % 2 == 0, i % 3 == 1}; }

TEST_P(TargetedReleases, ExperimentArmsGetTheirOwnConfigurationTheDashboardCountsEachAndStopKeepsOne) {
    START_OR_SKIP();
    // Each arm is released as a version of its own, A as 1 and B as 2, so the version a player
    // reports also tells their arm.
    const auto started = server->publish(
        "experiment", {"start", "ads", "--arm", "A=NEWSLIST_SEC_DELTA=60", "--arm", "B=NEWSLIST_SEC_DELTA=600",
                       "--markets", "simulator"});
    ASSERT_EQ(started.status, 0) << started.err;
    EXPECT_TRUE(has(started.out, "arm A: released qx.dv1 version 1")) << started.out;
    EXPECT_TRUE(has(started.out, "arm B: released qx.dv1 version 2")) << started.out;
    ASSERT_EQ(server->setPassword().status, 0);
    server->start(clock.hooks());
    const long long day0 = clock.now;

    constexpr int kPlayers = 60;
    int arm[kPlayers];
    std::vector<std::string> first;
    for (int i = 0; i < kPlayers; ++i) first.push_back(test::gameReport(device(i), "Hi", "NA", 0, day0));
    const auto answers = post(first);
    struct Expected {
        long long players = 0, starts = 0, news = 0, shares = 0, finished = 0, day1 = 0, day7 = 0;
    } expected[2];
    std::vector<std::string> day0Events, day1Starts, day7Starts;
    for (int i = 0; i < kPlayers; ++i) {
        // Computes the arm with the same function the server's library offers, over the whole
        // share since the command gave none, and then checks that the server's answer agrees.
        arm[i] = publish::server::experimentArm("qx.dv1", "ads", device(i), publish::server::kWholeShare, 2);
        // Must stop the test: a negative arm means outside the experiment and would index
        // expected[] out of bounds below.
        ASSERT_GE(arm[i], 0);
        const std::string& answer = answers[static_cast<std::size_t>(i)];
        EXPECT_EQ(versionOf(answer), 1 + arm[i]) << answer;
        // The closing colon matters, since "=60" alone would also be found in "=600".
        EXPECT_TRUE(has(answer, arm[i] == 0 ? "NEWSLIST_SEC_DELTA=60:" : "NEWSLIST_SEC_DELTA=600:")) << answer;
        // From here on the player reports the arm's version.
        const long long v = 1 + arm[i];
        const Behaviour b = behaviourOf(i);
        Expected& e = expected[arm[i]];
        ++e.players;
        e.starts += b.starts;
        for (int s = 0; s < b.starts; ++s) day0Events.push_back(test::gameReport(device(i), "Hi", "NA", v, day0));
        if (b.news) day0Events.push_back(test::gameReport(device(i), "news_tapped", "dvnews1_a", v, day0)), ++e.news;
        if (b.shared) day0Events.push_back(test::gameReport(device(i), "game_shared", "email", v, day0)), ++e.shares;
        if (b.finished) day0Events.push_back(test::gameReport(device(i), "milestone", "100", v, day0)), ++e.finished;
        if (b.backDay1) day1Starts.push_back(test::gameReport(device(i), "Hi", "NA", v, day0 + 86400)), ++e.day1;
        if (b.backDay7) day7Starts.push_back(test::gameReport(device(i), "Hi", "NA", v, day0 + 7 * 86400)), ++e.day7;
    }
    // Guards against a lopsided draw that would leave an arm with too few players for the
    // comparisons to mean anything.
    ASSERT_GT(expected[0].players, 10);
    ASSERT_GT(expected[1].players, 10);
    // Outside the experiment's market and with no earlier release to fall back on, so the answer
    // is empty.
    EXPECT_EQ(postOne(test::gameReportFrom({"amazon", "US", "en"}, "elsewhere", "Hi", "NA", 0, day0)), "");
    post(day0Events);
    // The server stamps reports by this clock, so it has to move before the day's starts are
    // posted.
    clock.now = day0 + 86400;
    for (const auto& a : post(day1Starts)) EXPECT_EQ(a, "");
    clock.now = day0 + 7 * 86400;
    post(day7Starts);
    clock.now = day0 + 8 * 86400;

    const std::string cookie = server->logIn();
    ASSERT_FALSE(cookie.empty());
    const auto rows = server->exportedRows(cookie, "experiment-ads");
    ASSERT_GT(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "Measure");
    // (measure, arm) → (players it counts over, value)
    std::map<std::pair<std::string, std::string>, std::pair<long long, double>> cells;
    // Row 0 is the header. An empty value, as for a measure that counts over nobody, is read as 0
    // because stod would throw on it.
    for (std::size_t r = 1; r < rows.size(); ++r)
        cells[{rows[r][0], rows[r][1]}] = {std::stoll(rows[r][2]), rows[r][3].empty() ? 0 : std::stod(rows[r][3])};
    for (int a = 0; a < 2; ++a) {
        const Expected& e = expected[a];
        const std::string label = a == 0 ? "A (v1)" : "B (v2)";
        // The value is an average per player, so multiplying by the number of players gives back
        // the total; the tolerance absorbs the rounding in the export.
        const auto share = [&](const char* measure, long long hits) {
            const auto& [n, value] = cells.at({measure, label});
            EXPECT_EQ(n, e.players) << measure << " " << label;
            EXPECT_NEAR(value * static_cast<double>(n), static_cast<double>(hits), 0.01) << measure << " " << label;
        };
        share("Back on day 1", e.day1);
        share("Back on day 7", e.day7);
        share("Finished the game", e.finished);
        // Returns on day 1 and day 7 are starts too: player 4 adds 2 + 1 + 1 = 4. The very first
        // report, sent while holding version 0, belongs to no arm and is left out.
        share("Starts per player", e.starts + e.day1 + e.day7);
        share("News taps per player", e.news);
        share("Shares per player", e.shares);
        EXPECT_EQ(cells.at({"Back on day 30", label}).first, 0) << "nobody is 30 days in yet";
    }
    // Every comparison names its test.
    for (const auto& row : rows) {
        // Skips the header, arm A's rows and measures that count over nobody yet, such as day 30.
        if (row[1] != "B (v2)" || row[2] == "0") continue;
        const bool share = row[0].starts_with("Back") || row[0].starts_with("Finished");
        EXPECT_EQ(row[10], share ? "two-proportion z-test (pooled)" : "Welch z-test") << row[0];
    }

    httplib::Client browser("127.0.0.1", server->port());
    const auto page = browser.Get("/dashboard/experiment/ads", {{"Cookie", cookie}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_TRUE(has(page->body, "<svg")) << page->body.substr(0, 400);
    const auto overview = browser.Get("/dashboard", {{"Cookie", cookie}});
    ASSERT_TRUE(overview);
    EXPECT_TRUE(has(overview->body, "/dashboard/experiment/ads?game=qx.dv1")) << overview->body.substr(0, 400);
    EXPECT_EQ(browser.Get("/dashboard/experiment/none", {{"Cookie", cookie}})->status, 404);

    // Keeping A publishes its configuration again as version 3, which is newer than both arms and
    // so replaces either of them.
    const auto stopped = server->publish("experiment", {"stop", "ads", "--keep", "A"});
    ASSERT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_TRUE(has(stopped.out, "released qx.dv1 version 3")) << stopped.out;
    EXPECT_EQ(server->publish("experiment", {"stop", "ads", "--keep", "B"}).status, 1);
    refreshed();
    std::vector<std::string> later;
    // Players report the version of their own arm, so those of A must also move to 3 although
    // their setting stays 60.
    for (int i = 0; i < kPlayers; ++i) later.push_back(test::gameReport(device(i), "Hi", "NA", 1 + arm[i], clock.now));
    for (const std::string& answer : post(later)) {
        EXPECT_EQ(versionOf(answer), 3);
        EXPECT_TRUE(has(answer, "NEWSLIST_SEC_DELTA=60:")) << answer;
    }
    // The kept arm stays within the experiment's market: other players still get nothing.
    EXPECT_EQ(postOne(test::gameReportFrom({"amazon", "US", "en"}, "elsewhere", "Hi", "NA", 0, clock.now)), "");
}

// Nothing but the database joins the two servers, so equal answers show that the arm depends on
// stored data and the device, not on which server is asked.
TEST_P(TargetedReleases, TwoServersOnOneDatabaseAssignTheSamePlayersToTheSameArms) {
    START_OR_SKIP();
    test::PublisherServerFixture second(address);
    const auto started = server->publish(
        "experiment", {"start", "split", "--share", "50", "--arm", "A=NEWSLIST_SEC_DELTA=60", "--arm",
                       "B=NEWSLIST_SEC_DELTA=120", "--arm", "C=NEWSLIST_SEC_DELTA=180"});
    ASSERT_EQ(started.status, 0) << started.err;
    server->start(clock.hooks());
    second.start(clock.hooks());
    refreshed();
    // Each server reloads releases on its own, so both have to be refreshed.
    refreshed(second.port());
    std::vector<std::string> bodies;
    for (int i = 0; i < 200; ++i) bodies.push_back(test::gameReport(device(i), "Hi", "NA", 0, clock.now));
    const auto one = post(bodies);
    const auto other = test::postReports(second.port(), bodies);
    std::set<long long> seen;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(versionOf(one[i]), versionOf(other[i])) << "player " << i << ": " << other[i];
        seen.insert(versionOf(one[i]));
    }
    // Also keeps the comparison above from passing emptily, as it would if both servers answered
    // nothing to everyone.
    EXPECT_EQ(seen, (std::set<long long>{0, 1, 2, 3})) << "outside, and each of the three arms";
    ASSERT_EQ(server->setPassword().status, 0);
    // Reports sent to either server must show up in both exports. The password is set once,
    // through the first fixture, before both log in.
    EXPECT_EQ(server->exportedRows(server->logIn(), "experiment-split"),
              second.exportedRows(second.logIn(), "experiment-split"));
}

INSTANTIATE_TEST_SUITE_P(Backends, TargetedReleases, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return std::string(test::nameOf(info.param)); });

}  // namespace
}  // namespace dv
