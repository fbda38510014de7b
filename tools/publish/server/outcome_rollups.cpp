/*
 * Folds batches of reports into running tables, so that outcomes can be read without going through
 * the reports again. RollUp first groups a batch by player, version and day and prepares upserts
 * for players and version_players. Those must run before sums(), which reads the rows they return
 * to learn what changed and builds the additions to version_cohorts. rollUp does both steps in
 * order. backfillRollups fills the same tables from stored reports when they are still empty, so
 * its SQL has to count exactly as the C++ code does.
 */
#include "tools/publish/server/outcome_rollups.h"

#include <array>
#include <iterator>
#include <map>
#include <tuple>

namespace dv::publish::server {

namespace {

// The backfill SQL divides by 86400 in its own text; both must cut days at the same place, or live
// and backfilled rows would disagree on first days and returns.
constexpr long long kDaySeconds = 86400;
// In the order of back_d1, back_d7 and back_d30: addToCohorts uses the position here to pick the
// column.
constexpr long long kReturnAfter[] = {1, 7, 30};

// What one player did with one version on one day. `finished` is a flag of 0 or 1, the others are
// tallies.
struct Counts {
    long long starts = 0, finished = 0, news = 0, carousel = 0, shares = 0, ratings = 0, adcycles = 0;
};

// The event names and the "100" appear again in kDailyCounts and must be changed together.
// Finishing is set, not added, so two such milestones on a day still count once; other events
// change nothing.
void count(Counts& c, const Report& r) {
    if (r.event == "Hi") ++c.starts;
    else if (r.event == "milestone" && r.detail == "100") c.finished = 1;
    else if (r.event == "news_tapped") ++c.news;
    else if (r.event == "carousel_tapped") ++c.carousel;
    else if (r.event == "game_shared") ++c.shares;
    else if (r.event == "rate_game") ++c.ratings;
    else if (r.event == "ADS_CYCLED") ++c.adcycles;
}

// A later day of a player counts as a return when it lies exactly 1, 7 or 30 days
// after the first; the first row written keeps its first day.
#define RETURNED(table, n)                                                                  \
    "back_d" #n " = CASE WHEN excluded.first_day = " table ".first_day + " #n " THEN 1 ELSE " \
    table ".back_d" #n " END"
// Keeps the larger of the stored and the new value. CASE is understood by both PostgreSQL and
// SQLite, whose functions for the larger of two values have different names.
#define LARGER(table, column)                                                                      \
    column " = CASE WHEN excluded." column " > " table "." column " THEN excluded." column " ELSE " \
    table "." column " END"
// Adds the new value to the stored one, so running the same batch twice counts it twice.
#define ADDED(table, column) column " = " table "." column " + excluded." column

constexpr const char* kInsertPlayer = "INSERT INTO players (game, device, first_day, version, back_d1, back_d7, back_d30) ";
// A new player starts with no returns, since the first day itself is not one.
constexpr const char* kPlayerValues = "VALUES ($1, $2, $3, $4, 0, 0, 0) ";
// Used only for groups of two or more rows. SQLite gets one row per statement and so does not meet
// unnest, which is PostgreSQL's.
constexpr const char* kPlayerColumns =
    "SELECT game, device, first_day, version, 0, 0, 0 "
    "FROM unnest($1::text[], $2::text[], $3::bigint[], $4::bigint[]) WITH ORDINALITY AS r(game, device, first_day, "
    "version, n) ORDER BY n ";
// first_day is left out of the update on purpose of the return test: with a stored first day of
// 100, a row for day 107 sets back_d7, while one for day 108 changes no flag. A flag once set
// stays set.
constexpr const char* kPlayerConflict =
    "ON CONFLICT (game, device) DO UPDATE SET " LARGER("players", "version") ", " RETURNED("players", 1) ", "
    RETURNED("players", 7) ", " RETURNED("players", 30);

// A player's counts per version. prev_day and prev_finished take the row's values
// from before this statement (every SET reads the old row), so what it returns
// says exactly what changed: a new player (prev_day -1), a first finish, a first
// report on a later day.
constexpr const char* kInsertVersionPlayer =
    "INSERT INTO version_players (game, version, device, first_day, starts, finished, news, carousel, shares, "
    "ratings, adcycles, back_d1, back_d7, back_d30, last_day, prev_day, prev_finished) ";
// $4 serves as both first_day and last_day, as a new row has seen a single day. The -1 and 0 at
// the end are what RETURNING hands back for a player just inserted.
constexpr const char* kVersionPlayerValues = "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, 0, 0, 0, $4, -1, 0) ";
constexpr const char* kVersionPlayerColumns =
    "SELECT game, version, device, first_day, starts, finished, news, carousel, shares, ratings, adcycles, 0, 0, 0, "
    "first_day, -1, 0 FROM unnest($1::text[], $2::bigint[], $3::text[], $4::bigint[], $5::bigint[], $6::bigint[], "
    "$7::bigint[], $8::bigint[], $9::bigint[], $10::bigint[], $11::bigint[]) WITH ORDINALITY AS r(game, version, "
    "device, first_day, starts, finished, news, carousel, shares, ratings, adcycles, n) ORDER BY n ";
// last_day takes the larger value, so a report of an earlier day that arrives late does not move
// it back.
constexpr const char* kVersionPlayerConflict =
    "ON CONFLICT (game, version, device) DO UPDATE SET " ADDED("version_players", "starts") ", "
    LARGER("version_players", "finished") ", " ADDED("version_players", "news") ", "
    ADDED("version_players", "carousel") ", " ADDED("version_players", "shares") ", "
    ADDED("version_players", "ratings") ", " ADDED("version_players", "adcycles") ", "
    RETURNED("version_players", 1) ", " RETURNED("version_players", 7) ", " RETURNED("version_players", 30) ", "
    LARGER("version_players", "last_day") ", prev_day = version_players.last_day, "
    "prev_finished = version_players.finished "
    // The key first, so that rows coming back from a multi-row statement find their player.
    "RETURNING game, version, device, first_day, prev_day, prev_finished, finished, starts, news, carousel, shares, "
    "ratings, adcycles";
// Number of key columns at the head of RETURNING; addToCohorts counts the remaining columns from
// here.
constexpr int kReturnedKey = 3;

// The sums over the players of each version and first day that the outcome pages
// add up: counts, squares of the per-player counts (for the spread) and returns.
constexpr const char* kCohortColumns =
    "players, finished, starts, starts_sq, news, news_sq, carousel, carousel_sq, shares, shares_sq, ratings, "
    "ratings_sq, adcycles, adcycles_sq, back_d1, back_d7, back_d30";
// Must equal the number of names in kCohortColumns. addToCohorts relies on their positions: 0 is
// players, 1 finished, 2 to 13 six pairs of sum and squares, 14 to 16 the returns.
constexpr int kCohortSums = 17;

#undef RETURNED
#undef LARGER
#undef ADDED

// One row per player and day, and per player, version and day, from the reports.
constexpr const char* kDailyCounts =
    "SELECT game, device, config_version AS version, received_at / 86400 AS day, "
    "sum(CASE WHEN event = 'Hi' THEN 1 ELSE 0 END) AS starts, "
    "max(CASE WHEN event = 'milestone' AND detail = '100' THEN 1 ELSE 0 END) AS finished, "
    "sum(CASE WHEN event = 'news_tapped' THEN 1 ELSE 0 END) AS news, "
    "sum(CASE WHEN event = 'carousel_tapped' THEN 1 ELSE 0 END) AS carousel, "
    "sum(CASE WHEN event = 'game_shared' THEN 1 ELSE 0 END) AS shares, "
    "sum(CASE WHEN event = 'rate_game' THEN 1 ELSE 0 END) AS ratings, "
    "sum(CASE WHEN event = 'ADS_CYCLED' THEN 1 ELSE 0 END) AS adcycles "
    "FROM reports GROUP BY game, device, config_version, received_at / 86400";

// 1 if the player was seen exactly n days after the first day, over the grouped days. The query
// using it must name its days `d` and its first days `f`.
#define BACK(n) "max(CASE WHEN d.day = f.first_day + " #n " THEN 1 ELSE 0 END)"

// Rebuilds the rows that daily upserts would have left, with the first day taken per version.
// prev_day and prev_finished merely need a value here: the next upsert of the row overwrites them
// before returning them.
const std::string kBackfillVersionPlayers =
    std::string("WITH days AS (") + kDailyCounts +
    "), firsts AS (SELECT game, device, version, min(day) AS first_day FROM days GROUP BY game, device, version) "
    "INSERT INTO version_players (game, version, device, first_day, starts, finished, news, carousel, shares, "
    "ratings, adcycles, back_d1, back_d7, back_d30, last_day, prev_day, prev_finished) "
    "SELECT d.game, d.version, d.device, f.first_day, sum(d.starts), max(d.finished), sum(d.news), sum(d.carousel), "
    "sum(d.shares), sum(d.ratings), sum(d.adcycles), " BACK(1) ", " BACK(7) ", " BACK(30) ", max(d.day), "
    "max(d.day), max(d.finished) "
    "FROM days d JOIN firsts f ON f.game = d.game AND f.device = d.device AND f.version = d.version "
    "GROUP BY d.game, d.version, d.device, f.first_day ON CONFLICT DO NOTHING";

// Reads version_players, which must be filled first. The select list follows the order of
// kCohortColumns. Squares are taken of a player's total, not of single days: players with 3 and 1
// starts give starts 4 and starts_sq 3 * 3 + 1 * 1 = 10.
const std::string kBackfillCohorts =
    std::string("INSERT INTO version_cohorts (game, version, first_day, ") + kCohortColumns +
    ") SELECT game, version, first_day, count(*), sum(finished), sum(starts), sum(starts * starts), sum(news), "
    "sum(news * news), sum(carousel), sum(carousel * carousel), sum(shares), sum(shares * shares), sum(ratings), "
    "sum(ratings * ratings), sum(adcycles), sum(adcycles * adcycles), sum(back_d1), sum(back_d7), sum(back_d30) "
    "FROM version_players GROUP BY game, version, first_day ON CONFLICT DO NOTHING";

// Here first day and returns span all versions of a game, unlike version_players: someone who
// starts with v1 and is back the next day with v2 counts as a day 1 return in this table only.
const std::string kBackfillPlayers =
    "WITH days AS (SELECT game, device, received_at / 86400 AS day, max(config_version) AS version FROM reports "
    "GROUP BY game, device, received_at / 86400), "
    "firsts AS (SELECT game, device, min(day) AS first_day, max(version) AS version FROM days GROUP BY game, device) "
    "INSERT INTO players (game, device, first_day, version, back_d1, back_d7, back_d30) "
    "SELECT f.game, f.device, f.first_day, f.version, " BACK(1) ", " BACK(7) ", " BACK(30) " "
    "FROM firsts f JOIN days d ON d.game = f.game AND d.device = f.device "
    "GROUP BY f.game, f.device, f.first_day, f.version ON CONFLICT DO NOTHING";

#undef BACK

using PlayerDay = std::tuple<std::string, std::string, long long>;              // game, device, day
using VersionDay = std::tuple<std::string, long long, std::string, long long>;  // game, version, device, day
using CohortKey = std::tuple<std::string, long long, long long>;                // game, version, first day
using Players = std::map<PlayerDay, long long>;                                 // → newest version
using Versions = std::map<VersionDay, Counts>;
using Cohorts = std::map<CohortKey, std::array<long long, kCohortSums>>;

// The entries, in key order, in groups of which each goes as one statement. No group
// holds two entries of one row (`rowOf`), which PostgreSQL refuses in one multi-row
// upsert: a player seen on two days of a batch goes in two groups, in day order.
// `oneEach` makes a group of every entry (SQLite, where a statement costs no trip).
template <class Map, class RowOf>
std::vector<std::vector<typename Map::const_iterator>> groups(const Map& entries, bool oneEach, RowOf rowOf) {
    std::vector<std::vector<typename Map::const_iterator>> out;
    std::size_t round = 0;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (oneEach) {
            out.push_back({it});
            continue;
        }
        // Works because `rowOf` returns the leading parts of the key and the day comes last, so
        // entries of one row are neighbours in the map. With player A on days 5 and 6 and B on day
        // 5, A's first entry goes to group 0, A's second to group 1, and B starts again at group
        // 0.
        round = it != entries.begin() && rowOf(std::prev(it)->first) == rowOf(it->first) ? round + 1 : 0;
        // The round grows by one at a time, so adding a single group is enough to reach it.
        if (out.size() <= round) out.emplace_back();
        out[round].push_back(it);
    }
    return out;
}

// One upsert of a group's rows: the values themselves for a single row, else a column
// of values per parameter, unnested in the group's order (so rows are locked in key order).
Statement upsert(const std::string& insert, const std::string& values, const std::string& columns,
                 const std::string& conflict, const std::vector<std::vector<Param>>& rows) {
    // `rows` must not be empty, as the first row is read either way; groups() makes no empty
    // group.
    if (rows.size() == 1) return {insert + values + conflict, rows.front()};
    // Turns rows into columns: three rows of four values become four array parameters. The number
    // of parameters thus stays the same however many rows there are, and rows must be equally
    // long.
    std::vector<ArrayColumn> arrays(rows.front().size());
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) arrays[c].add(row[c].value);
    std::vector<Param> params;
    for (const ArrayColumn& a : arrays) params.push_back(a.param());
    return {insert + columns + conflict, std::move(params)};
}

Statement playerUpsert(const std::vector<Players::const_iterator>& group) {
    std::vector<std::vector<Param>> rows;
    for (const auto& it : group) {
        const auto& [game, device, day] = it->first;
        // The order is that of $1 to $4 in the player statements.
        rows.push_back({text(game), text(device), integer(day), integer(it->second)});
    }
    return upsert(kInsertPlayer, kPlayerValues, kPlayerColumns, kPlayerConflict, rows);
}

Statement versionUpsert(const std::vector<Versions::const_iterator>& group) {
    std::vector<std::vector<Param>> rows;
    for (const auto& it : group) {
        const auto& [game, version, device, day] = it->first;
        const Counts& c = it->second;
        // The order is that of $1 to $11, shared by the VALUES and the unnest form. The return
        // flags are not passed, since the SQL works them out.
        rows.push_back({text(game), integer(version), text(device), integer(day), integer(c.starts),
                        integer(c.finished), integer(c.news), integer(c.carousel), integer(c.shares),
                        integer(c.ratings), integer(c.adcycles)});
    }
    return upsert(kInsertVersionPlayer, kVersionPlayerValues, kVersionPlayerColumns, kVersionPlayerConflict, rows);
}

// The cohort sums statement, built once from the column list.
struct CohortStatements {
    std::string insert, values, columns, conflict;
    CohortStatements() {
        const std::string names = kCohortColumns;
        insert = "INSERT INTO version_cohorts (game, version, first_day, " + names + ") ";
        values = "VALUES ($1, $2, $3";
        std::string types = "$1::text[], $2::bigint[], $3::bigint[]";
        // The first three parameters are the key, so the sums take $4 to $20.
        for (int i = 0; i < kCohortSums; ++i) {
            values += ", $" + std::to_string(4 + i);
            types += ", $" + std::to_string(4 + i) + "::bigint[]";
        }
        values += ") ";
        columns = "SELECT game, version, first_day, " + names + " FROM unnest(" + types +
                  ") WITH ORDINALITY AS r(game, version, first_day, " + names + ", n) ORDER BY n ";
        conflict = "ON CONFLICT (game, version, first_day) DO UPDATE SET ";
        std::size_t start = 0;
        for (int i = 0; i < kCohortSums; ++i) {
            // For the last name find() gives npos, and min() cuts that to the end of the text. The
            // 2 added below skips the comma and the blank, so the names must be separated by
            // exactly these.
            const std::size_t end = std::min(names.find(", ", start), names.size());
            const std::string column = names.substr(start, end - start);
            conflict += (i ? ", " : "") + column + " = version_cohorts." + column + " + excluded." + column;
            start = end + 2;
        }
    }
};

Statement cohortUpsert(const std::vector<Cohorts::const_iterator>& group) {
    // Built on the first call and shared by later ones, as the text does not depend on the group.
    static const CohortStatements sql;
    std::vector<std::vector<Param>> rows;
    for (const auto& it : group) {
        const auto& [game, version, firstDay] = it->first;
        std::vector<Param> row = {text(game), integer(version), integer(firstDay)};
        for (const long long v : it->second) row.push_back(integer(v));
        rows.push_back(std::move(row));
    }
    return upsert(sql.insert, sql.values, sql.columns, sql.conflict, rows);
}

// Adds to the cohort sums what the upsert of a group's version rows changed, from the
// rows it returned (before and after of each player's counts).
void addToCohorts(Cohorts& cohorts, const std::vector<Versions::const_iterator>& group,
                  const std::vector<Row>& returned) {
    // Finds returned rows by player, not by position. A group holds a player and version once, so
    // the key is unique. The pointers lead into `returned` and are used only within this call.
    std::map<std::tuple<std::string, long long, std::string>, const Row*> byPlayer;
    for (const Row& row : returned)
        byPlayer[{row[0].value_or(""), std::stoll(row[1].value_or("0")), row[2].value_or("")}] = &row;
    for (const auto& it : group) {
        const auto& [game, version, device, day] = it->first;
        const Counts& c = it->second;
        const auto found = byPlayer.find({game, version, device});
        if (found == byPlayer.end()) continue;
        const Row& row = *found->second;
        // Reads the i-th column after the key: 0 first_day, 1 prev_day, 2 prev_finished, 3
        // finished, and from 4 the six tallies in the order of `added`.
        const auto n = [&](int i) { return std::stoll(row[static_cast<std::size_t>(kReturnedKey + i)].value_or("0")); };
        const long long firstDay = n(0), prevDay = n(1);
        // The cohort is that of the stored first day, not of the report's day: a player first seen
        // on day 100 who reports on day 107 still adds to cohort 100.
        auto& sums = cohorts.try_emplace({game, version, firstDay}).first->second;
        sums[0] += prevDay < 0 ? 1 : 0;
        // 1 on the first finish and 0 afterwards, because finished does not fall back.
        sums[1] += n(3) - n(2);
        const long long added[] = {c.starts, c.news, c.carousel, c.shares, c.ratings, c.adcycles};
        for (int i = 0; i < 6; ++i) {
            // The squares change by the difference of the totals, not by the square of what was
            // added: going from 3 to 5 starts adds 2 to the sum and 25 - 9 = 16 to the squares.
            const long long now = n(4 + i), before = now - added[i];
            sums[static_cast<std::size_t>(2 + 2 * i)] += added[i];
            sums[static_cast<std::size_t>(3 + 2 * i)] += now * now - before * before;
        }
        // A return counts once: on the first report of its day, later than any before.
        for (int i = 0; i < 3; ++i)
            if (day > prevDay && prevDay >= 0 && day - firstDay == kReturnAfter[i])
                ++sums[14 + static_cast<std::size_t>(i)];
    }
}

}  // namespace

// The statements can be run again on a database that has these tables, but then they change
// nothing: a column added here does not reach an existing table. The primary keys are what the ON
// CONFLICT clauses refer to, so the two must name the same columns.
std::vector<std::string> rollupTables() {
    return {
        "CREATE TABLE IF NOT EXISTS players (game TEXT NOT NULL, device TEXT NOT NULL, first_day BIGINT NOT NULL, "
        "version BIGINT NOT NULL, back_d1 INTEGER NOT NULL, back_d7 INTEGER NOT NULL, back_d30 INTEGER NOT NULL, "
        "PRIMARY KEY (game, device))",
        // Covers the retention table (players by week of their first day) and the
        // players holding each version.
        "CREATE INDEX IF NOT EXISTS players_by_first_day ON players (game, first_day, back_d1, back_d7, back_d30)",
        "CREATE INDEX IF NOT EXISTS players_by_version ON players (game, version)",
        "CREATE TABLE IF NOT EXISTS version_players (game TEXT NOT NULL, version BIGINT NOT NULL, "
        "device TEXT NOT NULL, first_day BIGINT NOT NULL, starts BIGINT NOT NULL, finished INTEGER NOT NULL, "
        "news BIGINT NOT NULL, carousel BIGINT NOT NULL, shares BIGINT NOT NULL, ratings BIGINT NOT NULL, "
        "adcycles BIGINT NOT NULL, back_d1 INTEGER NOT NULL, back_d7 INTEGER NOT NULL, back_d30 INTEGER NOT NULL, "
        "last_day BIGINT NOT NULL, prev_day BIGINT NOT NULL, prev_finished INTEGER NOT NULL, "
        "PRIMARY KEY (game, version, device))",
        "CREATE TABLE IF NOT EXISTS version_cohorts (game TEXT NOT NULL, version BIGINT NOT NULL, "
        "first_day BIGINT NOT NULL, players BIGINT NOT NULL, finished BIGINT NOT NULL, starts BIGINT NOT NULL, "
        "starts_sq BIGINT NOT NULL, news BIGINT NOT NULL, news_sq BIGINT NOT NULL, carousel BIGINT NOT NULL, "
        "carousel_sq BIGINT NOT NULL, shares BIGINT NOT NULL, shares_sq BIGINT NOT NULL, ratings BIGINT NOT NULL, "
        "ratings_sq BIGINT NOT NULL, adcycles BIGINT NOT NULL, adcycles_sq BIGINT NOT NULL, back_d1 BIGINT NOT NULL, "
        "back_d7 BIGINT NOT NULL, back_d30 BIGINT NOT NULL, PRIMARY KEY (game, version, first_day))",
    };
}

// What sums() needs after the statements have run. versionGroups holds iterators into `versions`,
// so that map must live as long and keep its entries; sharing the plan by pointer keeps them valid
// when a RollUp is copied.
struct RollUp::Plan {
    Players players;
    Versions versions;
    std::vector<std::vector<Versions::const_iterator>> versionGroups;
    std::size_t firstVersion = 0;  // of rows(): the player statements come first
    bool oneEach = false;
};

RollUp::RollUp(Dialect dialect, const std::vector<const Report*>& reports) {
    auto plan = std::make_shared<Plan>();
    for (const Report* r : reports) {
        const long long day = r->receivedAt / kDaySeconds;
        // try_emplace leaves an existing entry alone, and the maximum then decides: reports of v3
        // and v2 on one day leave 3, in whatever order they come.
        auto& newest = plan->players.try_emplace({r->game, r->device, day}, r->configVersion).first->second;
        newest = std::max(newest, r->configVersion);
        count(plan->versions[{r->game, r->configVersion, r->device, day}], *r);
    }
    plan->oneEach = dialect == Dialect::Sqlite;
    // The key without its day names the table row. std::tie gives references into the map's keys,
    // which stay put while groups() compares them.
    const auto player = [](const PlayerDay& k) { return std::tie(std::get<0>(k), std::get<1>(k)); };
    for (const auto& group : groups(plan->players, plan->oneEach, player)) rows_.push_back(playerUpsert(group));
    // Taken between the two loops: the number of player statements is also the position of the
    // first version statement.
    plan->firstVersion = rows_.size();
    const auto version = [](const VersionDay& k) { return std::tie(std::get<0>(k), std::get<1>(k), std::get<2>(k)); };
    plan->versionGroups = groups(plan->versions, plan->oneEach, version);
    for (const auto& group : plan->versionGroups) rows_.push_back(versionUpsert(group));
    plan_ = std::move(plan);
}

// `results` must hold one entry per statement of rows(), in the same order, starting at
// `firstResult`. With two player statements and firstResult 5, the version groups read entries 7,
// 8 and so on; at() throws if one is missing.
std::vector<Statement> RollUp::sums(const std::vector<std::vector<Row>>& results, std::size_t firstResult) const {
    Cohorts cohorts;
    for (std::size_t g = 0; g < plan_->versionGroups.size(); ++g)
        addToCohorts(cohorts, plan_->versionGroups[g], results.at(firstResult + plan_->firstVersion + g));
    std::vector<Statement> out;
    // The whole key is the row here and a map holds it once, so outside SQLite the sums fit in a
    // single group. Without version groups the result is empty.
    for (const auto& group : groups(cohorts, plan_->oneEach, [](const CohortKey& k) { return k; }))
        out.push_back(cohortUpsert(group));
    return out;
}

// The inner queryEach has to finish first, as the sums are worked out from the rows it returns.
void rollUp(Database& db, const std::vector<const Report*>& reports) {
    const RollUp rollup(db.dialect(), reports);
    db.queryEach(rollup.sums(db.queryEach(rollup.rows())));
}

// Returns the number of players filled in, or 0 if players already had rows or there are no
// reports.
long long backfillRollups(Database& db) {
    const auto any = [&db](const char* table) {
        // The inner LIMIT 1 lets the check stop at the first row instead of counting a large
        // table.
        return scalar(db, std::string("SELECT count(*) FROM (SELECT 1 FROM ") + table + " LIMIT 1) AS any_row") > 0;
    };
    if (any("players")) {
        // Per-player rows without their sums: the sums were added later.
        if (!any("version_cohorts") && any("version_players")) db.run(kBackfillCohorts);
        return 0;
    }
    if (scalar(db, "SELECT count(*) FROM (SELECT 1 FROM reports LIMIT 1) AS any_report") == 0) return 0;
    // The first two read the reports and don't depend on each other; the cohorts come last because
    // they add up version_players.
    db.run(kBackfillPlayers);
    db.run(kBackfillVersionPlayers);
    db.run(kBackfillCohorts);
    return scalar(db, "SELECT count(*) FROM players");
}

}  // namespace dv::publish::server
