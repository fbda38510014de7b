#include "tools/publish/server/outcome_rollups.h"

#include <map>
#include <tuple>

namespace dv::publish::server {

namespace {

constexpr long long kDaySeconds = 86400;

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

constexpr const char* kUpsertVersionPlayer =
    "INSERT INTO version_players (game, version, device, first_day, starts, finished, news, carousel, shares, "
    "ratings, adcycles, back_d1, back_d7, back_d30) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, 0, 0, 0) "
    "ON CONFLICT (game, version, device) DO UPDATE SET " ADDED("version_players", "starts") ", "
    LARGER("version_players", "finished") ", " ADDED("version_players", "news") ", "
    ADDED("version_players", "carousel") ", " ADDED("version_players", "shares") ", "
    ADDED("version_players", "ratings") ", " ADDED("version_players", "adcycles") ", "
    RETURNED("version_players", 1) ", " RETURNED("version_players", 7) ", " RETURNED("version_players", 30);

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
    "ratings, adcycles, back_d1, back_d7, back_d30) "
    "SELECT d.game, d.version, d.device, f.first_day, sum(d.starts), max(d.finished), sum(d.news), sum(d.carousel), "
    "sum(d.shares), sum(d.ratings), sum(d.adcycles), " BACK(1) ", " BACK(7) ", " BACK(30) " "
    "FROM days d JOIN firsts f ON f.game = d.game AND f.device = d.device AND f.version = d.version "
    "GROUP BY d.game, d.version, d.device, f.first_day ON CONFLICT DO NOTHING";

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
        "PRIMARY KEY (game, version, device))",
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
    for (const auto& [key, version] : players) {
        const auto& [game, device, day] = key;
        db.run(kUpsertPlayer, {text(game), text(device), integer(day), integer(version)});
    }
    for (const auto& [key, c] : versions) {
        const auto& [game, version, device, day] = key;
        db.run(kUpsertVersionPlayer,
               {text(game), integer(version), text(device), integer(day), integer(c.starts), integer(c.finished),
                integer(c.news), integer(c.carousel), integer(c.shares), integer(c.ratings), integer(c.adcycles)});
    }
}

long long backfillRollups(Database& db) {
    if (scalar(db, "SELECT count(*) FROM (SELECT 1 FROM players LIMIT 1) AS any_player") > 0) return 0;
    if (scalar(db, "SELECT count(*) FROM (SELECT 1 FROM reports LIMIT 1) AS any_report") == 0) return 0;
    db.run(kBackfillPlayers);
    db.run(kBackfillVersionPlayers);
    return scalar(db, "SELECT count(*) FROM players");
}

}  // namespace dv::publish::server
