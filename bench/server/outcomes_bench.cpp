// The outcome pages over ten million reports: a synthetic database (half a million
// players over six months, an experiment of two arms and a staged release) is made
// once per storage, its per-player rollups filled from the reports as an existing
// database would be, and then the dashboard's experiments overview, an experiment's
// page, a staged release's page and the retention table are timed. SQLite keeps its
// file between runs (DUSTVALE_OUTCOMES_DB, default outcomes-10m.sqlite in the
// working folder); PostgreSQL runs on a throw-away cluster on loopback.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "support/postgres_cluster.h"
#include "tools/publish/server/outcome_pages.h"
#include "tools/publish/server/outcome_rollups.h"
#include "tools/publish/server/outcomes.h"
#include "tools/publish/server/schema.h"

namespace {

using namespace dv::publish::server;

// DUSTVALE_OUTCOMES_REPORTS makes a smaller database, to try the setup quickly.
const long long kReports = std::getenv("DUSTVALE_OUTCOMES_REPORTS") ? std::atoll(std::getenv("DUSTVALE_OUTCOMES_REPORTS"))
                                                                    : 10'000'000;
// syntheticSelect writes this number out again as 500000 in its SQL, so a change here has to be
// made there too.
constexpr long long kPlayers = 500'000;
// Days are counted from 1970-01-01, so a day times 86400 is its first second in UTC.
constexpr long long kFirstDay = 20697;  // 2026-09-01
// Must stay later than the last synthetic report. With ten million reports a player has visits 0
// to 19, and the slowest starts on day 55 and returns every 7 days, so the last falls on kFirstDay
// + 55 + 19 * 7 = kFirstDay + 188. It is 2027-03-10, a date registerCommitCost also spells out.
constexpr long long kToday = kFirstDay + 190;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Report i belongs to player i % kPlayers and is that player's (i / kPlayers)-th;
// players start over eight weeks and come back every one to seven days.
std::string syntheticSelect(Dialect d) {
    // Everything about a report follows from i by integer arithmetic, with no randomness, so both
    // databases get the same rows. k is the player and r the number of the visit, 0 for the first.
    const std::string k = "(i % 500000)", r = "(i / 500000)";
    // For i = 1500008, k is 8 and r is 3: the player starts on day 8 and returns every 1 + 8 % 7 =
    // 2 days, so the report falls on kFirstDay + 14, 8 * 37 = 296 seconds after midnight.
    const std::string at = "(" + std::to_string(kFirstDay) + " + " + k + " % 56 + " + r + " * (1 + " + k +
                           " % 7)) * 86400 + (" + k + " * 37) % 86400";
    // The day text has to agree with the seconds in received_at. PostgreSQL would format in the
    // session's time zone, hence the explicit UTC; SQLite's 'unixepoch' gives UTC already.
    const std::string day = d == Dialect::Sqlite ? "strftime('%Y-%m-%d', " + at + ", 'unixepoch')"
                                                 : "to_char(to_timestamp(" + at + ") AT TIME ZONE 'UTC', 'YYYY-MM-DD')";
    // A first visit always sends 'Hi'. Later ones take a tenth of the reports for each of six
    // events and 'Hi' for the rest. The division by 7 mixes them: 500000 is a multiple of 10, so i
    // % 10 alone would give a player the same event on every visit.
    const std::string event = "CASE WHEN " + r + " = 0 THEN 'Hi' ELSE CASE (i / 7) % 10 WHEN 0 THEN 'news_tapped' "
                              "WHEN 1 THEN 'carousel_tapped' WHEN 2 THEN 'game_shared' WHEN 3 THEN 'rate_game' "
                              "WHEN 4 THEN 'ADS_CYCLED' WHEN 5 THEN 'milestone' ELSE 'Hi' END END";
    // The first visit reports version 0. After that, six players in ten are in the experiment, on
    // 3 or 4 by the parity of k, and the other four are on the staged release, version 2. Player
    // 13 gets 3 + 1 = 4, player 8 gets 2. These numbers must match the releases that fill inserts.
    const std::string version = "CASE WHEN " + r + " = 0 THEN 0 WHEN " + k + " % 10 < 6 THEN 3 + " + k +
                                " % 2 ELSE 2 END";
    // The values stand in the column order of the INSERT in fill. Language and country both hang
    // on k % 3, so a player keeps one pair, and only a 'milestone' report has a detail other than
    // 'NA'. The device name is 'd' and k, which ties a player's visits together.
    return "SELECT " + at + ", " + day + ", 'qx.dv1', 'lite', '6', 'googleplay', " + version +
           ", CASE " + k + " % 3 WHEN 0 THEN 'en' WHEN 1 THEN 'fr' ELSE 'de' END, CASE " + k +
           " % 3 WHEN 0 THEN 'US' WHEN 1 THEN 'FR' ELSE 'DE' END, 'en', " + event +
           ", CASE WHEN (i / 7) % 10 = 5 AND " + r + " > 0 THEN CASE WHEN " + k +
           " % 3 = 0 THEN '100' ELSE '50' END ELSE 'NA' END, 'd' || " + k;
}

// The order matters: schema and day partitions before the reports, reports before the rollups
// computed from them, and the experiment row near the end, because filled takes that row as the
// sign of a database already made.
void fill(Database& db) {
    const auto started = std::chrono::steady_clock::now();
    ensureSchema(db);
    for (long long day = kFirstDay; day <= kToday; ++day) ensureReportPartition(db, day * 86400);
    const std::string insert = "INSERT INTO reports (received_at, day, game, edition, build, market, config_version, "
                               "language, country, system_language, event, detail, device) ";
    // SQLite counts with a recursive query, PostgreSQL with generate_series. Both run i from 0 to
    // kReports - 1, and the whole load is a single statement inside the database, with no row
    // passing through this program.
    if (db.dialect() == Dialect::Sqlite)
        db.run("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(kReports - 1) + ") " + insert + syntheticSelect(Dialect::Sqlite) + " FROM n");
    else
        db.run(insert + syntheticSelect(Dialect::Postgres) + " FROM generate_series(0, " +
               std::to_string(kReports - 1) + ") AS n(i)");
    std::fprintf(stderr, "  %lld reports written in %.1f s\n", kReports, secondsSince(started));
    const auto rolled = std::chrono::steady_clock::now();
    const long long players = backfillRollups(db);
    std::fprintf(stderr, "  rollups of %lld players filled in %.1f s\n", players, secondsSince(rolled));
    // The experiment (arms on versions 3 and 4) and the staged release (version 2).
    for (const long long v : {2, 3, 4})
        db.run("INSERT INTO releases (game, version, build, config, contents, released_at) VALUES "
               "('qx.dv1', $1, '6', $3, '', $2)",
               {integer(v), integer(kFirstDay * 86400), text("NEW_SERVER_CONFIG=" + std::to_string(v))});
    db.run("INSERT INTO release_targets VALUES ('qx.dv1', 2, '', '', '', '', 4000, 0, '', -1, 0)");
    // Version minus 3 is the arm's number: version 3 is arm 0 and version 4 is arm 1, as in the
    // experiment_arms rows below.
    for (const long long v : {3, 4})
        db.run("INSERT INTO release_targets VALUES ('qx.dv1', $1, '', '', '', '', 6000, 0, 'ad-timing', $2, 2)",
               {integer(v), integer(v - 3)});
    db.run("INSERT INTO experiments (game, name, started_at) VALUES ('qx.dv1', 'ad-timing', $1)",
           {integer(kFirstDay * 86400)});
    db.run("INSERT INTO experiment_arms VALUES ('qx.dv1', 'ad-timing', 0, 'A', 3), ('qx.dv1', 'ad-timing', 1, 'B', 4)");
    // Fresh statistics let the query planner choose its indexes after the bulk load. PostgreSQL's
    // VACUUM also marks pages as visible to all, which index-only scans rely on, and it cannot run
    // inside a transaction.
    if (db.dialect() == Dialect::Postgres) db.run("VACUUM ANALYZE");
    else db.run("ANALYZE");
}

// In a new file the experiments table does not exist yet, and the error from the query counts as
// not filled. The number of reports is not compared with kReports, so a file made with another
// count is used as it is.
bool filled(Database& db) {
    try {
        return scalar(db, "SELECT count(*) FROM experiments") > 0;
    } catch (const DatabaseError&) {
        return false;
    }
}

// Only registers: the pages are drawn later, when main runs the benchmarks. The lambdas therefore
// hold the context and the shared pointer by value, which also keeps the database open until then.
void registerPages(const std::string& backend, std::shared_ptr<Database> db) {
    const PageContext context{"/dashboard", {"qx.dv1"}, "qx.dv1", "x"};
    const std::vector<std::pair<std::string, std::function<std::string()>>> pages = {
        {"ExperimentsOverview", [=] { return outcomeOverview(*db, context, kToday); }},
        {"ExperimentPage", [=] { return outcomePage(*db, context, "/experiment/ad-timing", kToday)->body; }},
        {"StagedReleasePage", [=] { return outcomePage(*db, context, "/release/2", kToday)->body; }},
        {"ExperimentCsv", [=] { return outcomePage(*db, context, "/export/experiment-ad-timing.csv", kToday)->body; }},
        {"RetentionTable", [=] { return toCsv(retentionTable(*db, "qx.dv1", kToday)); }},
    };
    // draw is copied into the inner lambda because pages is gone by the time the benchmark runs.
    // Wall time is used since PostgreSQL works in its own processes, whose CPU time this one's
    // clock would not show.
    for (const auto& [name, draw] : pages)
        benchmark::RegisterBenchmark((backend + "/" + name).c_str(),
                                     [draw = draw](benchmark::State& state) {
                                         for (auto _ : state) benchmark::DoNotOptimize(draw());
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(1.0);
}

// What keeping the rollups adds to a commit: 100 reports of 100 players (a
// quarter of them new each time) stored with and without them, on an SQLite file
// that does not wait for the disk, so the work itself is measured.
void registerCommitCost(const std::string& file) {
    // Both variants write to this one database, which is separate from the file behind the pages,
    // so the reports added here do not change what the page timings read.
    auto db = std::shared_ptr<Database>(openDatabase(file, false));
    ensureSchema(*db);
    db->run("PRAGMA synchronous = OFF");
    for (const bool rollups : {false, true})
        benchmark::RegisterBenchmark(rollups ? "Sqlite/CommitOf100Reports/rollups" : "Sqlite/CommitOf100Reports/plain",
                                     [db, rollups](benchmark::State& state) {
                                         long long round = 0;
                                         // Declared outside the loop and never resized, so the
                                         // pointers in batch stay valid while each round
                                         // overwrites the reports in place.
                                         std::vector<Report> reports(100);
                                         for (auto _ : state) {
                                             ++round;
                                             std::vector<const Report*> batch;
                                             for (int i = 0; i < 100; ++i) {
                                                 Report& r = reports[static_cast<std::size_t>(i)];
                                                 // The device number moves on by 25 a round: round 1
                                                 // uses c25 to c124 and round 2 c50 to c149, so 75
                                                 // players return and 25 are new. The names wrap at
                                                 // 20000, after 800 rounds.
                                                 r = {kToday * 86400 + round, "qx.dv1", "lite", "6", "googleplay",
                                                      3, "en", "US", "en", i % 4 ? "Hi" : "news_tapped", "NA",
                                                      "c" + std::to_string((round * 25 + i) % 20000)};
                                                 batch.push_back(&r);
                                             }
                                             // The hundred inserts and the rollup share one
                                             // transaction, so an iteration pays for exactly one
                                             // commit in either variant.
                                             db->run("BEGIN");
                                             for (const Report* r : batch)
                                                 db->run("INSERT INTO reports (received_at, day, game, edition, build, "
                                                         "market, config_version, language, country, system_language, "
                                                         "event, detail, device) VALUES ($1, '2027-03-10', $2, 'lite', "
                                                         "'6', 'g', 3, 'en', 'US', 'en', $3, 'NA', $4)",
                                                         {integer(r->receivedAt), text(r->game), text(r->event),
                                                          text(r->device)});
                                             if (rollups) rollUp(*db, batch);
                                             db->run("COMMIT");
                                         }
                                         // Counts reports, not commits, so the rate printed is
                                         // reports per second.
                                         state.SetItemsProcessed(state.iterations() * 100);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const char* file = std::getenv("DUSTVALE_OUTCOMES_DB");
    const std::string sqlitePath = file ? file : "outcomes-10m.sqlite";
    std::shared_ptr<Database> sqlite = openDatabase(sqlitePath, false);
    // Filling happens here, before the benchmark filter is applied, so even a run that selects a
    // single page waits for it if the file is new.
    if (!filled(*sqlite)) {
        std::fprintf(stderr, "SQLite: making %s\n", sqlitePath.c_str());
        fill(*sqlite);
    }
    registerPages("Sqlite", sqlite);
    registerCommitCost(sqlitePath + ".commits");

    std::string why;
    std::shared_ptr<Database> postgres;
    // Setting the variable to anything, even an empty value, leaves PostgreSQL out. Otherwise its
    // database is new and filled on every run. If no cluster can be had, the reason is printed and
    // the SQLite benchmarks still run.
    if (std::getenv("DUSTVALE_OUTCOMES_SQLITE_ONLY") == nullptr) {
        if (dv::test::PostgresCluster* cluster = dv::test::PostgresCluster::shared(&why)) {
            postgres = openDatabase(cluster->newDatabase());
            std::fprintf(stderr, "PostgreSQL: making the database\n");
            fill(*postgres);
            registerPages("Postgres", postgres);
        } else {
            std::fprintf(stderr, "PostgreSQL skipped: %s\n", why.c_str());
        }
    }
    // Everything must be registered by now; the databases outlive this call because main and the
    // registered lambdas both hold them.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
