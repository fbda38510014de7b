#include <libpq-fe.h>

#include <optional>

#include "tools/publish/server/database_backends.h"

namespace dv::publish::server {

namespace {

constexpr unsigned kByteaOid = 17;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// bytea in text form is "\x" followed by two hex digits per byte.
std::string fromByteaText(const char* text, int size) {
    std::string out;
    if (size < 2) return out;
    out.reserve(static_cast<std::size_t>(size - 2) / 2);
    for (int i = 2; i + 1 < size; i += 2)
        out += static_cast<char>(hexValue(text[i]) * 16 + hexValue(text[i + 1]));
    return out;
}

// A first connection that waits at most a few seconds, so an unreachable database
// is noticed quickly; the address's own connect_timeout wins when it has one.
std::string withConnectTimeout(const std::string& address) {
    if (address.find("connect_timeout") != std::string::npos) return address;
    return address + (address.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=3";
}

// The storage-wide failures by their SQLSTATE; any other error concerns the
// statement or its values.
StorageFault faultOf(const char* sqlState) {
    const std::string state = sqlState ? sqlState : "";
    if (state.starts_with("53")) return StorageFault::Full;  // disk full, out of memory or connections
    if (state == "25006") return StorageFault::ReadOnly;     // read-only transaction (a standby)
    if (state.starts_with("08") || state.starts_with("57P") || state == "3D000") return StorageFault::Unreachable;
    return StorageFault::None;
}

class PostgresDatabase final : public Database {
public:
    explicit PostgresDatabase(const std::string& address)
        : connection_(PQconnectdb(withConnectTimeout(address).c_str())) {
        if (PQstatus(connection_) != CONNECTION_OK) {
            const std::string why = PQerrorMessage(connection_);
            PQfinish(connection_);
            throw DatabaseError("cannot connect to PostgreSQL: " + trimmed(why), StorageFault::Unreachable);
        }
        PQclear(PQexec(connection_, "SET client_min_messages = warning"));
    }
    ~PostgresDatabase() override { PQfinish(connection_); }

    Dialect dialect() const override { return Dialect::Postgres; }
    StorageFault fault() override {
        if (PQstatus(connection_) != CONNECTION_OK) return StorageFault::Unreachable;
        return lastFault_;
    }

    std::vector<Row> query(const std::string& sql, const std::vector<Param>& params) override {
        const Values v(params);
        return rowsOf(PQexecParams(connection_, sql.c_str(), v.count(), nullptr, v.values.data(), v.lengths.data(),
                                   v.formats.data(), 0));
    }

    // Many statements on one round trip (libpq's pipeline), a few hundred at a time
    // so that neither side's socket buffer can fill while the other waits.
    std::vector<std::vector<Row>> queryEach(const std::vector<Statement>& statements) override {
        constexpr std::size_t kPerSync = 200;
        std::vector<std::vector<Row>> out;
        out.reserve(statements.size());
        for (std::size_t first = 0; first < statements.size(); first += kPerSync) {
            const std::size_t end = std::min(statements.size(), first + kPerSync);
            if (end - first < 2 || PQenterPipelineMode(connection_) != 1) {
                for (std::size_t i = first; i < end; ++i) out.push_back(query(statements[i].sql, statements[i].params));
                continue;
            }
            pipeline(statements, first, end, out);
        }
        return out;
    }

private:
    // A statement's parameters as libpq takes them.
    struct Values {
        explicit Values(const std::vector<Param>& params) {
            for (const Param& p : params) {
                values.push_back(p.isNull ? nullptr : p.value.data());
                lengths.push_back(static_cast<int>(p.value.size()));
                formats.push_back(p.isBlob ? 1 : 0);
            }
        }
        int count() const { return static_cast<int>(values.size()); }
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
    };

    // The rows of a result, which it frees; throws for a failed one.
    std::vector<Row> rowsOf(PGresult* result) {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const std::string why = result ? PQresultErrorMessage(result) : "";
            lastFault_ = PQstatus(connection_) != CONNECTION_OK
                             ? StorageFault::Unreachable
                             : faultOf(result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr);
            PQclear(result);
            throw DatabaseError(trimmed(why.empty() ? PQerrorMessage(connection_) : why), lastFault_);
        }
        lastFault_ = StorageFault::None;
        std::vector<Row> rows;
        const int columns = PQnfields(result);
        for (int r = 0; r < PQntuples(result); ++r) {
            Row row;
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result, r, c)) {
                    row.emplace_back();
                } else if (PQftype(result, c) == kByteaOid) {
                    row.emplace_back(fromByteaText(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
                } else {
                    row.emplace_back(std::string(PQgetvalue(result, r, c),
                                                 static_cast<std::size_t>(PQgetlength(result, r, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        PQclear(result);
        return rows;
    }

    // Sends statements [first, end) and one sync, then reads every result up to
    // the sync, so the connection leaves pipeline mode idle even after a failure;
    // the first failure is thrown then.
    void pipeline(const std::vector<Statement>& statements, std::size_t first, std::size_t end,
                  std::vector<std::vector<Row>>& out) {
        for (std::size_t i = first; i < end; ++i) {
            const Values v(statements[i].params);
            if (PQsendQueryParams(connection_, statements[i].sql.c_str(), v.count(), nullptr, v.values.data(),
                                  v.lengths.data(), v.formats.data(), 0) != 1)
                return lost();
        }
        if (PQpipelineSync(connection_) != 1) return lost();
        std::optional<DatabaseError> failure;
        for (std::size_t i = first; i < end; ++i) {
            PGresult* result = PQgetResult(connection_);
            if (!result) return lost();
            while (PGresult* more = PQgetResult(connection_)) PQclear(more);  // to the end of this statement
            if (PQresultStatus(result) == PGRES_PIPELINE_ABORTED) {
                PQclear(result);
                continue;
            }
            try {
                out.push_back(rowsOf(result));
            } catch (const DatabaseError& e) {
                if (!failure) failure = e;
            }
        }
        PGresult* sync = PQgetResult(connection_);
        if (!sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC) {
            PQclear(sync);
            return lost();
        }
        PQclear(sync);
        PQexitPipelineMode(connection_);
        if (failure) {
            lastFault_ = failure->fault();
            throw *failure;
        }
    }

    [[noreturn]] void lost() {
        lastFault_ = StorageFault::Unreachable;
        // The connection is dropped by whoever holds it: its health says unreachable.
        throw DatabaseError("connection lost in a pipeline: " + trimmed(PQerrorMessage(connection_)),
                            StorageFault::Unreachable);
    }

    static std::string trimmed(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }

    PGconn* connection_;
    StorageFault lastFault_ = StorageFault::None;  // of the last statement; cleared by one that works
};

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& address) {
    return std::make_unique<PostgresDatabase>(address);
}

}  // namespace dv::publish::server
