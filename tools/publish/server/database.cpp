/*
 * Implements the parts of database access that both backends share: building parameters, choosing
 * the backend by the address, and pooling connections. DatabasePool hands out an idle connection
 * or opens one, and health is checked both on taking and on giving back, so a failed connection is
 * dropped.
 */
#include "tools/publish/server/database.h"

#include <sys/stat.h>

#include <cerrno>

#include "tools/publish/server/database_backends.h"

namespace dv::publish::server {

Param text(std::string value) { return Param{std::move(value)}; }
Param integer(long long value) { return Param{std::to_string(value)}; }
Param blob(std::string bytes) { return Param{std::move(bytes), false, true}; }
Param null() { return Param{"", true}; }

void ArrayColumn::add(const std::string& value) {
    literal_ += '"';
    for (const char c : value) {
        // Inside a quoted array element only the quote and the backslash need escaping; commas and
        // braces can stay.
        if (c == '"' || c == '\\') literal_ += '\\';
        literal_ += c;
    }
    literal_ += "\",";
}

Param ArrayColumn::param() const {
    std::string literal = literal_;
    // add() ends each element with a comma after the closing quote, so this never cuts into a
    // value; an empty column gives {}.
    if (literal.back() == ',') literal.pop_back();
    return text(literal + '}');
}

bool isPostgresAddress(const std::string& address) {
    return address.starts_with("postgresql://") || address.starts_with("postgres://");
}

std::unique_ptr<Database> openDatabase(const std::string& address, bool syncEachCommit, bool mayCreate) {
    return isPostgresAddress(address) ? openPostgres(address) : openSqlite(address, syncEachCommit, mayCreate);
}

void createDataFolder(const std::filesystem::path& folder, std::error_code& ec) {
    if (std::filesystem::exists(folder, ec)) return;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
    // The mode applies from the moment the folder exists. EEXIST means something else made it in
    // the meantime, which is no error.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) ec.assign(errno, std::generic_category());
}

const char* describe(StorageFault fault) {
    switch (fault) {
        case StorageFault::None: return "working";
        case StorageFault::ReadOnly: return "read-only";
        case StorageFault::Deleted: return "deleted";
        case StorageFault::Full: return "disk full";
        case StorageFault::Unreachable: return "unreachable";
    }
    return "unknown";
}

long long scalar(Database& db, const std::string& sql, const std::vector<Param>& params,
                 long long fallback) {
    const auto rows = db.query(sql, params);
    // No row, no column and a NULL give the fallback, as does text that stoll cannot read or fit.
    if (rows.empty() || rows[0].empty() || !rows[0][0]) return fallback;
    try {
        return std::stoll(*rows[0][0]);
    } catch (...) {
        return fallback;
    }
}

}  // namespace dv::publish::server

namespace dv::publish::server {

std::unique_ptr<Database> DatabasePool::take(bool* pooled) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        while (!idle_.empty()) {
            auto db = std::move(idle_.back());
            idle_.pop_back();
            // The storage may have failed while it sat here (its file deleted).
            if (!db->healthy()) continue;
            *pooled = true;
            return db;
        }
    }
    *pooled = false;
    // Reached after the lock is released, so a slow connect does not hold up other threads.
    return open();
}

std::unique_ptr<Database> DatabasePool::open() {
    // mayCreate_ is asked anew at each opening; without a callback, creating is allowed.
    return openDatabase(address_, syncEachCommit_, !mayCreate_ || mayCreate_());
}

void DatabasePool::give(std::unique_ptr<Database> db) {
    if (!db->healthy()) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(std::move(db));
}

}  // namespace dv::publish::server
