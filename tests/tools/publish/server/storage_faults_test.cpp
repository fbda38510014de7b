// The server's storage when it fails as a whole, on the databases where each fault
// can happen: a read-only, deleted or full database is told apart, reports are
// answered empty (never as stored) while it lasts, the log says so once, and
// storing resumes by itself once the database works again; a PostgreSQL restart
// costs no request; a report the database refuses costs only itself.
#include <gtest/gtest.h>
#include <httplib.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "support/file_size_limit.h"
#include "support/postgres_cluster.h"
#include "support/publisher_server_fixture.h"
#include "tools/publish/server/report_writer.h"
#include "tools/publish/server/schema.h"

namespace dv {
namespace {

using test::Backend;
using test::nameOf;
using test::systemNow;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// While it lives, threads this thread starts honour file permissions even as root
// (the calling thread gets its own rights back at the end; the threads keep none).
class NoPermissionOverride {
public:
    NoPermissionOverride() {
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &header_, reduced);
    }
    ~NoPermissionOverride() { syscall(SYS_capset, &header_, saved_); }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

// The server's log lines, kept for the test to read.
class LogLines {
public:
    publish::server::ServerHooks hooks() {
        publish::server::ServerHooks h;
        h.log = [this](const std::string& line) {
            const std::lock_guard<std::mutex> lock(mutex_);
            text_ += line + "\n";
        };
        return h;
    }
    std::string text() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }
    int count(const std::string& piece) {
        const std::string all = text();
        int n = 0;
        for (auto at = all.find(piece); at != std::string::npos; at = all.find(piece, at + 1)) ++n;
        return n;
    }

private:
    std::mutex mutex_;
    std::string text_;
};

// True when the report was stored: a stored report lacking the release is answered
// with it, one the server could not store is answered empty.
bool reportStored(int port, const std::string& device) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    const auto r = client.Post("/backbone/callhome.php", test::gameReport(device, "Hi", "NA", 0, systemNow()),
                               "application/x-www-form-urlencoded");
    return r && r->status == 200 && r->body.starts_with("NEW_SERVER_CONFIG=1:");
}

// Sends reports until one is stored, for a few seconds at most.
bool storesAgainSoon(int port, const std::string& device) {
    for (int i = 0; i < 80; ++i) {
        if (reportStored(port, device + std::to_string(i))) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

std::size_t storedDevices(test::PublisherServerFixture& s, const std::string& prefix) {
    std::size_t n = 0;
    for (const auto& r : s.reports()) n += r.at("device").starts_with(prefix) ? 1 : 0;
    return n;
}

test::PostgresCluster* clusterOrSkip(std::string* why) { return test::PostgresCluster::shared(why); }

// The same fault on each database, made and mended its own way.
struct ReadOnlySetup {
    std::string database;
    std::function<void()> makeReadOnly, makeWritable;
};

class StorageFaults : public ::testing::TestWithParam<Backend> {};

TEST_P(StorageFaults, ReadOnlyDatabaseIsNamedOnceAndStorageResumesWhenWritable) {
    ReadOnlySetup setup;
    std::string name;
    test::PostgresCluster* cluster = nullptr;
    if (GetParam() == Backend::Postgres) {
        std::string why;
        cluster = clusterOrSkip(&why);
        if (!cluster) GTEST_SKIP() << why;
        setup.database = cluster->newDatabase();
        name = setup.database.substr(setup.database.rfind('/') + 1);
        // Sessions opened from now on may only read, as on a standby.
        const auto admin = [cluster](const std::string& sql) {
            publish::server::openDatabase(cluster->addressOf("postgres"))->run(sql);
        };
        setup.makeReadOnly = [=] { admin("ALTER DATABASE " + name + " SET default_transaction_read_only = on"); };
        setup.makeWritable = [=] { admin("ALTER DATABASE " + name + " SET default_transaction_read_only = off"); };
    }
    test::PublisherServerFixture s(setup.database);
    const fs::path file = s.dir / "server-data" / "reports.sqlite";
    if (GetParam() == Backend::Sqlite) {
        setup.makeReadOnly = [file] { fs::permissions(file, fs::perms::owner_read | fs::perms::group_read); };
        setup.makeWritable = [file] { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); };
    }
    ASSERT_EQ(s.setPassword().status, 0);
    ASSERT_EQ(s.publish("release", {"NEWSLIST_SEC_DELTA=60"}).status, 0);
    setup.makeReadOnly();
    LogLines log;
    {
        const NoPermissionOverride asAnyUser;
        s.start(log.hooks());
    }
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(reportStored(s.port(), "ro" + std::to_string(i)));
    EXPECT_EQ(s.logIn(), "");  // a login needs to write its session
    EXPECT_EQ(log.count("database is read-only"), 1) << log.text();

    setup.makeWritable();
    EXPECT_TRUE(storesAgainSoon(s.port(), "rw"));
    EXPECT_NE(s.logIn(), "");
    EXPECT_EQ(storedDevices(s, "ro"), 0u);
    s.stop();
    EXPECT_EQ(log.count("database is read-only"), 1) << log.text();
    EXPECT_EQ(log.count("database reachable again"), 1) << log.text();
}

// A batch of reports, one of which the database refuses (a trigger stands for any
// row-level refusal): the others are stored and the refused one is counted.
TEST_P(StorageFaults, AReportTheDatabaseRefusesLeavesTheRestOfItsBatchStored) {
    test::TempDir scratch;
    std::string address = (scratch / "reports.sqlite").string();
    if (GetParam() == Backend::Postgres) {
        std::string why;
        test::PostgresCluster* cluster = clusterOrSkip(&why);
        if (!cluster) GTEST_SKIP() << why;
        address = cluster->newDatabase();
    }
    {
        const auto db = publish::server::openDatabase(address);
        publish::server::ensureSchema(*db);
        if (GetParam() == Backend::Sqlite) {
            db->run("CREATE TRIGGER refuse_poison BEFORE INSERT ON reports WHEN NEW.device = 'poison' "
                    "BEGIN SELECT RAISE(ABORT, 'poisoned'); END");
        } else {
            db->run("CREATE FUNCTION refuse_poison() RETURNS trigger LANGUAGE plpgsql AS "
                    "$$ BEGIN IF NEW.device = 'poison' THEN RAISE EXCEPTION 'poisoned'; END IF; RETURN NEW; END $$");
            db->run("CREATE TRIGGER refuse_poison BEFORE INSERT ON reports FOR EACH ROW EXECUTE FUNCTION refuse_poison()");
        }
    }
    publish::server::WriterOptions options;
    publish::server::ReportWriter writer([address] { return publish::server::openDatabase(address); },
                                         [](const std::string&) {}, options);
    constexpr int kThreads = 24, kEach = 10;
    std::atomic<int> stored{0}, poisonStored{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                publish::server::Report r;
                r.receivedAt = systemNow();
                r.game = "qx.dv1";
                r.event = "Hi";
                r.device = (t % 4 == 0 && i % 3 == 0) ? "poison" : "d" + std::to_string(t) + "x" + std::to_string(i);
                const bool ok = writer.store(r);
                (r.device == "poison" ? poisonStored : stored) += ok ? 1 : 0;
            }
        });
    for (auto& t : threads) t.join();
    writer.stop();
    const int poisoned = 6 * 4;  // threads 0, 4, ... 20, reports 0, 3, 6, 9
    EXPECT_EQ(stored, kThreads * kEach - poisoned);
    EXPECT_EQ(poisonStored, 0);
    const auto db = publish::server::openDatabase(address);
    EXPECT_EQ(publish::server::scalar(*db, "SELECT count(*) FROM reports"), kThreads * kEach - poisoned);
    EXPECT_EQ(publish::server::scalar(*db, "SELECT sum(count) FROM rejections WHERE reason = 'refused by the database'"),
              poisoned);
    EXPECT_GE(writer.storedReports() / std::max(1LL, writer.commits()), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageFaults, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

TEST(SqliteStorageFaults, DeletedDatabaseIsNotStoredIntoNorRecreatedAndIsUsedOnceRestored) {
    test::PublisherServerFixture s;
    ASSERT_EQ(s.setPassword().status, 0);
    ASSERT_EQ(s.publish("release", {"NEWSLIST_SEC_DELTA=60"}).status, 0);
    LogLines log;
    s.start(log.hooks());
    ASSERT_TRUE(reportStored(s.port(), "before"));
    ASSERT_NE(s.logIn(), "");

    // Copied aside as a backup, then removed as `rm` removes them.
    const fs::path data = s.dir / "server-data";
    std::vector<std::string> names;
    for (const char* name : {"reports.sqlite", "reports.sqlite-wal"}) {
        if (!fs::exists(data / name)) continue;
        fs::copy_file(data / name, s.dir / name);
        names.push_back(name);
    }
    for (const char* name : {"reports.sqlite", "reports.sqlite-wal", "reports.sqlite-shm"}) fs::remove(data / name);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(reportStored(s.port(), "gone" + std::to_string(i)));
    EXPECT_EQ(s.logIn(), "");
    EXPECT_FALSE(fs::exists(data / "reports.sqlite"));  // not replaced by an empty database
    EXPECT_EQ(log.count("database file was deleted"), 1) << log.text();

    for (const std::string& name : names) fs::rename(s.dir / name, data / name);
    EXPECT_TRUE(storesAgainSoon(s.port(), "after"));
    EXPECT_NE(s.logIn(), "");  // the password came back with the file
    EXPECT_EQ(storedDevices(s, "before"), 1u);
    EXPECT_EQ(storedDevices(s, "gone"), 0u);
    s.stop();
    EXPECT_EQ(log.count("database file was deleted"), 1) << log.text();
}

TEST(SqliteStorageFaults, FullDiskIsNamedOnceAndTheLogGivesBackItsSpaceBeforeStoringAgain) {
    test::PublisherServerFixture s;
    ASSERT_EQ(s.publish("release", {"NEWSLIST_SEC_DELTA=60"}).status, 0);
    LogLines log;
    s.start(log.hooks());
    ASSERT_TRUE(reportStored(s.port(), "before"));
    const fs::path wal = s.dir / "server-data" / "reports.sqlite-wal";
    ASSERT_GT(fs::file_size(wal), 0u);
    {
        const test::FileSizeLimit full(1);
        ASSERT_TRUE(full.applied());
        for (int i = 0; i < 30; ++i) EXPECT_FALSE(reportStored(s.port(), "full" + std::to_string(i)));
        std::this_thread::sleep_for(1500ms);  // a retry or two fails meanwhile
        EXPECT_FALSE(reportStored(s.port(), "full-late"));
    }
    // Once there is room the log is moved into the database and cut back before
    // anything more is written to it.
    for (int i = 0; i < 40 && fs::file_size(wal) > 0; ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(fs::file_size(wal), 0u);
    EXPECT_TRUE(storesAgainSoon(s.port(), "after"));
    EXPECT_EQ(storedDevices(s, "full"), 0u);
    s.stop();
    EXPECT_EQ(log.count("disk full, answering"), 1) << log.text();
    EXPECT_EQ(log.count("cannot store reports"), 1) << log.text();
    EXPECT_EQ(log.count("database unavailable, answering"), 0) << log.text();
    EXPECT_EQ(log.count("database reachable again"), 1) << log.text();
}

TEST(SqliteStorage, TheDatabaseAndItsFolderAreMadeForTheServersUserAlone) {
    const mode_t before = ::umask(022);  // the usual one, which leaves new files readable by all
    test::PublisherServerFixture s;
    ASSERT_EQ(s.setPassword().status, 0);  // the first command makes the folder and the file
    s.start();
    httplib::Client("127.0.0.1", s.port())
        .Post("/backbone/callhome.php", test::gameReport("private", "Hi", "NA", 0, systemNow()),
              "application/x-www-form-urlencoded");
    const fs::path data = s.dir / "server-data";
    const auto othersMay = [](const fs::path& p) {
        return (fs::status(p).permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none;
    };
    EXPECT_FALSE(othersMay(data));
    for (const char* name : {"reports.sqlite", "reports.sqlite-wal", "reports.sqlite-shm"}) {
        ASSERT_TRUE(fs::exists(data / name)) << name;
        EXPECT_FALSE(othersMay(data / name)) << name;
    }
    s.stop();
    ::umask(before);
}

// Statements sent together: each one's rows come back in order; a failure among
// them is thrown, takes the others of its round trip with it, and leaves the
// connection working.
TEST(PostgresPipeline, RowsComeBackInOrderAndAFailureLeavesTheConnectionWorking) {
    std::string why;
    test::PostgresCluster* cluster = clusterOrSkip(&why);
    if (!cluster) GTEST_SKIP() << why;
    using publish::server::integer;
    const auto db = publish::server::openDatabase(cluster->newDatabase());
    db->run("CREATE TABLE t (x BIGINT PRIMARY KEY)");
    const std::string insert = "INSERT INTO t (x) VALUES ($1) RETURNING x * 10";
    std::vector<publish::server::Statement> fine;
    for (int i = 1; i <= 450; ++i) fine.push_back({insert, {integer(i)}});  // more than one round trip's worth
    const auto rows = db->queryEach(fine);
    ASSERT_EQ(rows.size(), 450u);
    EXPECT_EQ(rows[0][0][0].value_or(""), "10");
    EXPECT_EQ(rows[449][0][0].value_or(""), "4500");

    const std::vector<publish::server::Statement> clash = {
        {insert, {integer(1000)}}, {insert, {integer(1)}}, {insert, {integer(1001)}}};
    try {
        db->queryEach(clash);
        ADD_FAILURE() << "a duplicate key went through";
    } catch (const publish::server::DatabaseError& e) {
        EXPECT_EQ(e.fault(), publish::server::StorageFault::None) << e.what();
    }
    EXPECT_TRUE(db->healthy());
    EXPECT_EQ(publish::server::scalar(*db, "SELECT count(*) FROM t"), 450);
}

TEST(PostgresStorageFaults, ARestartedDatabaseCostsNoLoginAndNoReport) {
    std::string why;
    test::PostgresCluster* cluster = clusterOrSkip(&why);
    if (!cluster) GTEST_SKIP() << why;
    test::PublisherServerFixture s(cluster->newDatabase());
    ASSERT_EQ(s.setPassword().status, 0);
    ASSERT_EQ(s.publish("release", {"NEWSLIST_SEC_DELTA=60"}).status, 0);
    s.start();
    ASSERT_NE(s.logIn(), "");  // leaves a pooled connection behind
    ASSERT_TRUE(reportStored(s.port(), "before"));
    ASSERT_TRUE(cluster->restart());
    EXPECT_NE(s.logIn(), "");
    EXPECT_TRUE(reportStored(s.port(), "after"));
    EXPECT_EQ(storedDevices(s, "after"), 1u);
}

}  // namespace
}  // namespace dv
