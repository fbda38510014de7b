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

namespace dv::publish::server {

struct ReleaseOutcome {
    long long version = 0;
    std::vector<std::pair<std::string, std::string>> signedByBuild;  // (build, string)
};

// Signs `contents` ("KEY=VALUE" pairs joined by ':') as the game's next version.
// NEWSLIST_ID and CAROUSEL_ID must name stored packages; their data keys are filled
// in per build, or checked when given. Refuses what the game would refuse, with the
// game's own line in *why.
std::optional<ReleaseOutcome> releaseConfiguration(Database& db, const Game& game,
                                                   const std::string& contents,
                                                   std::optional<long long> fromVersion,
                                                   long long now, std::string* why);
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
};
std::vector<ReleaseRow> listReleases(Database& db);

// What the report endpoint answers, from memory: the newest signed string per
// (game, build), reloaded from the database at most every refresh interval.
class ReleaseCache {
public:
    // The string to answer a report of that game, build and configuration version
    // with, or "" for nothing new.
    std::string answerFor(const std::string& game, const std::string& build, long long version) const;
    void replace(const std::vector<ReleaseRow>& rows);

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::pair<long long, std::string>> newest_;
};

}  // namespace dv::publish::server
