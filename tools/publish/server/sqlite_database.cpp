#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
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

// Below this much free space a disk counts as still full after a write failed for
// want of room: a commit of a full batch with its log needs a few megabytes.
constexpr unsigned long long kRoomToResume = 8ull << 20;
// The write-ahead log is cut back to this size after each checkpoint, so a burst
// does not keep its disk space for good.
constexpr const char* kWalSizeLimit = "PRAGMA journal_size_limit=67108864";

StorageFault faultOf(int extendedCode) {
    switch (extendedCode & 0xff) {
        case SQLITE_FULL: return StorageFault::Full;
        case SQLITE_READONLY: return StorageFault::ReadOnly;
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: return StorageFault::Unreachable;
        default: return StorageFault::None;
    }
}

// The file is made here, for its owner alone, so that SQLite (which creates with
// 0644) never makes it readable by others; the log files take its permissions.
void createPrivately(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

// SQLite gives its log files the database's permissions when it creates them; a
// database made writable again after it was opened read-only has them left
// read-only, which would keep every later connection read-only too.
void matchLogFiles(const std::string& path, const struct stat& database) {
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string file = path + suffix;
        struct stat log {};
        if (::stat(file.c_str(), &log) != 0 || log.st_uid != database.st_uid) continue;
        if ((log.st_mode & 07777) != (database.st_mode & 07777)) ::chmod(file.c_str(), database.st_mode & 07777);
    }
}

class SqliteDatabase final : public Database {
public:
    SqliteDatabase(const std::string& path, bool syncEachCommit, bool mayCreate) : path_(path) {
        struct stat existing {};
        if (::stat(path.c_str(), &existing) != 0) {
            if (!mayCreate) throw DatabaseError("cannot open " + path + ": the file is gone", StorageFault::Deleted);
            createPrivately(path);
        } else {
            matchLogFiles(path, existing);
        }
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
            sqlite3_close(db_);
            db_ = nullptr;
            throw DatabaseError("cannot open " + path + ": " + why, errorFault(code));
        }
        // Held open to ask the file itself whether it still has a name.
        file_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file_ >= 0) ::fstat(file_, &identity_);
        sqlite3_busy_timeout(db_, 10000);
        try {
            // WAL lets the dashboard read while reports are written; FULL puts every
            // commit on the disk before its reports are answered.
            query("PRAGMA journal_mode=WAL", {});
            query(syncEachCommit ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", {});
            query("PRAGMA foreign_keys=ON", {});
            query(kWalSizeLimit, {});
        } catch (...) {
            close();
            throw;
        }
    }
    ~SqliteDatabase() override { close(); }

    Dialect dialect() const override { return Dialect::Sqlite; }

    StorageFault fault() override {
        if (deleted()) return StorageFault::Deleted;
        if (sqlite3_db_readonly(db_, "main") == 1) return StorageFault::ReadOnly;
        if (full_ && !roomToResume()) return StorageFault::Full;
        return StorageFault::None;
    }

    bool reclaimSpace() override {
        try {
            const auto rows = query("PRAGMA wal_checkpoint(TRUNCATE)", {});
            return !rows.empty() && rows[0][0].value_or("1") == "0";  // not held up by a reader
        } catch (const DatabaseError&) {
            return false;  // still no room to move the log into the database
        }
    }

    std::vector<Row> query(const std::string& sql, const std::vector<Param>& params) override {
        sqlite3_stmt* statement = prepared(sql);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (std::size_t i = 0; i < params.size(); ++i) bind(statement, static_cast<int>(i + 1), params[i]);
        std::vector<Row> rows;
        while (true) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                const std::string why = sqlite3_errmsg(db_);
                const StorageFault fault = errorFault(sqlite3_extended_errcode(db_));
                sqlite3_reset(statement);
                full_ = full_ || fault == StorageFault::Full;
                throw DatabaseError(why, fault);
            }
            rows.push_back(readRow(statement));
        }
        sqlite3_reset(statement);
        if (full_ && sql == "COMMIT") full_ = false;
        return rows;
    }

private:
    void close() {
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        statements_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
        if (file_ >= 0) ::close(file_);
        file_ = -1;
    }

    // An I/O failure on a file that lost its name is the deletion; a write that
    // fails where there is no room (or past the largest file this process may
    // write) is a full disk. SQLite does not keep the write's errno, so the disk
    // itself is asked.
    StorageFault errorFault(int code) {
        const StorageFault fault = faultOf(code);
        if (fault != StorageFault::Unreachable) return fault;
        if (file_ >= 0 && deleted()) return StorageFault::Deleted;
        const bool write = code == SQLITE_IOERR_WRITE || code == SQLITE_IOERR_FSYNC || code == SQLITE_IOERR_TRUNCATE ||
                           code == SQLITE_IOERR_SHMSIZE;
        if (write && (!roomToResume() || fileSizeLimited())) return StorageFault::Full;
        return fault;
    }

    static bool fileSizeLimited() {
        rlimit limit{};
        return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    }

    // Unlinked (no name left), or its name now leads to another file.
    bool deleted() const {
        if (file_ < 0) return false;
        struct stat now {};
        if (::fstat(file_, &now) != 0 || now.st_nlink == 0) return true;
        struct stat named {};
        return ::stat(path_.c_str(), &named) != 0 || named.st_ino != identity_.st_ino ||
               named.st_dev != identity_.st_dev;
    }

    bool roomToResume() const {
        const std::string folder = path_.find('/') == std::string::npos ? "." : path_.substr(0, path_.rfind('/') + 1);
        struct statvfs disk {};
        if (::statvfs(folder.c_str(), &disk) != 0) return true;
        return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize >= kRoomToResume;
    }

    sqlite3_stmt* prepared(const std::string& sql) {
        if (const auto found = statements_.find(sql); found != statements_.end()) return found->second;
        sqlite3_stmt* statement = nullptr;
        const std::string converted = withSqlitePlaceholders(sql);
        if (sqlite3_prepare_v2(db_, converted.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw DatabaseError(std::string(sqlite3_errmsg(db_)) + " in: " + sql,
                                errorFault(sqlite3_extended_errcode(db_)));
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

    std::string path_;
    sqlite3* db_ = nullptr;
    int file_ = -1;
    struct stat identity_ {};
    bool full_ = false;  // a write failed for want of room and none has committed since
    std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& path, bool syncEachCommit, bool mayCreate) {
    return std::make_unique<SqliteDatabase>(path, syncEachCommit, mayCreate);
}

}  // namespace dv::publish::server
