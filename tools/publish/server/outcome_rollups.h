#pragma once
// Per-player rollups of the reports, kept up to date in the same transaction that
// stores the reports, so the outcome pages read one row per player instead of every
// report: `players` (first day, newest version held, seen again on day 1, 7 and 30)
// and `version_players` (the same per configuration version, with the player's
// counts of what the outcome pages compare).
#include <vector>

#include "tools/publish/server/database.h"
#include "tools/publish/server/report_check.h"

namespace dv::publish::server {

// The statements that create the rollup tables and their indexes.
std::vector<std::string> rollupTables();
// Adds the reports to the rollups; runs inside the caller's transaction. Rows are
// touched in key order, so two servers writing at once cannot deadlock each other.
void rollUp(Database& db, const std::vector<const Report*>& reports);
// Fills empty rollups from the reports already stored (a database from before the
// rollups existed); the number of players it found.
long long backfillRollups(Database& db);

}  // namespace dv::publish::server
