#pragma once
// One connection to the server's database, SQLite or PostgreSQL, behind the few
// calls the server needs. Statements are written with $1, $2, ... placeholders and
// every value travels as a bound parameter, never inside the statement text.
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

using Row = std::vector<std::optional<std::string>>;  // blobs come back as raw bytes

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Database {
public:
    virtual ~Database() = default;
    virtual Dialect dialect() const = 0;
    // Runs one statement; the rows it gives. Throws DatabaseError on any failure.
    virtual std::vector<Row> query(const std::string& sql, const std::vector<Param>& params = {}) = 0;
    void run(const std::string& sql, const std::vector<Param>& params = {}) { query(sql, params); }
    // Whether the connection still works (PostgreSQL may lose it).
    virtual bool healthy() = 0;
};

// "postgresql://..." (or "postgres://...") opens PostgreSQL; anything else is the
// path of an SQLite file, created when missing and kept in WAL mode. Throws
// DatabaseError when it cannot be opened.
// `syncEachCommit` (SQLite only): every commit reaches the disk before it returns
// (synchronous=FULL); without it a commit survives the process being killed but not
// the machine losing power (synchronous=NORMAL).
std::unique_ptr<Database> openDatabase(const std::string& address, bool syncEachCommit = true);
bool isPostgresAddress(const std::string& address);

// The first column of the first row as a number, or fallback when there is none.
long long scalar(Database& db, const std::string& sql, const std::vector<Param>& params = {},
                 long long fallback = 0);

}  // namespace dv::publish::server

namespace dv::publish::server {

// Connections shared by the worker threads: each borrows one for a request and
// gives it back; a connection that failed is dropped and replaced on demand.
class DatabasePool {
public:
    explicit DatabasePool(std::string address, bool syncEachCommit = true)
        : address_(std::move(address)), syncEachCommit_(syncEachCommit) {}
    template <class F>
    auto with(F&& use) {
        std::unique_ptr<Database> db = take();
        try {
            if constexpr (std::is_void_v<decltype(use(*db))>) {
                use(*db);
                give(std::move(db));
            } else {
                auto result = use(*db);
                give(std::move(db));
                return result;
            }
        } catch (const DatabaseError&) {
            if (db && db->healthy()) give(std::move(db));
            throw;
        }
    }
    const std::string& address() const { return address_; }

private:
    std::unique_ptr<Database> take();
    void give(std::unique_ptr<Database> db);

    std::string address_;
    bool syncEachCommit_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Database>> idle_;
};

}  // namespace dv::publish::server
