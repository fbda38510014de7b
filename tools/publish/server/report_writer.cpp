#include "tools/publish/server/report_writer.h"

#include <chrono>

#include "tools/publish/server/outcome_rollups.h"
#include "tools/publish/server/schema.h"

namespace dv::publish::server {

namespace {

constexpr long long kPurgeEverySeconds = 3600;

constexpr std::size_t kReportColumns = 13;
constexpr auto kIdleBeforePing = std::chrono::milliseconds(200);
const std::string kReportsTable =
    "reports (received_at, day, game, edition, build, market, config_version, language, country, "
    "system_language, event, detail, device)";
const std::string kInsertOne =
    "INSERT INTO " + kReportsTable + " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)";
// A whole batch in one short statement, a column of values per parameter.
const std::string kInsertColumns =
    "INSERT INTO " + kReportsTable +
    " SELECT * FROM unnest($1::bigint[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[], "
    "$7::bigint[], $8::text[], $9::text[], $10::text[], $11::text[], $12::text[], $13::text[])";
const std::string kRefusedByDatabase = "refused by the database";

// Adds to a count already stored for that day and reason: 5 in the table and 3 new ones make 8.
const std::string kCountRejection =
    "INSERT INTO rejections (day, reason, count) VALUES ($1, $2, $3) "
    "ON CONFLICT (day, reason) DO UPDATE SET count = rejections.count + excluded.count";

std::vector<Param> reportParams(const Report& r) {
    return {integer(r.receivedAt), text(utcDay(r.receivedAt)), text(r.game), text(r.edition),
            text(r.build), text(r.market), integer(r.configVersion), text(r.language),
            text(r.country), text(r.systemLanguage), text(r.event), text(r.detail), text(r.device)};
}

template <class Batch>
std::vector<const Report*> reportsOf(const Batch& batch) {
    std::vector<const Report*> reports;
    reports.reserve(batch.size());
    for (const auto& p : batch)
        if (p->stored) reports.push_back(&p->report);
    return reports;
}

long long steadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

ReportWriter::ReportWriter(Connect connect, Log log, WriterOptions options)
    : connect_(std::move(connect)),
      log_(std::move(log)),
      options_(std::move(options)),
      storageLog_(log_, steadySeconds, options_.logIntervalSeconds) {
    thread_ = std::thread([this] { loop(); });
}

ReportWriter::~ReportWriter() { stop(); }

long long ReportWriter::now() const {
    if (options_.clock) return options_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool ReportWriter::store(const Report& report) {
    if (!options_.storeReports) return true;
    if (fault_ != StorageFault::None) {
        storageLog_.answeredEmpty();
        return false;
    }
    const auto pending = std::make_shared<Pending>();
    pending->report = report;
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_) return false;
    queue_.push_back(pending);
    wake_.notify_one();
    // A database that hangs must not hold every worker: the game gets its empty
    // answer and plays on.
    pending->committed.wait_for(lock, std::chrono::milliseconds(options_.longestWaitMs),
                                [&] { return pending->done; });
    return pending->done && pending->stored;
}

void ReportWriter::countRejection(const std::string& reason) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++rejections_[{utcDay(now()), reason}];
    wake_.notify_one();
}

void ReportWriter::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined without the mutex, which the loop needs in order to finish.
    if (thread_.joinable()) thread_.join();
}

bool ReportWriter::connect() {
    try {
        db_ = connect_();
        ensureSchema(*db_);
        if (const StorageFault fault = db_->fault(); fault != StorageFault::None)
            throw DatabaseError(std::string("the health check says ") + describe(fault), fault);
        partitionDay_ = -1;
        return true;
    } catch (const DatabaseError& e) {
        db_.reset();
        // Once a file was seen, its absence is a deletion, not a first start.
        StorageFault fault = e.fault() == StorageFault::None ? StorageFault::Unreachable : e.fault();
        if (fault_ == StorageFault::Deleted && fault == StorageFault::Unreachable) fault = StorageFault::Deleted;
        fault_ = fault;
        storageLog_.faultSeen(fault, e.what());
        return false;
    }
}

// Runs while the storage fails, once a reconnect interval: a fresh connection
// must pass the health check; a full disk must first give back the log's space.
void ReportWriter::recover() {
    if (db_ && fault_ == StorageFault::Full) {
        if (!db_->reclaimSpace() || db_->fault() != StorageFault::None) return;
        // Only a commit shows there is room again: until one succeeds the fault
        // lasts, and a retry that fails adds no line to the log.
        fault_ = StorageFault::None;
        return;
    }
    if (!connect()) return;
    fault_ = StorageFault::None;
    storageLog_.faultEnded();
}

void ReportWriter::loop() {
    if (connect()) storageLog_.faultEnded();
    auto lastTry = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait_for(lock, std::chrono::milliseconds(options_.reconnectMs),
                       [this] {
                           // Counts wait while the storage fails; reports are refused then.
                           return stopping_ || !queue_.empty() ||
                                  (fault_ == StorageFault::None && !rejections_.empty());
                       });
        const auto since = std::chrono::steady_clock::now() - lastTry;
        if ((fault_ != StorageFault::None || !db_) && since >= std::chrono::milliseconds(options_.reconnectMs)) {
            lock.unlock();
            recover();
            lastTry = std::chrono::steady_clock::now();
            lock.lock();
        }
        Batch batch;
        while (!queue_.empty() && batch.size() < options_.maxBatch) {
            batch.push_back(queue_.front());
            queue_.pop_front();
        }
        auto rejections = std::move(rejections_);
        rejections_.clear();
        const bool last = stopping_ && queue_.empty();
        lock.unlock();
        if (!batch.empty() || !rejections.empty()) commit(batch, rejections);
        purgeIfDue();
        storageLog_.tick();
        lock.lock();
        for (auto& [key, count] : rejections) rejections_[key] += count;  // left when they could not be written
        for (const auto& p : batch) {
            p->done = true;
            p->committed.notify_one();
        }
        if (last) break;
    }
    // Nobody may wait for a writer that is gone.
    for (const auto& p : queue_) {
        p->done = true;
        p->committed.notify_one();
    }
    queue_.clear();
}

std::vector<Statement> ReportWriter::inserts(const Batch& batch) const {
    std::vector<Statement> out;
    if (db_->dialect() == Dialect::Sqlite) {
        // One prepared statement, stepped per report: as fast as SQLite goes.
        for (const auto& p : batch) out.push_back({kInsertOne, reportParams(p->report)});
        return out;
    }
    if (batch.empty()) return out;
    std::vector<ArrayColumn> columns(kReportColumns);
    for (const auto& p : batch) {
        const std::vector<Param> row = reportParams(p->report);
        for (std::size_t c = 0; c < kReportColumns; ++c) columns[c].add(row[c].value);
    }
    std::vector<Param> params;
    for (const ArrayColumn& column : columns) params.push_back(column.param());
    out.push_back({kInsertColumns, std::move(params)});
    return out;
}

// One transaction for the batch and the counts, sent in two steps (on PostgreSQL
// one round trip each): the reports with their players' rollup rows, then the
// cohort sums those rows gave, the counts and the commit. `onePerRow` writes each
// report under its own savepoint, so one the database refuses is left out alone.
void ReportWriter::write(const Batch& batch, const Rejections& rejections, bool onePerRow, bool* commitSent) {
    const long long day = now() / 86400;
    if (day != partitionDay_) {
        ensureReportPartition(*db_, now());
        ensureReportPartition(*db_, now() + 86400);
        partitionDay_ = day;
    }
    long long refused = 0;
    std::vector<Statement> last;
    if (!onePerRow) {
        for (const auto& p : batch) p->stored = true;
        const RollUp rollup(db_->dialect(), reportsOf(batch));
        std::vector<Statement> first = {{"BEGIN", {}}};
        for (Statement& s : inserts(batch)) first.push_back(std::move(s));
        const std::size_t rowsAt = first.size();
        first.insert(first.end(), rollup.rows().begin(), rollup.rows().end());
        last = rollup.sums(db_->queryEach(first), rowsAt);
    } else {
        db_->run("BEGIN");
        for (const auto& p : batch) {
            db_->run("SAVEPOINT one_report");
            try {
                db_->run(kInsertOne, reportParams(p->report));
                p->stored = true;
            } catch (const DatabaseError& e) {
                if (e.fault() != StorageFault::None) throw;
                db_->run("ROLLBACK TO SAVEPOINT one_report");
                ++refused;
            }
            db_->run("RELEASE SAVEPOINT one_report");
        }
        const RollUp rollup(db_->dialect(), reportsOf(batch));  // of the reports stored
        last = rollup.sums(db_->queryEach(rollup.rows()));
    }
    Rejections counts = rejections;
    if (refused > 0) counts[{utcDay(now()), kRefusedByDatabase}] += refused;
    for (const auto& [key, count] : counts)
        last.push_back({kCountRejection, {text(key.first), text(key.second), integer(count)}});
    last.push_back({"COMMIT", {}});
    *commitSent = true;
    db_->queryEach(last);
    // A commit into a file that lost its name stores nothing anyone will see.
    if (const StorageFault fault = db_->fault(); fault == StorageFault::Deleted)
        throw DatabaseError("the database file is no longer there", fault);
}

void ReportWriter::rollbackQuietly() {
    try {
        if (db_ && db_->fault() != StorageFault::Unreachable) db_->run("ROLLBACK");
    } catch (const DatabaseError&) {
    }
}

// A PostgreSQL connection that sat idle may have been dropped (the database
// restarted): asked first, so that a batch is never sent where its fate would be
// unknown. Under load the connection is never idle and nothing is asked.
bool ReportWriter::stillConnected() {
    if (db_->dialect() != Dialect::Postgres || std::chrono::steady_clock::now() - lastWrite_ < kIdleBeforePing)
        return true;
    try {
        db_->run("SELECT 1");
        return true;
    } catch (const DatabaseError&) {
        return connect();
    }
}

void ReportWriter::commit(Batch& batch, Rejections& rejections) {
    if (!db_ || fault_ != StorageFault::None) return;
    const auto unstore = [&] {
        for (const auto& p : batch) p->stored = false;
    };
    if (!stillConnected()) return;
    bool commitSent = false;
    try {
        write(batch, rejections, false, &commitSent);
    } catch (const DatabaseError& first) {
        rollbackQuietly();
        unstore();
        try {
            if (first.fault() == StorageFault::Unreachable && !commitSent) {
                // A connection the database dropped while idle (it restarted):
                // nothing reached it, so the batch goes once more on a fresh one.
                if (!connect()) return;
            } else if (first.fault() != StorageFault::None) {
                throw;  // a refused statement rolled back; anything else is the storage's
            }
            commitSent = false;
            write(batch, rejections, first.fault() == StorageFault::None, &commitSent);
        } catch (const DatabaseError& e) {
            rollbackQuietly();
            unstore();
            failed(e, rejections);
            return;
        }
    }
    rejections.clear();
    lastWrite_ = std::chrono::steady_clock::now();
    storageLog_.faultEnded();
    ++commits_;
    for (const auto& p : batch) stored_ += p->stored ? 1 : 0;
}

void ReportWriter::failed(const DatabaseError& e, Rejections& rejections) {
    storageLog_.commitFailed(e.what());
    const StorageFault fault = e.fault() != StorageFault::None ? e.fault() : db_ ? db_->fault() : StorageFault::Unreachable;
    if (fault == StorageFault::None) {
        rejections.clear();  // a statement the database will not take: trying again changes nothing
        return;
    }
    if (fault != StorageFault::Full) db_.reset();
    fault_ = fault;
    storageLog_.faultSeen(fault, e.what());
}
void ReportWriter::purgeIfDue() {
    if (options_.retentionDays <= 0 || !db_) return;
    const long long t = now();
    if (t - lastPurge_ < kPurgeEverySeconds) return;
    lastPurge_ = t;
    try {
        const long long removed = purgeReportsBefore(*db_, t - options_.retentionDays * 86400LL);
        if (removed > 0) log_("retention: removed reports older than " +
                              std::to_string(options_.retentionDays) + " days");
    } catch (const DatabaseError& e) {
        log_(std::string("retention purge failed: ") + e.what());
    }
}

}  // namespace dv::publish::server
