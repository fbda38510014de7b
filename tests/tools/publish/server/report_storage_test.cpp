// The report endpoint on each database the server supports, SQLite and
// PostgreSQL, through one table of cases: reports from many clients at once are
// each stored once, the answer is the newest release the report lacks, old reports
// go after the retention time, and a database that cannot be reached costs the game
// nothing but an empty answer.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <unistd.h>
#include <thread>

#include "services/backbone/call_home.h"
#include "support/postgres_cluster.h"
#include "support/publisher_server_fixture.h"

namespace dv {
namespace {

using test::Backend;
using test::nameOf;
using test::systemNow;

namespace fs = std::filesystem;

// Each test runs once per backend and makes its own server in its body, not in SetUp, so that it
// can choose settings and hooks and publish before the start.
class ReportStorage : public ::testing::TestWithParam<Backend> {
protected:
    // A fresh database of the backend: "" is the SQLite file in the data folder.
    std::string freshDatabase() {
        // The result is a database address or, when PostgreSQL cannot run here, "skip: " and the
        // reason. Callers must check for that prefix before they use it.
        if (GetParam() == Backend::Sqlite) return "";
        std::string why;
        // The cluster is shared between tests, and each call takes a new database from it, so rows
        // of one test do not show up in another.
        test::PostgresCluster* cluster = test::PostgresCluster::shared(&why);
        if (!cluster) return "skip: " + why;
        return cluster->newDatabase();
    }
    // Gives null when the backend is missing, and the test must then skip itself. The server is
    // not started yet.
    std::unique_ptr<test::PublisherServerFixture> server(const std::string& extra = "") {
        const std::string database = freshDatabase();
        if (database.starts_with("skip: ")) return nullptr;
        return std::make_unique<test::PublisherServerFixture>(database, extra);
    }
    static std::string post(int port, const std::string& body) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(10, 0);
        const auto r = client.Post("/backbone/callhome.php", body, "application/x-www-form-urlencoded");
        // A failed request must not look like an empty answer, since many tests here expect "" as
        // the right one.
        return r ? r->body : "NO ANSWER";
    }
};

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in the test
// body, before the pointer is first used.
#define SKIP_WITHOUT(server) \
    if (!(server)) GTEST_SKIP() << "PostgreSQL is not available here"

// Together the checks rule out both loss and doubling: there are as many rows as reports sent, and
// as many different devices as rows.
TEST_P(ReportStorage, ReportsFromManyClientsAtOnceAreEachStoredOnceAndAnswered) {
    auto s = server();
    SKIP_WITHOUT(s);
    // Published before the start, so that the first reports can already be answered with release
    // 1, without waiting for a refresh.
    ASSERT_EQ(s->publish("release", {"NEWSLIST_SEC_DELTA=60"}).status, 0);
    s->start();
    // 8 clients with 40 reports each make 320. Device names join client and round, such as d3x17,
    // so no two are alike.
    constexpr int kClients = 8, kEach = 40;
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", s->port());
            for (int i = 0; i < kEach; ++i) {
                const auto r = client.Post("/backbone/callhome.php",
                                           test::gameReport("d" + std::to_string(c) + "x" + std::to_string(i), "Hi",
                                                            "NA", 0, systemNow()),
                                           "application/x-www-form-urlencoded");
                if (r && r->body.starts_with("NEW_SERVER_CONFIG=1:")) ++answered;
            }
        });
    for (auto& t : clients) t.join();
    EXPECT_EQ(answered, kClients * kEach);
    const auto rows = s->reports();
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kClients * kEach));
    std::set<std::string> devices;
    for (const auto& r : rows) devices.insert(r.at("device"));
    EXPECT_EQ(devices.size(), rows.size());
}

// Mixes refused reports among good ones from the same clients at the same time. A bad value that
// spoiled work shared with others would show as a good report unanswered or not stored.
TEST_P(ReportStorage, BadReportsAmongManyCostOnlyThemselves) {
    auto s = server();
    SKIP_WITHOUT(s);
    ASSERT_EQ(s->publish("release", {"NEWSLIST_SEC_DELTA=60"}).status, 0);
    s->start();
    // Bytes PostgreSQL refuses or cuts short, and one the game never sends.
    const std::string bad[] = {"\xff", std::string("en\0zz", 5), "e\x01n", "xx"};
    constexpr int kClients = 8, kEach = 30;
    std::atomic<int> goodAnswered{0}, badAnswered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", s->port());
            for (int i = 0; i < kEach; ++i) {
                // True for rounds 4, 9, 14, 19, 24 and 29, so 6 of each client's 30 reports are
                // bad.
                const bool poisoned = i % 5 == 4;
                backbone::ReportValues v{"d" + std::to_string(c) + "x" + std::to_string(i), "0", "simulator", "6",
                                         "US", "en", "Hi", "NA", "qx.dv1", "lite", "en"};
                // Adding the client number makes clients send different kinds in the same round.
                // Client 0 goes through kinds 0, 1, 2, 3, 0, 1, and each other client meets all
                // four as well.
                if (poisoned) v.gameLanguage = bad[(c + i) % 4];
                const auto r = client.Post("/backbone/callhome.php",
                                           backbone::reportBody(v, {1 + i, systemNow(), 1 + c}),
                                           "application/x-www-form-urlencoded");
                const bool answered = r && r->body.starts_with("NEW_SERVER_CONFIG=1:");
                (poisoned ? badAnswered : goodAnswered) += answered ? 1 : 0;
            }
        });
    for (auto& t : clients) t.join();
    // 240 / 5 = 48 bad reports, which leaves 192 good ones. The division holds because kEach is a
    // multiple of 5.
    constexpr int kBad = kClients * kEach / 5;
    EXPECT_EQ(goodAnswered, kClients * kEach - kBad);
    EXPECT_EQ(badAnswered, 0);
    const auto rows = s->reports();
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kClients * kEach - kBad));
    // A value cut at its NUL would also read "en", so it is the row count above that shows none
    // was stored in that form.
    for (const auto& r : rows) EXPECT_EQ(r.at("language"), "en");
    long long refused = 0;
    // Refusals may be counted after their answers are sent, so this allows up to 2 s for the sum
    // to reach 48.
    for (int i = 0; i < 100 && refused != kBad; ++i) {
        refused = publish::server::scalar(*s->database(), "SELECT sum(count) FROM rejections");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(refused, kBad);
}

// No release is published, so the answers are empty and only the stored rows are compared.
TEST_P(ReportStorage, AwkwardTextIsStoredToTheByte) {
    auto s = server();
    SKIP_WITHOUT(s);
    s->start();
    // Quotes, backslashes, braces, commas, the word NULL, outer spaces and the empty string all
    // have a meaning in PostgreSQL's array text, and the last string closes an SQL quote. Each
    // must come back as plain data.
    const std::set<std::string> details = {"\"quoted\"", "back\\slash\\", "{braces},commas", "NULL", " spaced ",
                                           "caf\xc3\xa9 \xe2\x98\x95", "", "a'; DROP TABLE reports; --"};
    // Sent together, so that they share batches.
    std::vector<std::thread> clients;
    for (const std::string& detail : details)
        clients.emplace_back([&, detail] { post(s->port(), test::gameReport("awk", "Hi", detail, 0, systemNow())); });
    for (auto& t : clients) t.join();
    // The threads finish in no fixed order, so sets are compared. The texts all differ, so a lost
    // or altered one shows.
    std::set<std::string> stored;
    for (const auto& r : s->reports()) stored.insert(r.at("detail"));
    EXPECT_EQ(stored, details);
}

// Releases are numbered from 1 as they are published, so the three here end at 3, the one each
// outdated report should be given.
TEST_P(ReportStorage, AnswerIsTheNewestReleaseNewerThanTheReportsAndForItsBuildOnly) {
    auto s = server();
    SKIP_WITHOUT(s);
    for (const char* contents : {"NEWSLIST_SEC_DELTA=10", "NEWSLIST_SEC_DELTA=20", "NEWSLIST_SEC_DELTA=30"})
        ASSERT_EQ(s->publish("release", {contents}).status, 0);
    s->start();
    const long long now = systemNow();
    // A report that has version 0 or 2 gets release 3 directly, with no steps between. One that
    // has 3, or claims 9, is behind nothing and gets an empty answer.
    EXPECT_TRUE(post(s->port(), test::gameReport("a", "Hi", "NA", 0, now)).starts_with("NEW_SERVER_CONFIG=3:"));
    EXPECT_TRUE(post(s->port(), test::gameReport("a", "Hi", "NA", 2, now)).starts_with("NEW_SERVER_CONFIG=3:"));
    EXPECT_EQ(post(s->port(), test::gameReport("a", "Hi", "NA", 3, now)), "");
    EXPECT_EQ(post(s->port(), test::gameReport("a", "Hi", "NA", 9, now)), "");
    // A build the settings hold no recipe for gets nothing it could not prove.
    std::string otherBuild = test::gameReport("a", "Hi", "NA", 0, now);
    // The ampersands tie the match to the whole VID field, and both texts are 7 characters long.
    // If the field were not found, replace would throw and fail the test.
    otherBuild.replace(otherBuild.find("&VID=6&"), 7, "&VID=7&");
    EXPECT_EQ(post(s->port(), otherBuild), "");
    // A release made while the server runs is answered within its refresh time.
    ASSERT_EQ(s->publish("release", {"NEWSLIST_SEC_DELTA=40"}).status, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_TRUE(post(s->port(), test::gameReport("a", "Hi", "NA", 3, now)).starts_with("NEW_SERVER_CONFIG=4:"));
    // All six posts were stored, those with empty answers and the one for build 7 included, so an
    // empty answer does not mean a refused report.
    EXPECT_EQ(s->reports().size(), 6u);
}

// Moves the server's clock by hand, so 40 days pass at once. The clock is atomic because the
// server reads it while the test sets it.
TEST_P(ReportStorage, ReportsOlderThanTheRetentionTimeArePurged) {
    auto s = server("storage.retention_days = 30\n");
    SKIP_WITHOUT(s);
    const long long today = systemNow();
    // 40 days back is beyond the 30 days of retention once the clock is set to today.
    std::atomic<long long> clock{today - 40 * 86400};
    publish::server::ServerHooks hooks;
    hooks.clock = [&clock] { return clock.load(); };
    s->start(hooks);
    // The report takes its time from the same clock as the server. With today's real time its
    // request key would be 40 days off.
    ASSERT_EQ(post(s->port(), test::gameReport("old", "Hi", "NA", 0, clock)), "");
    clock = today;
    ASSERT_EQ(post(s->port(), test::gameReport("new", "Hi", "NA", 0, today)), "");
    // The purge runs after a commit once an hour has gone by on the server's clock.
    clock = today + 7200;
    ASSERT_EQ(post(s->port(), test::gameReport("later", "Hi", "NA", 0, clock)), "");
    std::vector<std::string> devices;
    // The purge may end after the answer, so the rows are read again for up to 2 s until two are
    // left.
    for (int i = 0; i < 100; ++i) {
        devices.clear();
        for (const auto& r : s->reports()) devices.push_back(r.at("device"));
        if (devices.size() == 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(devices, (std::vector<std::string>{"new", "later"}));
    s->stop();  // before the clock it reads goes away
}

// Starts the server with a database that does not exist yet, creates it while the server runs, and
// expects reports to be stored without a restart.
TEST_P(ReportStorage, UnreachableDatabaseAnswersEmptyAndStoresAgainOnceItIsBack) {
    std::string database;
    std::function<void()> bringBack;
    test::TempDir elsewhere;
    if (GetParam() == Backend::Sqlite) {
        // SQLite cannot create a file in a missing folder, so the database stays out of reach
        // until bringBack makes the folder.
        database = (elsewhere / "not-yet" / "reports.sqlite").string();
        bringBack = [&] { fs::create_directory(elsewhere / "not-yet"); };
    } else {
        std::string why;
        test::PostgresCluster* cluster = test::PostgresCluster::shared(&why);
        if (!cluster) GTEST_SKIP() << why;
        // The cluster is shared, so the process id keeps this name from meeting a database that is
        // already there. addressOf gives the address, and the database itself is created only in
        // bringBack.
        const std::string name = "later" + std::to_string(getpid());
        database = cluster->addressOf(name);
        bringBack = [cluster, name] { cluster->createDatabase(name); };
    }
    test::PublisherServerFixture s(database);
    // The server calls the log hook from its own threads, so each use of `log` while it runs has
    // to hold this mutex.
    std::mutex logMutex;
    std::string log;
    publish::server::ServerHooks hooks;
    hooks.log = [&](const std::string& line) {
        const std::lock_guard<std::mutex> lock(logMutex);
        log += line + "\n";
    };
    s.start(hooks);
    // "" and not "NO ANSWER": the server still answers, though it cannot store the report.
    EXPECT_EQ(post(s.port(), test::gameReport("lost", "Hi", "NA", 0, systemNow())), "");
    {
        const std::lock_guard<std::mutex> lock(logMutex);
        EXPECT_NE(log.find("database unavailable"), std::string::npos) << log;
    }
    bringBack();
    std::size_t stored = 0;
    // The server may take a while to try the database again, so a new report goes out every round,
    // with waits of up to 5 s in all.
    for (int i = 0; i < 100 && stored == 0; ++i) {
        post(s.port(), test::gameReport("kept" + std::to_string(i), "Hi", "NA", 0, systemNow()));
        try {
            // Reading can itself throw while the database is not ready. The count then stays 0 and
            // the next round tries again.
            stored = s.reports().size();
        } catch (const publish::server::DatabaseError&) {
        }
        if (stored == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(stored, 1u);
    // The report sent during the outage is dropped, not kept back to be stored later.
    for (const auto& r : s.reports()) EXPECT_NE(r.at("device"), "lost");
    s.stop();  // before the log it writes to goes away
    // Read without the mutex, which is allowed only because the server was stopped first.
    EXPECT_NE(log.find("database reachable again"), std::string::npos) << log;
}

// The last argument names each run after its backend, and GoogleTest takes only letters, digits
// and underscores there, so nameOf must return nothing else.
INSTANTIATE_TEST_SUITE_P(Backends, ReportStorage, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

}  // namespace
}  // namespace dv
