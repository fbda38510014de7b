/*
 * Builds the server's tables, adds a PostgreSQL partition for a day, and removes reports past
 * their time, with one branch per database kind. ensureSchema has to run before
 * ensureReportPartition, which attaches to the reports table it makes. Both open their own
 * transaction, so the caller must not have one open on the same connection. Creating and purging
 * partitions share partitionName, which is what lets the purge tell a partition's age from its
 * name.
 */
#include "tools/publish/server/schema.h"

#include "tools/publish/server/outcome_rollups.h"

#include <ctime>
#include <vector>

namespace dv::publish::server {

namespace {

// Unix time leaves out leap seconds, so a UTC day is exactly this long and day starts can be found
// by remainder.
constexpr long long kDay = 86400;
// Held while tables or partitions are created, so servers starting together on one
// PostgreSQL database do not race each other's CREATE statements.
constexpr long long kSchemaLock = 0x44757374;

// Both databases share these columns; ensureSchema adds the id and the key, which differ. No
// column takes NULL, so an insert has to give each one a value.
const char* kReportColumns =
    "received_at BIGINT NOT NULL, day TEXT NOT NULL, game TEXT NOT NULL, edition TEXT NOT NULL, "
    "build TEXT NOT NULL, market TEXT NOT NULL, config_version BIGINT NOT NULL, "
    "language TEXT NOT NULL, country TEXT NOT NULL, system_language TEXT NOT NULL, "
    "event TEXT NOT NULL, detail TEXT NOT NULL, device TEXT NOT NULL";

// The two databases differ here only in the type of a package's bytes: BLOB on SQLite, BYTEA on
// PostgreSQL.
std::vector<std::string> commonTables(const std::string& blobType) {
    return {
        "CREATE TABLE IF NOT EXISTS rejections (day TEXT NOT NULL, reason TEXT NOT NULL, "
        "count BIGINT NOT NULL, PRIMARY KEY (day, reason))",
        "CREATE TABLE IF NOT EXISTS releases (game TEXT NOT NULL, version BIGINT NOT NULL, "
        "build TEXT NOT NULL, config TEXT NOT NULL, contents TEXT NOT NULL, "
        "released_at BIGINT NOT NULL, from_version BIGINT, PRIMARY KEY (game, version, build))",
        "CREATE TABLE IF NOT EXISTS packages (id TEXT PRIMARY KEY, bytes " + blobType +
            " NOT NULL, size BIGINT NOT NULL, etag TEXT NOT NULL, added_at BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS admin (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, csrf TEXT NOT NULL, "
        "expires_at BIGINT NOT NULL)",
    };
}

// Whom a release is for (a release without a row here is for everyone), and the
// experiments with the release of each arm.
std::vector<std::string> targetingTables() {
    std::vector<std::string> tables = {
        "CREATE TABLE IF NOT EXISTS release_targets (game TEXT NOT NULL, version BIGINT NOT NULL, "
        "markets TEXT NOT NULL, countries TEXT NOT NULL, languages TEXT NOT NULL, builds TEXT NOT NULL, "
        "share_bp INTEGER NOT NULL, starts_at BIGINT NOT NULL, experiment TEXT NOT NULL, arm INTEGER NOT NULL, "
        "arms INTEGER NOT NULL, PRIMARY KEY (game, version))",
        "CREATE TABLE IF NOT EXISTS experiments (game TEXT NOT NULL, name TEXT NOT NULL, started_at BIGINT NOT NULL, "
        "stopped_at BIGINT, kept_arm TEXT, final_version BIGINT, PRIMARY KEY (game, name))",
        "CREATE TABLE IF NOT EXISTS experiment_arms (game TEXT NOT NULL, name TEXT NOT NULL, arm INTEGER NOT NULL, "
        "label TEXT NOT NULL, version BIGINT NOT NULL, PRIMARY KEY (game, name, arm))",
    };
    // The rollup tables join this list so that they exist by the time ensureSchema calls
    // backfillRollups.
    for (std::string& sql : rollupTables()) tables.push_back(std::move(sql));
    return tables;
}

// Cuts the dashes out one after the other: "2026-12-25" becomes "202612-25", whose second dash now
// stands at index 6, giving reports_20261225. Names of this form sort by date.
std::string partitionName(long long dayStart) {
    return "reports_" + utcDay(dayStart).replace(4, 1, "").replace(6, 1, "");
}

}  // namespace

std::string utcDay(long long unixTime) {
    const std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

void ensureSchema(Database& db) {
    if (db.dialect() == Dialect::Sqlite) {
        // IMMEDIATE takes SQLite's write lock at once, so two servers starting together meet here
        // and not halfway through the statements.
        db.run("BEGIN IMMEDIATE");
        try {
            db.run(std::string("CREATE TABLE IF NOT EXISTS reports (id INTEGER PRIMARY KEY, ") +
                   kReportColumns + ")");
            for (const std::string& sql : commonTables("BLOB")) db.run(sql);
            for (const std::string& sql : targetingTables()) db.run(sql);
            db.run("CREATE INDEX IF NOT EXISTS reports_by_game_day ON reports (game, day)");
            // Serves the purge, which selects by received_at alone. PostgreSQL needs no such
            // index, since its primary key begins with that column.
            db.run("CREATE INDEX IF NOT EXISTS reports_by_time ON reports (received_at)");
            backfillRollups(db);
            db.run("COMMIT");
        } catch (...) {
            db.run("ROLLBACK");
            throw;
        }
        return;
    }
    db.run("BEGIN");
    try {
        // The lock belongs to the transaction: COMMIT or ROLLBACK releases it, so there is no
        // unlock call to forget.
        db.run("SELECT pg_advisory_xact_lock($1)", {integer(kSchemaLock)});
        // PostgreSQL wants the partition column inside the primary key, hence (received_at, id).
        // This parent stores no rows itself; an insert fails unless a partition covers its time.
        db.run(std::string("CREATE TABLE IF NOT EXISTS reports (id BIGSERIAL, ") + kReportColumns +
               ", PRIMARY KEY (received_at, id)) PARTITION BY RANGE (received_at)");
        for (const std::string& sql : commonTables("BYTEA")) db.run(sql);
        for (const std::string& sql : targetingTables()) db.run(sql);
        db.run("CREATE INDEX IF NOT EXISTS reports_by_game_day ON reports (game, day)");
        backfillRollups(db);
        db.run("COMMIT");
    } catch (...) {
        db.run("ROLLBACK");
        throw;
    }
}

void ensureReportPartition(Database& db, long long unixTime) {
    if (db.dialect() != Dialect::Postgres) return;
    // Rounds down to midnight UTC, also for times before 1970: 100000 gives 86400, and -1 gives
    // -86400, where a plain remainder would give 0. The upper bound below is exclusive, so
    // neighbouring days do not overlap.
    const long long start = unixTime - ((unixTime % kDay) + kDay) % kDay;
    // The bounds are numbers and the name is made of digits: nothing from outside
    // reaches this statement, which cannot take parameters.
    const std::string sql = "CREATE TABLE IF NOT EXISTS " + partitionName(start) +
                            " PARTITION OF reports FOR VALUES FROM (" + std::to_string(start) +
                            ") TO (" + std::to_string(start + kDay) + ")";
    db.run("BEGIN");
    try {
        db.run("SELECT pg_advisory_xact_lock($1)", {integer(kSchemaLock)});
        db.run(sql);
        db.run("COMMIT");
    } catch (...) {
        db.run("ROLLBACK");
        throw;
    }
}

long long purgeReportsBefore(Database& db, long long cutoff) {
    if (db.dialect() == Dialect::Sqlite) {
        // Counted before the delete and with the same condition, as the rows are gone afterwards.
        const long long before = scalar(db, "SELECT count(*) FROM reports WHERE received_at < $1",
                                        {integer(cutoff)});
        db.run("DELETE FROM reports WHERE received_at < $1", {integer(cutoff)});
        db.run("DELETE FROM rejections WHERE day < $1", {text(utcDay(cutoff))});
        return before;
    }
    // A partition goes once its whole day lies before the cutoff.
    const auto partitions = db.query(
        "SELECT c.relname FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid "
        "JOIN pg_class p ON p.oid = i.inhparent WHERE p.relname = 'reports'");
    long long dropped = 0;
    // The partition holding the cutoff itself, which is kept along with later ones. A cutoff of
    // 100000 gives reports_19700102, so reports_19700101 goes.
    const std::string oldest = partitionName(cutoff - ((cutoff % kDay) + kDay) % kDay);
    for (const Row& row : partitions) {
        const std::string name = row[0].value_or("");
        // Same length, same prefix and digits from index 8 on: then comparing names compares
        // dates, and the name can be joined into DROP TABLE, which takes no parameters. Other
        // partitions are left alone.
        const bool ours = name.size() == oldest.size() && name.starts_with("reports_") &&
                          name.find_first_not_of("0123456789", 8) == std::string::npos;
        if (!ours || name >= oldest) continue;
        db.run("DROP TABLE IF EXISTS " + name);
        ++dropped;
    }
    // Rejections carry a day and no time, so those of the cutoff's own day stay.
    db.run("DELETE FROM rejections WHERE day < $1", {text(utcDay(cutoff))});
    return dropped;
}

}  // namespace dv::publish::server
