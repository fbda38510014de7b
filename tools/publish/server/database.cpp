/*
 * Provides what both database engines share: making parameters, choosing the engine by address,
 * reading a single number and pooling connections. DatabasePool::with takes an idle connection or
 * opens one, lends it for one call and gives it back.
 */
#include "tools/publish/server/database.h"

#include "tools/publish/server/database_backends.h"

namespace dv::publish::server {

Param text(std::string value) { return Param{std::move(value)}; }
Param integer(long long value) { return Param{std::to_string(value)}; }
Param blob(std::string bytes) { return Param{std::move(bytes), false, true}; }
Param null() { return Param{"", true}; }

bool isPostgresAddress(const std::string& address) {
    return address.starts_with("postgresql://") || address.starts_with("postgres://");
}

std::unique_ptr<Database> openDatabase(const std::string& address, bool syncEachCommit) {
    return isPostgresAddress(address) ? openPostgres(address) : openSqlite(address, syncEachCommit);
}

long long scalar(Database& db, const std::string& sql, const std::vector<Param>& params,
                 long long fallback) {
    const auto rows = db.query(sql, params);
    // No row, no column and NULL all give the fallback, as does text that is not a number or is
    // out of range.
    if (rows.empty() || rows[0].empty() || !rows[0][0]) return fallback;
    try {
        return std::stoll(*rows[0][0]);
    } catch (...) {
        return fallback;
    }
}

}  // namespace dv::publish::server

namespace dv::publish::server {

// The lock covers only the idle list; opening a connection happens outside it, so a slow one does
// not block other threads.
std::unique_ptr<Database> DatabasePool::take() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!idle_.empty()) {
            auto db = std::move(idle_.back());
            idle_.pop_back();
            return db;
        }
    }
    return openDatabase(address_, syncEachCommit_);
}

void DatabasePool::give(std::unique_ptr<Database> db) {
    // Returning here destroys the broken connection, and a later take opens another.
    if (!db->healthy()) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(std::move(db));
}

}  // namespace dv::publish::server
