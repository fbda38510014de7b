// The per-player rollups kept with each commit must say what a fresh count of the
// stored reports says, however the reports were split into commits: the same
// players, returns, finishes and sums of squares, on both databases.
#include <gtest/gtest.h>

#include <random>

#include "support/postgres_cluster.h"
#include "support/publisher_server_fixture.h"
#include "support/temp_dir.h"
#include "tools/publish/server/outcome_rollups.h"
#include "tools/publish/server/outcomes.h"
#include "tools/publish/server/schema.h"

namespace dv {
namespace {

using namespace publish::server;
using test::Backend;

constexpr long long kDay0 = 20600;

std::vector<Row> cohorts(Database& db) {
    return db.query("SELECT * FROM version_cohorts ORDER BY game, version, first_day");
}

// Forty players over forty days on two versions, with repeats on one day.
std::vector<Report> someReports() {
    std::mt19937 random(7);
    const char* events[] = {"Hi", "Hi", "news_tapped", "carousel_tapped", "game_shared", "rate_game", "ADS_CYCLED",
                            "milestone"};
    std::vector<Report> reports;
    for (int player = 0; player < 40; ++player) {
        long long day = kDay0 + player % 5;
        for (int n = 0; n < 12 && day <= kDay0 + 40; ++n) {
            Report r;
            r.receivedAt = day * 86400 + 3600 + n;
            r.game = "qx.dv1";
            r.device = "p" + std::to_string(player);
            r.configVersion = n < 4 ? 1 : 2;
            r.event = events[random() % std::size(events)];
            r.detail = r.event == "milestone" ? (random() % 2 ? "100" : "50") : "NA";
            reports.push_back(r);
            if (random() % 3) day += std::vector<long long>{1, 6, 7, 23, 30}[random() % 5];
        }
    }
    std::sort(reports.begin(), reports.end(),
              [](const Report& a, const Report& b) { return a.receivedAt < b.receivedAt; });
    return reports;
}

void storeCommit(Database& db, const std::vector<const Report*>& batch) {
    db.run("BEGIN");
    for (const Report* r : batch)
        db.run("INSERT INTO reports (received_at, day, game, edition, build, market, config_version, language, "
               "country, system_language, event, detail, device) VALUES ($1, $2, $3, 'lite', '6', 'm', $4, "
               "'en', 'US', 'en', $5, $6, $7)",
               {integer(r->receivedAt), text(utcDay(r->receivedAt)), text(r->game), integer(r->configVersion),
                text(r->event), text(r->detail), text(r->device)});
    rollUp(db, batch);
    db.run("COMMIT");
}

// How the reports are split into commits: a handful at a time (some days hold
// several commits of one player), or all at once (one commit holds each player on
// many days, and many players).
struct Split {
    const char* name;
    std::size_t most;  // reports in one commit at most; 0: all in one
};
void PrintTo(const Split& split, std::ostream* out) { *out << split.name; }

class OutcomeRollups : public ::testing::TestWithParam<std::tuple<Backend, Split>> {
protected:
    std::unique_ptr<Database> open() {
        if (std::get<0>(GetParam()) == Backend::Sqlite) return openDatabase((dir.path() / "rollups.sqlite").string());
        std::string why;
        test::PostgresCluster* cluster = test::PostgresCluster::shared(&why);
        return cluster ? openDatabase(cluster->newDatabase()) : nullptr;
    }
    test::TempDir dir;
};

TEST_P(OutcomeRollups, KeptWithEachCommitTheyEqualACountOfTheStoredReports) {
    const auto db = open();
    if (!db) GTEST_SKIP() << "PostgreSQL is not available here";
    ensureSchema(*db);
    for (long long day = kDay0; day <= kDay0 + 40; ++day) ensureReportPartition(*db, day * 86400);
    const std::vector<Report> reports = someReports();
    const std::size_t most = std::get<1>(GetParam()).most;
    std::mt19937 random(11);
    for (std::size_t start = 0; start < reports.size();) {
        const std::size_t size = most ? std::min<std::size_t>(1 + random() % most, reports.size() - start)
                                      : reports.size();
        std::vector<const Report*> batch;
        for (std::size_t i = start; i < start + size; ++i) batch.push_back(&reports[i]);
        storeCommit(*db, batch);
        start += size;
    }
    const auto kept = cohorts(*db);
    const auto players = db->query("SELECT * FROM players ORDER BY game, device");
    const ArmOutcome arm = loadArm(*db, "qx.dv1", 2, "two", kDay0 + 60);
    ASSERT_GT(arm.players, 20);
    ASSERT_GT(arm.back[1], 0);

    for (const char* table : {"players", "version_players", "version_cohorts"}) db->run(std::string("DELETE FROM ") + table);
    EXPECT_EQ(backfillRollups(*db), 40);
    EXPECT_EQ(cohorts(*db), kept);
    EXPECT_EQ(db->query("SELECT * FROM players ORDER BY game, device"), players);
}

INSTANTIATE_TEST_SUITE_P(Backends, OutcomeRollups,
                         ::testing::Combine(::testing::Values(Backend::Sqlite, Backend::Postgres),
                                            ::testing::Values(Split{"FewAtATime", 9}, Split{"AllAtOnce", 0})),
                         [](const auto& info) {
                             return std::string(test::nameOf(std::get<0>(info.param))) + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace dv
