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

class OutcomeRollups : public ::testing::TestWithParam<Backend> {
protected:
    std::unique_ptr<Database> open() {
        if (GetParam() == Backend::Sqlite) return openDatabase((dir.path() / "rollups.sqlite").string());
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
    // Forty players over forty days on two versions, with repeats on one day, in
    // commits of varied size; some days hold several commits of one player.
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
    for (std::size_t start = 0; start < reports.size();) {
        const std::size_t size = std::min<std::size_t>(1 + random() % 9, reports.size() - start);
        db->run("BEGIN");
        std::vector<const Report*> batch;
        for (std::size_t i = start; i < start + size; ++i) {
            const Report& r = reports[i];
            db->run("INSERT INTO reports (received_at, day, game, edition, build, market, config_version, language, "
                    "country, system_language, event, detail, device) VALUES ($1, $2, $3, 'lite', '6', 'm', $4, "
                    "'en', 'US', 'en', $5, $6, $7)",
                    {integer(r.receivedAt), text(utcDay(r.receivedAt)), text(r.game), integer(r.configVersion),
                     text(r.event), text(r.detail), text(r.device)});
            batch.push_back(&r);
        }
        rollUp(*db, batch);
        db->run("COMMIT");
        start += size;
    }
    const auto kept = cohorts(*db);
    const ArmOutcome arm = loadArm(*db, "qx.dv1", 2, "two", kDay0 + 60);
    ASSERT_GT(arm.players, 20);
    ASSERT_GT(arm.back[1], 0);

    for (const char* table : {"players", "version_players", "version_cohorts"}) db->run(std::string("DELETE FROM ") + table);
    EXPECT_EQ(backfillRollups(*db), 40);
    EXPECT_EQ(cohorts(*db), kept);
}

INSTANTIATE_TEST_SUITE_P(Backends, OutcomeRollups, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return std::string(test::nameOf(info.param)); });

}  // namespace
}  // namespace dv
