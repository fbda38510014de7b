// The server as separate processes on one database: two of them share it and the
// dashboard sees every report once; a kill -9 under load loses no report that was
// answered; SIGTERM finishes what is under way and exits cleanly.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "engine/files.h"
#include "support/postgres_cluster.h"
#include "support/publisher_server_fixture.h"
#include "support/server_process.h"

namespace dv {
namespace {

using test::Backend;
using test::nameOf;
using test::systemNow;

// The fixture supplies the folder, the settings, the publishing commands and a view of the stored
// reports. Its built-in server is not started here; the tests launch the server program as
// processes instead.
class ServerProcesses : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        std::string database;
        if (GetParam() == Backend::Postgres) {
            std::string why;
            test::PostgresCluster* cluster = test::PostgresCluster::shared(&why);
            // A skip during set-up also keeps the test's body from running, so the null `fixture`
            // is not touched.
            if (!cluster) GTEST_SKIP() << why;
            database = cluster->newDatabase();
        }
        fixture = std::make_unique<test::PublisherServerFixture>(database);
    }
    // A settings file for one more process on the same database and a port of its own.
    std::filesystem::path settingsOnPort(int port, const std::string& name) const {
        std::string text = Files::read(fixture->settingsFile).value_or("");
        // Replaces the 15 characters of `listen.port = 0` with a fixed port, because the test has
        // to know where a separate process listens. The fixture's settings must hold exactly that
        // text; without it `replace` throws.
        text.replace(text.find("listen.port = 0"), 15, "listen.port = " + std::to_string(port));
        const auto file = fixture->dir / (name + ".toml");
        Files::writeAtomic(file, text);
        return file;
    }
    // A set, so it tells whether a device was stored but not how often.
    std::set<std::string> storedDevices() const {
        std::set<std::string> out;
        for (const auto& r : fixture->reports()) out.insert(r.at("device"));
        return out;
    }

    // Clients sending reports until told to stop or `most` each; the devices of
    // those that were answered.
    struct Load {
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::set<std::string> answered;
        std::vector<std::thread> threads;
        // The threads hold a pointer to this object, so it must stay in place and be joined before
        // it goes away. A second `start` would add clients that reuse the same device names.
        void start(int port, int clients, int most) {
            for (int c = 0; c < clients; ++c)
                threads.emplace_back([this, port, c, most] {
                    httplib::Client client("127.0.0.1", port);
                    client.set_read_timeout(5, 0);
                    // The flag is read between requests, so a request already under way is
                    // finished first.
                    for (int i = 0; i < most && !stop; ++i) {
                        const std::string device = "c" + std::to_string(c) + "n" + std::to_string(i);
                        const auto r = client.Post("/backbone/callhome.php",
                                                   test::gameReport(device, "Hi", "NA", 0, systemNow()),
                                                   "application/x-www-form-urlencoded");
                        if (!r) break;  // the server is gone
                        // Status 200 is taken as the server's promise that the report is stored,
                        // and the tests below hold it to that.
                        if (r->status == 200) {
                            const std::lock_guard<std::mutex> lock(mutex);
                            answered.insert(device);
                        }
                    }
                });
        }
        // Waits (a few seconds at most) until `count` reports were answered.
        void awaitAnswers(std::size_t count) {
            // 500 rounds of 10 ms make 5 seconds. Running out of time is not reported here, so the
            // caller has to check how many answers there were. The lock is let go before each
            // sleep so that the clients can add theirs.
            for (int i = 0; i < 500; ++i) {
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    if (answered.size() >= count) return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        void join() {
            for (auto& t : threads) t.join();
        }
    };

    std::unique_ptr<test::PublisherServerFixture> fixture;
};

TEST_P(ServerProcesses, TwoServersOnOneDatabaseShowEveryReportOnceInOneDashboard) {
    ASSERT_EQ(fixture->setPassword().status, 0);
    ASSERT_EQ(fixture->publish("release", {"NEWSLIST_SEC_DELTA=60"}).status, 0);
    const int ports[] = {test::freeLoopbackPort(), test::freeLoopbackPort()};
    test::ServerProcess first(settingsOnPort(ports[0], "first"), fixture->dir / "first.log");
    test::ServerProcess second(settingsOnPort(ports[1], "second"), fixture->dir / "second.log");
    ASSERT_TRUE(first.waitUntilListening()) << first.log();
    ASSERT_TRUE(second.waitUntilListening()) << second.log();

    for (int i = 0; i < 10; ++i) {
        httplib::Client client("127.0.0.1", ports[i % 2]);
        const auto r = client.Post("/backbone/callhome.php",
                                   test::gameReport("player" + std::to_string(i), "Hi", "NA", 0, systemNow()),
                                   "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->body.starts_with("NEW_SERVER_CONFIG=1:")) << "server " << i % 2;
    }
    // A login made on one server is good on the other: sessions live in the database.
    httplib::Client one("127.0.0.1", ports[0]);
    const auto login = one.Post("/dashboard/login", "password=open+sesame+42", "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 303);
    const std::string cookie = login->get_header_value("Set-Cookie").substr(0, login->get_header_value("Set-Cookie").find(';'));
    httplib::Client other("127.0.0.1", ports[1]);
    const auto csv = other.Get("/dashboard/export/languages.csv", {{"Cookie", cookie}});
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->body, "\"Language\",\"Players\"\r\n\"en\",\"10\"\r\n");
    EXPECT_EQ(storedDevices().size(), 10u);
}

TEST_P(ServerProcesses, KillNineUnderLoadLosesNoAnsweredReport) {
    const int port = test::freeLoopbackPort();
    test::ServerProcess server(settingsOnPort(port, "killed"), fixture->dir / "killed.log");
    ASSERT_TRUE(server.waitUntilListening()) << server.log();
    Load load;
    // Six clients may send up to 30000 reports in all, far more than the 200 waited for, so that
    // requests are still under way when the signal comes.
    load.start(port, 6, 5000);
    load.awaitAnswers(200);
    // SIGKILL cannot be caught, so the process gets no chance to write out what it holds in
    // memory. An answered report survives only if it was stored before its answer went out.
    server.kill(SIGKILL);
    server.wait();
    load.stop = true;
    load.join();
    // Guards against an empty proof: with no answers, the loop below would pass without checking
    // anything.
    ASSERT_GT(load.answered.size(), 10u) << "the load never got going";
    const auto stored = storedDevices();
    // Checked in one direction only. The database may hold more than was answered, since the
    // server can die after storing a report and before its answer arrives.
    for (const std::string& device : load.answered) EXPECT_TRUE(stored.count(device)) << device;
}

TEST_P(ServerProcesses, SigtermFinishesTheRequestsUnderWayAndExitsCleanly) {
    const int port = test::freeLoopbackPort();
    test::ServerProcess server(settingsOnPort(port, "stopped"), fixture->dir / "stopped.log");
    ASSERT_TRUE(server.waitUntilListening()) << server.log();
    Load load;
    load.start(port, 6, 5000);
    load.awaitAnswers(200);
    // Unlike SIGKILL, this signal can be handled, so the server is expected to end by itself with
    // status 0.
    server.kill(SIGTERM);
    EXPECT_EQ(server.wait(), 0) << server.log();
    load.stop = true;
    load.join();
    // The closing line shows that the server went through its own shutdown and was not simply cut
    // off.
    EXPECT_NE(server.log().find("server: stopped"), std::string::npos) << server.log();
    const auto stored = storedDevices();
    // The same promise as after a kill: whatever was answered before or during the shutdown has to
    // be in the database.
    for (const std::string& device : load.answered) EXPECT_TRUE(stored.count(device)) << device;
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerProcesses, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

}  // namespace
}  // namespace dv
