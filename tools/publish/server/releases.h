#pragma once
// Releases and packages in the database. A release is one configuration version of
// a game, signed once per build version with that build's recipe; versions only
// grow. Packages are stored once under their id and never change.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/publish/server/database.h"
#include "tools/publish/server/server_settings.h"
#include "tools/publish/server/targeting.h"

namespace dv::publish::server {

struct ReleaseOutcome {
    long long version = 0;
    std::vector<std::pair<std::string, std::string>> signedByBuild;  // (build, string)
};

// Signs `contents` ("KEY=VALUE" pairs joined by ':') as the game's next version,
// for the players `target` admits. NEWSLIST_ID and CAROUSEL_ID must name stored
// packages; their data keys are filled in per build, or checked when given. Refuses
// what the game would refuse, with the game's own line in *why.
std::optional<ReleaseOutcome> releaseConfiguration(Database& db, const Game& game,
                                                   const std::string& contents,
                                                   std::optional<long long> fromVersion,
                                                   long long now, std::string* why,
                                                   const Target& target = {});
// The same inside a transaction the caller holds (and rolls back on a refusal),
// so several releases can land together.
std::optional<ReleaseOutcome> releaseWithin(Database& db, const Game& game, const std::string& contents,
                                            std::optional<long long> fromVersion, long long now,
                                            const Target& target, std::string* why);
// Grows the share of a staged release; a share never shrinks (players who hold the
// release keep it anyway).
bool widenRelease(Database& db, const Game& game, long long version, int shareBp, std::string* why);
// Opens a transaction that release version numbers can be drawn in safely.
void beginReleases(Database& db);
// The contents of version N released again as the next version.
std::optional<ReleaseOutcome> rollBack(Database& db, const Game& game, long long version, long long now,
                                       std::string* why);

struct StoredPackage {
    std::string id;
    long long size = 0;
    std::string etag;
    long long addedAt = 0;
};

// Stores the archive; refuses an id already taken by other bytes. *added is false
// when the same bytes were stored already.
bool addPackage(Database& db, const std::string& id, const std::string& bytes, long long now,
                bool* added, std::string* why);
std::optional<std::string> packageBytes(Database& db, const std::string& id);
std::vector<StoredPackage> listPackages(Database& db);

struct ReleaseRow {
    std::string game, build;
    long long version = 0, releasedAt = 0;
    std::optional<long long> fromVersion;
    std::string contents, config;
    Target target;
};
std::vector<ReleaseRow> listReleases(Database& db);
// Whom a release is for; nothing for a release to everyone.
std::optional<Target> releaseTarget(Database& db, const std::string& game, long long version);
// Players whose newest reported configuration is each version of the game.
std::map<long long, long long> holdersByVersion(Database& db, const std::string& game);

// What the report endpoint answers, from memory: per (game, build), the releases
// newest first down to the newest one for everyone (nothing older can win),
// reloaded from the database at most every refresh interval.
class ReleaseCache {
public:
    // The string to answer a report with: the newest release that admits its player
    // at `now`, when its version is above the one reported; "" for nothing new.
    std::string answerFor(const Audience& who, long long version, long long now) const;
    void replace(const std::vector<ReleaseRow>& rows);

private:
    struct Candidate {
        long long version = 0;
        std::string config;
        Target target;
    };
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::vector<Candidate>> byBuild_;
};

}  // namespace dv::publish::server
