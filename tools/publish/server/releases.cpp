/*
 * Signs game configurations, stores them as numbered releases, and picks the release a reporting
 * player should get. A release runs inside one transaction: the string is checked, package keys
 * are filled in and the result is signed separately for each build, with one row per build under a
 * common version. Rolling back sends old contents through the same path as a new version, because
 * players are only ever offered a version above their own. ReleaseCache works apart from the
 * database: replace takes the rows of listReleases and answerFor searches them under a mutex.
 */
#include "tools/publish/server/releases.h"

#include <algorithm>

#include "engine/logger.h"
#include "services/backbone/keys.h"
#include "services/backbone/package_index.h"
#include "services/backbone/server_string.h"
#include "tools/publish/server/password.h"
#include "tools/publish/server/schema.h"

namespace dv::publish::server {

namespace {

using backbone::ServerRecord;

// Each pair holds the entry that names a package and the entry that carries its data key.
constexpr const char* kPackageKeys[][2] = {{"NEWSLIST_ID", "NEWSLIST_ID_KEY"},
                                           {"CAROUSEL_ID", "CAROUSEL_ID_KEY"}};

// Writes the pairs in the record's own order, so A=1 and B=2 become "A=1:B=2"; an empty record
// gives an empty string.
std::string joinRecord(const ServerRecord& record) {
    std::string out;
    for (const auto& [key, value] : record) out += (out.empty() ? "" : ":") + key + "=" + value;
    return out;
}

// Always returns false, so a check can set its message and fail in one statement. The pointer is
// written without a test and must not be null.
bool refuse(std::string* why, const std::string& text) {
    *why = text;
    return false;
}

// The pairs as they will be stored: no version, no key, no comma.
bool readContents(const std::string& contents, ServerRecord& record, std::optional<long long>& askedVersion,
                  std::string* why) {
    // Looked for in the raw text, before splitting, so a comma is refused in keys and values
    // alike.
    if (contents.find(',') != std::string::npos) return refuse(why, "a configuration string cannot hold a comma");
    record = backbone::splitServerString(contents);
    if (record.count("NEW_SERVER_CONFIG_KEY"))
        return refuse(why, "the string is signed already (it holds NEW_SERVER_CONFIG_KEY); release signs it");
    if (const auto v = record.find("NEW_SERVER_CONFIG"); v != record.end()) {
        if (!backbone::isServerInteger(v->second))
            return refuse(why, "BACKBONE: FAILED VALIDATION: Server data not parse-able.");
        askedVersion = std::stoll(v->second);
        // The version leaves the record because signFor adds the final one. The stored contents
        // therefore carry no version, which lets rollBack release them again under a new number.
        record.erase(v);
    }
    return true;
}

// Fills or checks each named package's data key with the build's recipe.
bool withPackageKeys(Database& db, const BuildRecipe& build, ServerRecord& record, std::string* why) {
    // Drops what the key generation logs; a problem reaches the caller only through why.
    const Logger quiet([](std::string_view) {});
    for (const auto& [idKey, keyKey] : kPackageKeys) {
        const auto id = record.find(idKey);
        // Both packages are optional, so a record that names neither passes unchanged.
        if (id == record.end()) continue;
        if (!backbone::isPackageId(id->second))
            return refuse(why, std::string("BACKBONE: FAILED VALIDATION: ") + idKey + " mustbe alphanumeric");
        // The key is computed from the stored bytes, so a package has to be added before a release
        // can name it.
        const auto bytes = packageBytes(db, id->second);
        if (!bytes)
            return refuse(why, "no package " + id->second + " is stored; add it first with `package add`");
        const std::string key = backbone::generateDataKey(*bytes, build.dataKey, quiet);
        const auto given = record.find(keyKey);
        // A key given in the string is only compared, never trusted to be right. As this runs once
        // for each build, it has to match the result of every build's recipe or the whole release
        // is refused.
        if (given != record.end() && given->second != key)
            return refuse(why, "package " + id->second + ": invalid data key provided.");
        record[keyKey] = key;
    }
    return true;
}

// The signed string for one build, checked by the game's own validation.
bool signFor(const BuildRecipe& build, long long version, const ServerRecord& record, std::string& out,
             std::string* why) {
    // The key is generated from a record that includes the version, so the same contents under
    // another version are signed anew.
    ServerRecord full = record;
    full["NEW_SERVER_CONFIG"] = std::to_string(version);
    // Version 7 with A=1 gives "NEW_SERVER_CONFIG=7:A=1", and the key entry follows after another
    // colon. An empty record leaves out the colon, so no empty pair arises.
    const std::string body = "NEW_SERVER_CONFIG=" + std::to_string(version) +
                             (record.empty() ? "" : ":" + joinRecord(record));
    std::string gameLine;
    // Keeps only the latest line the signing and validation code logs, to use it as the reason
    // when validation refuses.
    const Logger capture([&](std::string_view line) { gameLine = std::string(line); });
    const std::string key = backbone::generateServerKey(full, build.configKey, capture);
    if (key.empty()) return refuse(why, "no configuration key can be formed for this string");
    out = body + ":NEW_SERVER_CONFIG_KEY=" + key;
    // The finished text is split again and validated, so what is tested is the very string players
    // receive and not the record it was built from.
    if (!backbone::validateServerRecord(backbone::splitServerString(out), build.configKey, capture))
        return refuse(why, gameLine.empty() ? "the game would not accept this configuration" : gameLine);
    return true;
}

// Falls back to 0 for a game without releases, which makes its first version 1.
long long newestVersion(Database& db, const std::string& game) {
    return scalar(db, "SELECT max(version) FROM releases WHERE game = $1", {text(game)}, 0);
}

// SQLite's plain BEGIN takes no write lock until the first write, so two releases could read the
// same newest version. IMMEDIATE takes the lock at the start.
void begin(Database& db) { db.run(db.dialect() == Dialect::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN"); }

// A typo in a build would aim the release at nobody; builds are the settings' own.
bool knownBuilds(const Game& game, const Target& target, std::string* why) {
    // An empty list of builds passes, as there is nothing to look up.
    for (const std::string& b : target.builds) {
        bool known = false;
        for (const BuildRecipe& recipe : game.builds) known = known || recipe.version == b;
        if (!known) return refuse(why, "game " + game.id + " has no build " + b + " in the settings");
    }
    return true;
}

// The t. prefix is the alias both queries must give release_targets. targetFrom reads these
// columns by position, so a change in the order has to be made in both places.
constexpr const char* kTargetColumns =
    "t.markets, t.countries, t.languages, t.builds, t.share_bp, t.starts_at, t.experiment, t.arm, t.arms";

// The target in the row's columns from `first` on, in kTargetColumns' order.
Target targetFrom(const Row& r, std::size_t first) {
    // A NULL becomes empty text, which is fine for the lists but makes stoll throw for the
    // numbers. Callers therefore make sure that a target row exists before calling targetFrom.
    const auto cell = [&](std::size_t i) { return r[first + i].value_or(""); };
    Target t;
    t.markets = splitList(cell(0));
    t.countries = splitList(cell(1));
    t.languages = splitList(cell(2));
    t.builds = splitList(cell(3));
    t.shareBp = static_cast<int>(std::stoll(cell(4)));
    t.startsAt = std::stoll(cell(5));
    t.experiment = cell(6);
    t.arm = static_cast<int>(std::stoll(cell(7)));
    t.arms = static_cast<int>(std::stoll(cell(8)));
    return t;
}

void storeTarget(Database& db, const std::string& game, long long version, const Target& t) {
    db.run("INSERT INTO release_targets (game, version, markets, countries, languages, builds, share_bp, starts_at, "
           "experiment, arm, arms) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
           {text(game), integer(version), text(joinList(t.markets)), text(joinList(t.countries)),
            text(joinList(t.languages)), text(joinList(t.builds)), integer(t.shareBp), integer(t.startsAt),
            text(t.experiment), integer(t.arm), integer(t.arms)});
}

}  // namespace

void beginReleases(Database& db) {
    begin(db);
    // This lock conflicts with itself and with the locks of ordinary inserts, so only one release
    // at a time can read the newest version and add the next. Plain reads, such as a server
    // reloading its releases, go on.
    if (db.dialect() == Dialect::Postgres) db.run("LOCK TABLE releases IN SHARE ROW EXCLUSIVE MODE");
}

// Needs the transaction that beginReleases opens and leaves ending it to the caller. An empty
// result can come after rows for earlier builds were inserted, so the caller has to roll back on
// it.
std::optional<ReleaseOutcome> releaseWithin(Database& db, const Game& game, const std::string& contents,
                                            std::optional<long long> fromVersion, long long now,
                                            const Target& target, std::string* why) {
    ServerRecord record;
    std::optional<long long> asked;
    if (!readContents(contents, record, asked, why) || !knownBuilds(game, target, why)) return std::nullopt;
    // Taken before any package key is filled in, since those differ by build; a later rollback
    // computes them again for the builds of that day.
    const std::string stored = joinRecord(record);
    const long long next = newestVersion(db, game.id) + 1;
    // With newest release 7, next is 8: asking for 7 is refused, 8 or 12 is accepted, and gaps are
    // allowed. Without a wish the release gets 8.
    if (asked && *asked < next) {
        *why = "version " + std::to_string(*asked) + " is not greater than the newest release (" +
               std::to_string(next - 1) + "); versions only grow";
        return std::nullopt;
    }
    ReleaseOutcome outcome{asked.value_or(next), {}};
    for (const BuildRecipe& build : game.builds) {
        // A fresh copy for each build, or the key filled in for the first build would be compared
        // with the second build's and refused.
        ServerRecord forBuild = record;
        std::string signedText;
        if (!withPackageKeys(db, build, forBuild, why) || !signFor(build, outcome.version, forBuild, signedText, why))
            return std::nullopt;
        // The rows of one release share version and contents and differ in build and signed
        // config. from_version stays NULL unless the release repeats an older one.
        db.run("INSERT INTO releases (game, version, build, config, contents, released_at, from_version) "
               "VALUES ($1, $2, $3, $4, $5, $6, $7)",
               {text(game.id), integer(outcome.version), text(build.version), text(signedText), text(stored),
                integer(now), fromVersion ? integer(*fromVersion) : null()});
        outcome.signedByBuild.emplace_back(build.version, signedText);
    }
    // No row in release_targets means the release is for everyone; widenRelease and listReleases
    // both rely on that.
    if (!target.everyone()) storeTarget(db, game.id, outcome.version, target);
    return outcome;
}

std::optional<ReleaseOutcome> releaseConfiguration(Database& db, const Game& game, const std::string& contents,
                                                   std::optional<long long> fromVersion, long long now,
                                                   std::string* why, const Target& target) {
    // Stays outside the try, whose handler rolls back a transaction that has been opened.
    beginReleases(db);
    try {
        auto outcome = releaseWithin(db, game, contents, fromVersion, now, target, why);
        // A refusal is rolled back too, which removes the rows of builds signed before the one
        // that failed. A COMMIT that throws lands in the handler below.
        db.run(outcome ? "COMMIT" : "ROLLBACK");
        return outcome;
    } catch (...) {
        // After a lost connection the ROLLBACK may fail as well. Its error is dropped so that the
        // caller gets the original one.
        try {
            db.run("ROLLBACK");
        } catch (const DatabaseError&) {
        }
        throw;
    }
}

// Changes the share of an existing staged release and nothing else: version and signed strings
// stay, so players who have it already are not affected.
bool widenRelease(Database& db, const Game& game, long long version, int shareBp, std::string* why) {
    const auto rows = db.query("SELECT share_bp, experiment FROM release_targets WHERE game = $1 AND version = $2",
                               {text(game.id), integer(version)});
    // A missing target row has two meanings, a release for everyone or no release at all, and the
    // count tells them apart for the message.
    if (rows.empty()) {
        const bool exists = scalar(db, "SELECT count(*) FROM releases WHERE game = $1 AND version = $2",
                                   {text(game.id), integer(version)}) > 0;
        return refuse(why, exists ? "version " + std::to_string(version) + " went to all its players already"
                                  : "game " + game.id + " has no release " + std::to_string(version));
    }
    if (!rows[0][1].value_or("").empty())
        return refuse(why, "version " + std::to_string(version) + " is an arm of experiment " + *rows[0][1] +
                               "; an experiment keeps its share until it stops");
    const int current = static_cast<int>(std::stoll(rows[0][0].value_or("0")));
    // With a current share of 500, 400 is refused while 500 and 1000 go through. Lowering it would
    // not take the release back from players who already hold it.
    if (shareBp < current)
        return refuse(why, "version " + std::to_string(version) + " reaches " + shareText(current) +
                               " already; a staged release only grows (release a new version to take it back)");
    db.run("UPDATE release_targets SET share_bp = $3 WHERE game = $1 AND version = $2",
           {text(game.id), integer(version), integer(shareBp)});
    return true;
}

// Releases the contents of an old version as a new one: with newest version 8, going back to 5
// creates version 9 with from_version 5. Reusing number 5 would reach nobody who is on 8, since
// answerFor offers only higher versions.
std::optional<ReleaseOutcome> rollBack(Database& db, const Game& game, long long version, long long now,
                                       std::string* why) {
    // May return one row per build, but all rows of a version hold the same contents, so the first
    // is enough.
    const auto rows = db.query("SELECT contents FROM releases WHERE game = $1 AND version = $2",
                               {text(game.id), integer(version)});
    if (rows.empty()) {
        *why = "game " + game.id + " has no release " + std::to_string(version);
        return std::nullopt;
    }
    return releaseConfiguration(db, game, rows[0][0].value_or(""), version, now, why);
}

// A true result with added set to false means the same bytes were stored before, so repeating the
// command does no harm. Existing contents are never overwritten, because servers and clients cache
// a package by its id for a long time.
bool addPackage(Database& db, const std::string& id, const std::string& bytes, long long now, bool* added,
                std::string* why) {
    // The first 32 hex digits of the hash, stored with the quotes that an HTTP ETag requires, so
    // the server can send the value as it is.
    const std::string etag = "\"" + sha256Hex(bytes).substr(0, 32) + "\"";
    const auto existing = db.query("SELECT etag FROM packages WHERE id = $1", {text(id)});
    if (!existing.empty()) {
        *added = false;
        if (existing[0][0].value_or("") == etag) return true;
        return refuse(why, "package " + id +
                               " is stored already with other contents; a released package never "
                               "changes, so a changed one needs a new id");
    }
    db.run("INSERT INTO packages (id, bytes, size, etag, added_at) VALUES ($1, $2, $3, $4, $5)",
           {text(id), blob(bytes), integer(static_cast<long long>(bytes.size())), text(etag), integer(now)});
    *added = true;
    return true;
}

// Empty both for an unknown id and for a row whose bytes are NULL.
std::optional<std::string> packageBytes(Database& db, const std::string& id) {
    const auto rows = db.query("SELECT bytes FROM packages WHERE id = $1", {text(id)});
    if (rows.empty() || !rows[0][0]) return std::nullopt;
    return *rows[0][0];
}

std::vector<StoredPackage> listPackages(Database& db) {
    std::vector<StoredPackage> out;
    // Reads the stored size instead of the bytes, so listing does not load whole packages. The id
    // settles the order of packages added in the same second.
    for (const Row& r : db.query("SELECT id, size, etag, added_at FROM packages ORDER BY added_at, id"))
        out.push_back({r[0].value_or(""), std::stoll(r[1].value_or("0")), r[2].value_or(""),
                       std::stoll(r[3].value_or("0"))});
    return out;
}

std::vector<ReleaseRow> listReleases(Database& db) {
    std::vector<ReleaseRow> out;
    // The LEFT JOIN keeps releases that have no target row; an inner join would drop those meant
    // for everyone.
    for (const Row& r : db.query(
             std::string("SELECT r.game, r.build, r.version, r.released_at, r.from_version, r.contents, r.config, ") +
             kTargetColumns + " FROM releases r LEFT JOIN release_targets t ON t.game = r.game AND t.version = r.version "
             "ORDER BY r.game, r.version, r.build")) {
        ReleaseRow row{r[0].value_or(""), r[1].value_or(""), std::stoll(r[2].value_or("0")),
                       std::stoll(r[3].value_or("0")), std::nullopt, r[5].value_or(""), r[6].value_or(""), {}};
        if (r[4]) row.fromVersion = std::stoll(*r[4]);
        // Column 11 is share_bp: seven release columns come first, then markets, countries,
        // languages and builds at 7 to 10. If it is NULL the join found no target and the row
        // keeps its default one.
        if (r[11]) row.target = targetFrom(r, 7);
        out.push_back(std::move(row));
    }
    return out;
}

std::optional<Target> releaseTarget(Database& db, const std::string& game, long long version) {
    const auto rows = db.query(std::string("SELECT ") + kTargetColumns +
                                   " FROM release_targets t WHERE t.game = $1 AND t.version = $2",
                               {text(game), integer(version)});
    if (rows.empty()) return std::nullopt;
    return targetFrom(rows[0], 0);
}

// Versions that no player holds are missing from the map rather than present with 0.
std::map<long long, long long> holdersByVersion(Database& db, const std::string& game) {
    std::map<long long, long long> out;
    for (const Row& r : db.query("SELECT version, count(*) FROM players WHERE game = $1 GROUP BY version",
                                 {text(game)}))
        out[std::stoll(r[0].value_or("0"))] = std::stoll(r[1].value_or("0"));
    return out;
}

// Candidates are ordered newest first. With 9 staged and 8 for everyone, a player on 7 whom 9 does
// not admit gets 8, and a player on 8 in the same position gets an empty string, meaning nothing
// new.
std::string ReleaseCache::answerFor(const Audience& who, long long version, long long now) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = byBuild_.find({who.game, who.build});
    if (found == byBuild_.end()) return "";
    for (const Candidate& c : found->second) {
        // All later candidates are older still, so the search can end here; this is also what
        // keeps a player from being sent back to a lower version.
        if (c.version <= version) return "";
        if (admits(c.target, who, c.version, now)) return c.config;
    }
    return "";
}

// The new table is grouped, sorted and cut without the lock, so answerFor waits only for the final
// move.
void ReleaseCache::replace(const std::vector<ReleaseRow>& rows) {
    std::map<std::pair<std::string, std::string>, std::vector<Candidate>> byBuild;
    for (const ReleaseRow& r : rows) byBuild[{r.game, r.build}].push_back({r.version, r.config, r.target});
    for (auto& [key, candidates] : byBuild) {
        // answerFor depends on this descending order for both its early exit and its choice of the
        // newest admitted release.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.version > b.version; });
        const auto forEveryone = std::find_if(candidates.begin(), candidates.end(),
                                              [](const Candidate& c) { return c.target.everyone(); });
        // Keeps everything down to and including the newest release for everyone: from 9 staged, 8
        // everyone, 7 staged and 6 everyone, only 9 and 8 remain. Without one for everyone the
        // whole list stays.
        if (forEveryone != candidates.end()) candidates.erase(forEveryone + 1, candidates.end());
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    byBuild_ = std::move(byBuild);
}

}  // namespace dv::publish::server
