/*
 * Turns a game's configuration pairs into signed strings, one per build, and keeps them with the
 * packages in the database. Refusals come back as false or an empty optional with the reason in
 * *why, while database errors travel as exceptions. A package has to be stored before a release
 * can name it, because its data key is computed from the stored bytes. Rolling back sends old
 * pairs through the same signing path, so it also yields a new version. ReleaseCache takes rows
 * shaped like those listReleases returns and answers from them under its own mutex.
 */
#include "tools/publish/server/releases.h"

#include "engine/logger.h"
#include "services/backbone/keys.h"
#include "services/backbone/package_index.h"
#include "services/backbone/server_string.h"
#include "tools/publish/server/password.h"
#include "tools/publish/server/schema.h"

namespace dv::publish::server {

namespace {

using backbone::ServerRecord;

// Each row pairs the field naming a package with the field that carries its data key;
// withPackageKeys walks both.
constexpr const char* kPackageKeys[][2] = {{"NEWSLIST_ID", "NEWSLIST_ID_KEY"},
                                           {"CAROUSEL_ID", "CAROUSEL_ID_KEY"}};

// The separator is left out only while nothing is written yet, so pairs A=1 and B=2 give "A=1:B=2"
// and an empty record gives "".
std::string joinRecord(const ServerRecord& record) {
    std::string out;
    for (const auto& [key, value] : record) out += (out.empty() ? "" : ":") + key + "=" + value;
    return out;
}

// Returns false so that a caller can set the reason and leave in one statement. `why` is written
// without a check and must not be null.
bool refuse(std::string* why, const std::string& text) {
    *why = text;
    return false;
}

// The pairs as they will be stored: no version, no key, no comma.
bool readContents(const std::string& contents, ServerRecord& record, std::optional<long long>& askedVersion,
                  std::string* why) {
    if (contents.find(',') != std::string::npos) return refuse(why, "a configuration string cannot hold a comma");
    record = backbone::splitServerString(contents);
    if (record.count("NEW_SERVER_CONFIG_KEY"))
        return refuse(why, "the string is signed already (it holds NEW_SERVER_CONFIG_KEY); release signs it");
    // A version in the input is optional. It is taken out of the record and handed back
    // separately, so the stored pairs carry none and can be released again under another number.
    if (const auto v = record.find("NEW_SERVER_CONFIG"); v != record.end()) {
        if (!backbone::isServerInteger(v->second))
            return refuse(why, "BACKBONE: FAILED VALIDATION: Server data not parse-able.");
        askedVersion = std::stoll(v->second);
        record.erase(v);
    }
    return true;
}

// Fills or checks each named package's data key with the build's recipe.
bool withPackageKeys(Database& db, const BuildRecipe& build, ServerRecord& record, std::string* why) {
    // generateDataKey wants a logger; this one drops its lines, since the refusals here bring
    // their own text.
    const Logger quiet([](std::string_view) {});
    for (const auto& [idKey, keyKey] : kPackageKeys) {
        const auto id = record.find(idKey);
        if (id == record.end()) continue;
        if (!backbone::isPackageId(id->second))
            return refuse(why, std::string("BACKBONE: FAILED VALIDATION: ") + idKey + " mustbe alphanumeric");
        const auto bytes = packageBytes(db, id->second);
        if (!bytes)
            return refuse(why, "no package " + id->second + " is stored; add it first with `package add`");
        // The key depends on the package bytes and on the build's dataKey, so it is computed anew
        // for each build rather than once per release.
        const std::string key = backbone::generateDataKey(*bytes, build.dataKey, quiet);
        const auto given = record.find(keyKey);
        if (given != record.end() && given->second != key)
            return refuse(why, "package " + id->second + ": invalid data key provided.");
        record[keyKey] = key;
    }
    return true;
}

// The signed string for one build, checked by the game's own validation.
bool signFor(const BuildRecipe& build, long long version, const ServerRecord& record, std::string& out,
             std::string* why) {
    // The key is computed over a copy that includes the version, so the caller's record stays
    // without one.
    ServerRecord full = record;
    full["NEW_SERVER_CONFIG"] = std::to_string(version);
    // The version leads and the key comes last: version 7 with the pair A=1 becomes
    // "NEW_SERVER_CONFIG=7:A=1:NEW_SERVER_CONFIG_KEY=" and the key. An empty record adds no stray
    // colon.
    const std::string body = "NEW_SERVER_CONFIG=" + std::to_string(version) +
                             (record.empty() ? "" : ":" + joinRecord(record));
    std::string gameLine;
    // Keeps the latest line logged, which becomes the refusal text if validation fails.
    const Logger capture([&](std::string_view line) { gameLine = std::string(line); });
    const std::string key = backbone::generateServerKey(full, build.configKey, capture);
    if (key.empty()) return refuse(why, "no configuration key can be formed for this string");
    out = body + ":NEW_SERVER_CONFIG_KEY=" + key;
    // Validates the finished text split again, not the record it was built from, so a pair that
    // does not survive joining and splitting is caught before anything is stored.
    if (!backbone::validateServerRecord(backbone::splitServerString(out), build.configKey, capture))
        return refuse(why, gameLine.empty() ? "the game would not accept this configuration" : gameLine);
    return true;
}

// max() over no rows is NULL in SQL, hence the 0 passed as the fallback; counting from it, a
// game's first release is version 1.
long long newestVersion(Database& db, const std::string& game) {
    return scalar(db, "SELECT max(version) FROM releases WHERE game = $1", {text(game)}, 0);
}

// SQLite's IMMEDIATE takes the write lock at once, so two releases cannot both read the same
// newest version and then insert. PostgreSQL gets the same guarantee from the table lock in
// releaseConfiguration.
void begin(Database& db) { db.run(db.dialect() == Dialect::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN"); }

}  // namespace

std::optional<ReleaseOutcome> releaseConfiguration(Database& db, const Game& game, const std::string& contents,
                                                   std::optional<long long> fromVersion, long long now,
                                                   std::string* why) {
    ServerRecord record;
    std::optional<long long> asked;
    if (!readContents(contents, record, asked, why)) return std::nullopt;
    // Joined before any data key is filled in, so `contents` holds the pairs as given, and a later
    // rollback computes missing keys afresh for the builds of that day.
    const std::string stored = joinRecord(record);
    begin(db);
    try {
        // This mode conflicts with itself and with writers but lets plain reads continue. It lasts
        // until the transaction ends, so it has to follow begin() and precede the read of the
        // newest version.
        if (db.dialect() == Dialect::Postgres)
            db.run("LOCK TABLE releases IN SHARE ROW EXCLUSIVE MODE");
        // With 9 as the newest release, next is 10: asking for 9 is refused, asking for 12 is
        // accepted and leaves a gap, and asking for nothing gives 10.
        const long long next = newestVersion(db, game.id) + 1;
        if (asked && *asked < next) {
            db.run("ROLLBACK");
            *why = "version " + std::to_string(*asked) + " is not greater than the newest release (" +
                   std::to_string(next - 1) + "); versions only grow";
            return std::nullopt;
        }
        ReleaseOutcome outcome{asked.value_or(next), {}};
        for (const BuildRecipe& build : game.builds) {
            // A fresh copy per build, because withPackageKeys writes that build's keys into it; a
            // shared record would carry them over to the next build and fail its check.
            ServerRecord forBuild = record;
            std::string signedText;
            if (!withPackageKeys(db, build, forBuild, why) ||
                !signFor(build, outcome.version, forBuild, signedText, why)) {
                // One refused build undoes the rows of the builds before it, so a version is never
                // stored for just some of them.
                db.run("ROLLBACK");
                return std::nullopt;
            }
            db.run("INSERT INTO releases (game, version, build, config, contents, released_at, from_version) "
                   "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                   {text(game.id), integer(outcome.version), text(build.version), text(signedText),
                    text(stored), integer(now), fromVersion ? integer(*fromVersion) : null()});
            outcome.signedByBuild.emplace_back(build.version, signedText);
        }
        db.run("COMMIT");
        return outcome;
    } catch (...) {
        // A failing ROLLBACK is swallowed so that the exception which led here is the one
        // rethrown.
        try {
            db.run("ROLLBACK");
        } catch (const DatabaseError&) {
        }
        throw;
    }
}

// Releasing version 3 again while 8 is the newest stores version 9 with from_version 3.
std::optional<ReleaseOutcome> rollBack(Database& db, const Game& game, long long version, long long now,
                                       std::string* why) {
    const auto rows = db.query("SELECT contents FROM releases WHERE game = $1 AND version = $2",
                               {text(game.id), integer(version)});
    if (rows.empty()) {
        *why = "game " + game.id + " has no release " + std::to_string(version);
        return std::nullopt;
    }
    // Any row of that version will do, since all its builds were inserted with the same contents.
    // These hold no version, so the next free one is taken.
    return releaseConfiguration(db, game, rows[0][0].value_or(""), version, now, why);
}

bool addPackage(Database& db, const std::string& id, const std::string& bytes, long long now, bool* added,
                std::string* why) {
    // The quotes belong to the stored value, as HTTP entity tags are written with them. The first
    // 32 hex digits keep 128 bits of the hash.
    const std::string etag = "\"" + sha256Hex(bytes).substr(0, 32) + "\"";
    const auto existing = db.query("SELECT etag FROM packages WHERE id = $1", {text(id)});
    if (!existing.empty()) {
        *added = false;
        // Contents are compared by tag, without loading the stored bytes. Adding the same archive
        // twice therefore succeeds and leaves the first added_at in place.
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

std::optional<std::string> packageBytes(Database& db, const std::string& id) {
    const auto rows = db.query("SELECT bytes FROM packages WHERE id = $1", {text(id)});
    // A row whose bytes are NULL counts as no package.
    if (rows.empty() || !rows[0][0]) return std::nullopt;
    return *rows[0][0];
}

std::vector<StoredPackage> listPackages(Database& db) {
    std::vector<StoredPackage> out;
    // Sorting by id after the time keeps the order stable for packages added in the same second.
    for (const Row& r : db.query("SELECT id, size, etag, added_at FROM packages ORDER BY added_at, id"))
        out.push_back({r[0].value_or(""), std::stoll(r[1].value_or("0")), r[2].value_or(""),
                       std::stoll(r[3].value_or("0"))});
    return out;
}

std::vector<ReleaseRow> listReleases(Database& db) {
    std::vector<ReleaseRow> out;
    for (const Row& r : db.query("SELECT game, build, version, released_at, from_version, contents, config "
                                 "FROM releases ORDER BY game, version, build")) {
        ReleaseRow row{r[0].value_or(""), r[1].value_or(""), std::stoll(r[2].value_or("0")),
                       std::stoll(r[3].value_or("0")), std::nullopt, r[5].value_or(""), r[6].value_or("")};
        // NULL marks an ordinary release; a value names the version a rollback copied.
        if (r[4]) row.fromVersion = std::stoll(*r[4]);
        out.push_back(std::move(row));
    }
    return out;
}

std::string ReleaseCache::answerFor(const std::string& game, const std::string& build, long long version) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = newest_.find({game, build});
    // Only a strictly newer release is sent: with 7 cached, a report of 6 gets the string, while 7
    // or 8 gets "".
    if (found == newest_.end() || found->second.first <= version) return "";
    return found->second.second;
}

// Builds the new map before taking the lock, so reports wait only for the swap. The old map is
// replaced whole: a game and build absent from `rows` has no answer afterwards.
void ReleaseCache::replace(const std::vector<ReleaseRow>& rows) {
    std::map<std::pair<std::string, std::string>, std::pair<long long, std::string>> newest;
    for (const ReleaseRow& r : rows) {
        auto& slot = newest[{r.game, r.build}];
        // An empty string marks a slot not filled yet, which lets the first row in whatever its
        // version. After that only a higher version wins, so the order of the rows does not
        // matter.
        if (slot.second.empty() || r.version > slot.first) slot = {r.version, r.config};
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    newest_ = std::move(newest);
}

}  // namespace dv::publish::server
