#pragma once
// What the players of each arm did: per experiment (its arms) and per staged release
// (its version against the one before), read from the per-player rollups, with the
// statistics of each measure; and the retention of all players by the week of their
// first report.
#include <optional>
#include <string>
#include <vector>

#include "tools/publish/server/dashboard_tables.h"
#include "tools/publish/server/database.h"
#include "tools/publish/server/outcome_stats.h"

namespace dv::publish::server {

struct ArmOutcome {
    std::string label;
    long long version = 0;
    long long players = 0, finished = 0;
    Moments starts, news, carousel, shares, ratings, adcycles;
    // Seen again on day 1, 7 and 30, and how many players are that far past their first day.
    long long back[3] = {0, 0, 0}, eligible[3] = {0, 0, 0};
};

struct Outcomes {
    std::string name;   // "experiment-NAME" or "release-N": the page and the CSV file
    std::string title;
    std::string about;  // who is in it, one line
    std::vector<ArmOutcome> arms;
};

inline constexpr int kReturnDays[3] = {1, 7, 30};

// `today` is the current day number (unix seconds / 86400).
ArmOutcome loadArm(Database& db, const std::string& game, long long version, const std::string& label,
                   long long today);
std::optional<Outcomes> experimentOutcomes(Database& db, const std::string& game, const std::string& name,
                                           long long today);
std::optional<Outcomes> stagedReleaseOutcomes(Database& db, const std::string& game, long long version,
                                              long long today);

// One row per measure and arm; the first arm is the baseline of every difference.
// `forCsv` keeps numbers plain and each interval bound in a column of its own.
Table outcomeTable(const Outcomes& outcomes, bool forCsv);
// Players by the week (from Monday) of their first report, with the share seen
// again on day 1, 7 and 30 among those that far past it.
Table retentionTable(Database& db, const std::string& game, long long today);

}  // namespace dv::publish::server
