#include <libpq-fe.h>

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
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const Param& p : params) {
            values.push_back(p.isNull ? nullptr : p.value.data());
            lengths.push_back(static_cast<int>(p.value.size()));
            formats.push_back(p.isBlob ? 1 : 0);
        }
        PGresult* result = PQexecParams(connection_, sql.c_str(), static_cast<int>(params.size()),
                                        nullptr, values.data(), lengths.data(), formats.data(), 0);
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

private:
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
