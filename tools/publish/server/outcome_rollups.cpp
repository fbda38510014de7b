#include "tools/publish/server/outcome_rollups.h"

#include <array>
#include <map>
#include <tuple>

namespace dv::publish::server {

namespace {

constexpr long long kDaySeconds = 86400;
constexpr long long kReturnAfter[] = {1, 7, 30};

struct Counts {
    long long starts = 0, finished = 0, news = 0, carousel = 0, shares = 0, ratings = 0, adcycles = 0;
};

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
#define LARGER(table, column)                                                                      \
    column " = CASE WHEN excluded." column " > " table "." column " THEN excluded." column " ELSE " \
    table "." column " END"
#define ADDED(table, column) column " = " table "." column " + excluded." column

constexpr const char* kUpsertPlayer =
    "INSERT INTO players (game, device, first_day, version, back_d1, back_d7, back_d30) "
    "VALUES ($1, $2, $3, $4, 0, 0, 0) ON CONFLICT (game, device) DO UPDATE SET " LARGER("players", "version") ", "
    RETURNED("players", 1) ", " RETURNED("players", 7) ", " RETURNED("players", 30);

// A player's counts per version. prev_day and prev_finished take the row's values
// from before this statement (every SET reads the old row), so what it returns
// says exactly what changed: a new player (prev_day -1), a first finish, a first
// report on a later day.
constexpr const char* kUpsertVersionPlayer =
    "INSERT INTO version_players (game, version, device, first_day, starts, finished, news, carousel, shares, "
    "ratings, adcycles, back_d1, back_d7, back_d30, last_day, prev_day, prev_finished) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, 0, 0, 0, $4, -1, 0) "
    "ON CONFLICT (game, version, device) DO UPDATE SET " ADDED("version_players", "starts") ", "
    LARGER("version_players", "finished") ", " ADDED("version_players", "news") ", "
    ADDED("version_players", "carousel") ", " ADDED("version_players", "shares") ", "
    ADDED("version_players", "ratings") ", " ADDED("version_players", "adcycles") ", "
    RETURNED("version_players", 1) ", " RETURNED("version_players", 7) ", " RETURNED("version_players", 30) ", "
    LARGER("version_players", "last_day") ", prev_day = version_players.last_day, "
    "prev_finished = version_players.finished "
    "RETURNING first_day, prev_day, prev_finished, finished, starts, news, carousel, shares, ratings, adcycles";

// The sums over the players of each version and first day that the outcome pages
// add up: counts, squares of the per-player counts (for the spread) and returns.
constexpr const char* kCohortColumns =
    "players, finished, starts, starts_sq, news, news_sq, carousel, carousel_sq, shares, shares_sq, ratings, "
    "ratings_sq, adcycles, adcycles_sq, back_d1, back_d7, back_d30";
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

#define BACK(n) "max(CASE WHEN d.day = f.first_day + " #n " THEN 1 ELSE 0 END)"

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

const std::string kBackfillCohorts =
    std::string("INSERT INTO version_cohorts (game, version, first_day, ") + kCohortColumns +
    ") SELECT game, version, first_day, count(*), sum(finished), sum(starts), sum(starts * starts), sum(news), "
    "sum(news * news), sum(carousel), sum(carousel * carousel), sum(shares), sum(shares * shares), sum(ratings), "
    "sum(ratings * ratings), sum(adcycles), sum(adcycles * adcycles), sum(back_d1), sum(back_d7), sum(back_d30) "
    "FROM version_players GROUP BY game, version, first_day ON CONFLICT DO NOTHING";

const std::string kBackfillPlayers =
    "WITH days AS (SELECT game, device, received_at / 86400 AS day, max(config_version) AS version FROM reports "
    "GROUP BY game, device, received_at / 86400), "
    "firsts AS (SELECT game, device, min(day) AS first_day, max(version) AS version FROM days GROUP BY game, device) "
    "INSERT INTO players (game, device, first_day, version, back_d1, back_d7, back_d30) "
    "SELECT f.game, f.device, f.first_day, f.version, " BACK(1) ", " BACK(7) ", " BACK(30) " "
    "FROM firsts f JOIN days d ON d.game = f.game AND d.device = f.device "
    "GROUP BY f.game, f.device, f.first_day, f.version ON CONFLICT DO NOTHING";

#undef BACK

}  // namespace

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

void rollUp(Database& db, const std::vector<const Report*>& reports) {
    using PlayerDay = std::tuple<std::string, std::string, long long>;                // game, device, day
    using VersionDay = std::tuple<std::string, long long, std::string, long long>;    // game, version, device, day
    std::map<PlayerDay, long long> players;  // → newest version
    std::map<VersionDay, Counts> versions;
    for (const Report* r : reports) {
        const long long day = r->receivedAt / kDaySeconds;
        auto& newest = players.try_emplace({r->game, r->device, day}, r->configVersion).first->second;
        newest = std::max(newest, r->configVersion);
        count(versions[{r->game, r->configVersion, r->device, day}], *r);
    }
    // All players' rows in one go: on PostgreSQL one round trip, not two per player.
    std::vector<Statement> upserts;
    for (const auto& [key, version] : players) {
        const auto& [game, device, day] = key;
        upserts.push_back({kUpsertPlayer, {text(game), text(device), integer(day), integer(version)}});
    }
    for (const auto& [key, c] : versions) {
        const auto& [game, version, device, day] = key;
        upserts.push_back(
            {kUpsertVersionPlayer,
             {text(game), integer(version), text(device), integer(day), integer(c.starts), integer(c.finished),
              integer(c.news), integer(c.carousel), integer(c.shares), integer(c.ratings), integer(c.adcycles)}});
    }
    const auto results = db.queryEach(upserts);
    std::map<std::tuple<std::string, long long, long long>, std::array<long long, kCohortSums>> cohorts;
    std::size_t next = players.size();
    for (const auto& [key, c] : versions) {
        const auto& [game, version, device, day] = key;
        const auto& rows = results[next++];
        if (rows.empty()) continue;
        const auto n = [&](int i) { return std::stoll(rows[0][static_cast<std::size_t>(i)].value_or("0")); };
        const long long firstDay = n(0), prevDay = n(1);
        auto& sums = cohorts.try_emplace({game, version, firstDay}).first->second;
        sums[0] += prevDay < 0 ? 1 : 0;
        sums[1] += n(3) - n(2);
        const long long added[] = {c.starts, c.news, c.carousel, c.shares, c.ratings, c.adcycles};
        for (int i = 0; i < 6; ++i) {
            const long long now = n(4 + i), before = now - added[i];
            sums[static_cast<std::size_t>(2 + 2 * i)] += added[i];
            sums[static_cast<std::size_t>(3 + 2 * i)] += now * now - before * before;
        }
        // A return counts once: on the first report of its day, later than any before.
        for (int i = 0; i < 3; ++i)
            if (day > prevDay && prevDay >= 0 && day - firstDay == kReturnAfter[i]) ++sums[14 + static_cast<std::size_t>(i)];
    }
    std::string upsert = std::string("INSERT INTO version_cohorts (game, version, first_day, ") + kCohortColumns +
                         ") VALUES ($1, $2, $3";
    for (int i = 0; i < kCohortSums; ++i) upsert += ", $" + std::to_string(4 + i);
    upsert += ") ON CONFLICT (game, version, first_day) DO UPDATE SET ";
    const std::string columns = kCohortColumns;
    std::size_t start = 0;
    for (int i = 0; i < kCohortSums; ++i) {
        const std::size_t end = std::min(columns.find(", ", start), columns.size());
        const std::string column = columns.substr(start, end - start);
        upsert += (i ? ", " : "") + column + " = version_cohorts." + column + " + excluded." + column;
        start = end + 2;
    }
    for (const auto& [key, sums] : cohorts) {
        const auto& [game, version, firstDay] = key;
        std::vector<Param> params = {text(game), integer(version), integer(firstDay)};
        for (const long long v : sums) params.push_back(integer(v));
        db.run(upsert, params);
    }
}

long long backfillRollups(Database& db) {
    const auto any = [&db](const char* table) {
        return scalar(db, std::string("SELECT count(*) FROM (SELECT 1 FROM ") + table + " LIMIT 1) AS any_row") > 0;
    };
    if (any("players")) {
        // Per-player rows without their sums: the sums were added later.
        if (!any("version_cohorts") && any("version_players")) db.run(kBackfillCohorts);
        return 0;
    }
    if (scalar(db, "SELECT count(*) FROM (SELECT 1 FROM reports LIMIT 1) AS any_report") == 0) return 0;
    db.run(kBackfillPlayers);
    db.run(kBackfillVersionPlayers);
    db.run(kBackfillCohorts);
    return scalar(db, "SELECT count(*) FROM players");
}

}  // namespace dv::publish::server
