/*
 * Implements Database on one SQLite connection. query looks up or prepares the statement, binds
 * the parameters, steps through the result and copies each row out, so callers never hold SQLite's
 * own memory. Prepared statements are kept for the life of the object and reused by their SQL
 * text. Errors from SQLite are thrown as DatabaseError.
 */
#include <sqlite3.h>

#include <map>

#include "tools/publish/server/database.h"
#include "tools/publish/server/database_backends.h"

namespace dv::publish::server {

namespace {

// SQLite numbers "?N" placeholders by N, whatever order they appear in; "$N" would be
// numbered by first appearance instead.
std::string withSqlitePlaceholders(const std::string& sql) {
    // Replaces each dollar sign, also one inside a quoted literal, so such values must come in as
    // parameters.
    std::string out = sql;
    for (char& c : out)
        if (c == '$') c = '?';
    return out;
}

class SqliteDatabase final : public Database {
public:
    SqliteDatabase(const std::string& path, bool syncEachCommit) {
        // NOMUTEX turns off SQLite's locking of the connection, so one object must not be used by
        // two threads at once.
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open may still leave a handle, which holds the reason and has to be closed.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw DatabaseError("cannot open " + path + ": " + why);
        }
        // Waits up to 10 seconds for another connection's lock before a statement fails as busy.
        sqlite3_busy_timeout(db_, 10000);
        // WAL lets the dashboard read while reports are written; FULL puts every
        // commit on the disk before its reports are answered.
        query("PRAGMA journal_mode=WAL", {});
        query(syncEachCommit ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", {});
        query("PRAGMA foreign_keys=ON", {});
    }
    ~SqliteDatabase() override {
        // Statements go first: sqlite3_close refuses a connection that still has unfinalized ones.
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    Dialect dialect() const override { return Dialect::Sqlite; }
    bool healthy() override { return true; }

    std::vector<Row> query(const std::string& sql, const std::vector<Param>& params) override {
        sqlite3_stmt* statement = prepared(sql);
        // The statement may have been used before. It must be reset before new values can be
        // bound, and clearing stops old values from carrying over.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        // SQLite numbers parameters from 1, so params[0] belongs to $1.
        for (std::size_t i = 0; i < params.size(); ++i) bind(statement, static_cast<int>(i + 1), params[i]);
        std::vector<Row> rows;
        while (true) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                // The message is copied before the reset, since it belongs to the connection's
                // latest call.
                const std::string why = sqlite3_errmsg(db_);
                sqlite3_reset(statement);
                throw DatabaseError(why);
            }
            rows.push_back(readRow(statement));
        }
        // Ends the statement's read now; left open in the cache, it could hold a read lock.
        sqlite3_reset(statement);
        return rows;
    }

private:
    sqlite3_stmt* prepared(const std::string& sql) {
        if (const auto found = statements_.find(sql); found != statements_.end()) return found->second;
        sqlite3_stmt* statement = nullptr;
        const std::string converted = withSqlitePlaceholders(sql);
        if (sqlite3_prepare_v2(db_, converted.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw DatabaseError(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
        // Stored under the caller's text, not the converted one, and only after success. Nothing
        // is evicted, so changing values belong in parameters, not in the SQL.
        statements_[sql] = statement;
        return statement;
    }

    // Numbers are bound as text too; a BIGINT column converts them when they are stored or
    // compared. SQLITE_TRANSIENT makes SQLite take its own copy.
    void bind(sqlite3_stmt* statement, int index, const Param& p) {
        int rc = SQLITE_OK;
        if (p.isNull)
            rc = sqlite3_bind_null(statement, index);
        else if (p.isBlob)
            rc = sqlite3_bind_blob64(statement, index, p.value.data(), p.value.size(), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_text64(statement, index, p.value.data(), p.value.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        if (rc != SQLITE_OK) throw DatabaseError(sqlite3_errmsg(db_));
    }

    static Row readRow(sqlite3_stmt* statement) {
        Row row;
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            // NULL becomes an empty optional, which stays distinct from an empty string.
            if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
                row.emplace_back();
                continue;
            }
            const bool isBlob = sqlite3_column_type(statement, c) == SQLITE_BLOB;
            const void* data = isBlob ? sqlite3_column_blob(statement, c)
                                      : static_cast<const void*>(sqlite3_column_text(statement, c));
            // Asked for after the text or blob call, which may convert the value and change its
            // size. Using the size keeps zero bytes inside a blob.
            const int size = sqlite3_column_bytes(statement, c);
            row.emplace_back(std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)));
        }
        return row;
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& path, bool syncEachCommit) {
    return std::make_unique<SqliteDatabase>(path, syncEachCommit);
}

}  // namespace dv::publish::server
