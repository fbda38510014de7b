#pragma once
// The server's tables, created on first use. On PostgreSQL the report table is
// partitioned by day, so old days go by dropping whole partitions.
#include <string>

#include "tools/publish/server/database.h"

namespace dv::publish::server {

void ensureSchema(Database& db);
// The partition that holds reports received on the UTC day of `unixTime` (PostgreSQL
// only; SQLite keeps one table).
void ensureReportPartition(Database& db, long long unixTime);
// Removes reports received before `cutoff` (unix seconds); the number of whole days
// (partitions) or rows it removed.
long long purgeReportsBefore(Database& db, long long cutoff);

// "2026-12-25" for a unix time.
std::string utcDay(long long unixTime);

}  // namespace dv::publish::server
