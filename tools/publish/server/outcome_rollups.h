#pragma once
// Per-player rollups of the reports, kept up to date in the same transaction that
// stores the reports, so the outcome pages read one row per player instead of every
// report: `players` (first day, newest version held, seen again on day 1, 7 and 30)
// and `version_players` (the same per configuration version, with the player's
// counts of what the outcome pages compare).
#include <memory>
#include <vector>

#include "tools/publish/server/database.h"
#include "tools/publish/server/report_check.h"

namespace dv::publish::server {

// The statements that create the rollup tables and their indexes.
std::vector<std::string> rollupTables();
// What a commit's reports add to the rollups, in two steps that the writer sends
// along with its own statements (on PostgreSQL one round trip each): the per-player
// rows, then the sums of each cohort, which follow from what the first step returned.
// Rows are touched in key order, so two servers writing at once cannot deadlock.
class RollUp {
public:
    RollUp(Dialect dialect, const std::vector<const Report*>& reports);
    const std::vector<Statement>& rows() const { return rows_; }
    // `results` holds the rows returned by each of rows(), in their order.
    std::vector<Statement> sums(const std::vector<std::vector<Row>>& results, std::size_t firstResult = 0) const;

private:
    struct Plan;
    std::shared_ptr<const Plan> plan_;
    std::vector<Statement> rows_;
};
// Adds the reports to the rollups, both steps; runs inside the caller's transaction.
void rollUp(Database& db, const std::vector<const Report*>& reports);
// Fills empty rollups from the reports already stored (a database from before the
// rollups existed); the number of players it found.
long long backfillRollups(Database& db);

}  // namespace dv::publish::server
