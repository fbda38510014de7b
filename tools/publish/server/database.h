#pragma once
// One connection to the server's database, SQLite or PostgreSQL, behind the few
// calls the server needs. Statements are written with $1, $2, ... placeholders and
// every value travels as a bound parameter, never inside the statement text.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dv::publish::server {

enum class Dialect { Sqlite, Postgres };

struct Param {
    std::string value;
    bool isNull = false;
    bool isBlob = false;  // raw bytes (package archives)
};
Param text(std::string value);
Param integer(long long value);
Param blob(std::string bytes);
Param null();

// A column of values sent as one PostgreSQL array parameter, for a statement that
// unnests it: one short statement for a whole batch instead of a placeholder per
// value, which PostgreSQL would parse and plan each time.
class ArrayColumn {
public:
    void add(const std::string& value);
    void add(long long value) { add(std::to_string(value)); }
    Param param() const;  // the array literal, "{...}"

private:
    std::string literal_ = "{";
};

using Row = std::vector<std::optional<std::string>>;  // blobs come back as raw bytes

// What is wrong with the storage as a whole, as opposed to one statement or value:
// each calls for a different remedy, so the server tells them apart.
enum class StorageFault {
    None,         // the storage works (a failure was about the statement or its values)
    ReadOnly,     // the database may be read but not written
    Deleted,      // the database's file was removed (or replaced) under the server
    Full,         // the disk (or the database's quota) has no room left
    Unreachable,  // the database cannot be opened or the connection was lost
};
const char* describe(StorageFault fault);

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& what, StorageFault fault = StorageFault::None)
        : std::runtime_error(what), fault_(fault) {}
    StorageFault fault() const { return fault_; }

private:
    StorageFault fault_;
};

// One statement of several run together.
struct Statement {
    std::string sql;
    std::vector<Param> params;
};

class Database {
public:
    virtual ~Database() = default;
    virtual Dialect dialect() const = 0;
    // Runs one statement; the rows it gives. Throws DatabaseError on any failure.
    virtual std::vector<Row> query(const std::string& sql, const std::vector<Param>& params = {}) = 0;
    void run(const std::string& sql, const std::vector<Param>& params = {}) { query(sql, params); }
    // Runs the statements in order, on as few round trips as the database allows
    // (PostgreSQL's pipeline); the rows of each. The first failure throws, after
    // which the rest have not taken effect (inside a transaction, it is aborted).
    virtual std::vector<std::vector<Row>> queryEach(const std::vector<Statement>& statements) {
        std::vector<std::vector<Row>> out;
        out.reserve(statements.size());
        for (const Statement& s : statements) out.push_back(query(s.sql, s.params));
        return out;
    }
    // The health check: whether the storage behind this connection still works, and
    // if not, how it fails. Cheap enough to run after every commit.
    virtual StorageFault fault() = 0;
    bool healthy() { return fault() == StorageFault::None; }
    // Gives back what the database holds on the disk beyond its data (SQLite's
    // write-ahead log), so that freed space is not taken straight back; false when
    // it could not (no room yet to move the log into the database).
    virtual bool reclaimSpace() { return true; }
};

// "postgresql://..." (or "postgres://...") opens PostgreSQL; anything else is the
// path of an SQLite file, created when missing and kept in WAL mode. Throws
// DatabaseError when it cannot be opened.
// `syncEachCommit` (SQLite only): every commit reaches the disk before it returns
// (synchronous=FULL); without it a commit survives the process being killed but not
// the machine losing power (synchronous=NORMAL).
// `mayCreate` (SQLite only): a missing file is created (readable by this user alone);
// without it a missing file is an error, so a database deleted under a running
// server is not silently replaced by an empty one.
std::unique_ptr<Database> openDatabase(const std::string& address, bool syncEachCommit = true,
                                       bool mayCreate = true);
bool isPostgresAddress(const std::string& address);
// Makes the data folder, when missing, for this user alone (its parents as usual);
// an existing folder keeps the permissions its owner gave it.
void createDataFolder(const std::filesystem::path& folder, std::error_code& ec);

// The first column of the first row as a number, or fallback when there is none.
long long scalar(Database& db, const std::string& sql, const std::vector<Param>& params = {},
                 long long fallback = 0);

}  // namespace dv::publish::server

namespace dv::publish::server {

// Connections shared by the worker threads: each borrows one for a request and
// gives it back; a connection that failed is dropped and replaced on demand. A
// pooled connection found dead (the database restarted while it sat idle) costs
// the request nothing: the work runs once more on a fresh connection.
class DatabasePool {
public:
    // `mayCreate` says whether a missing SQLite file may be created now.
    explicit DatabasePool(std::string address, bool syncEachCommit = true,
                          std::function<bool()> mayCreate = {})
        : address_(std::move(address)), syncEachCommit_(syncEachCommit), mayCreate_(std::move(mayCreate)) {}
    template <class F>
    auto with(F&& use) {
        bool pooled = false;
        std::unique_ptr<Database> db = take(&pooled);
        try {
            return useAndGive(use, db);
        } catch (const DatabaseError& e) {
            const bool stale = pooled && e.fault() == StorageFault::Unreachable;
            if (db && db->healthy()) give(std::move(db));
            if (!stale) throw;
        }
        db = open();
        return useAndGive(use, db);
    }
    const std::string& address() const { return address_; }

private:
    template <class F>
    auto useAndGive(F& use, std::unique_ptr<Database>& db) {
        if constexpr (std::is_void_v<decltype(use(*db))>) {
            use(*db);
            give(std::move(db));
        } else {
            auto result = use(*db);
            give(std::move(db));
            return result;
        }
    }
    std::unique_ptr<Database> take(bool* pooled);
    std::unique_ptr<Database> open();
    void give(std::unique_ptr<Database> db);

    std::string address_;
    bool syncEachCommit_;
    std::function<bool()> mayCreate_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Database>> idle_;
};

}  // namespace dv::publish::server
