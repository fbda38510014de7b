#include "tools/publish/server/report_writer.h"

#include <chrono>

#include "tools/publish/server/outcome_rollups.h"
#include "tools/publish/server/schema.h"

namespace dv::publish::server {

namespace {

constexpr long long kPurgeEverySeconds = 3600;

const std::string kInsertReport =
    "INSERT INTO reports (received_at, day, game, edition, build, market, config_version, "
    "language, country, system_language, event, detail, device) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)";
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
    for (const auto& p : batch) reports.push_back(&p->report);
    return reports;
}

}  // namespace

ReportWriter::ReportWriter(Connect connect, Log log, WriterOptions options)
    : connect_(std::move(connect)), log_(std::move(log)), options_(std::move(options)) {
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
    const auto pending = std::make_shared<Pending>(Pending{report});
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_ || !available_) return false;
    queue_.push_back(pending);
    wake_.notify_one();
    // A database that hangs must not hold every worker: the game gets its empty
    // answer and plays on.
    committed_.wait_for(lock, std::chrono::milliseconds(options_.longestWaitMs), [&] { return pending->done; });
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
    if (thread_.joinable()) thread_.join();
}

void ReportWriter::setAvailable(bool available, const std::string& why) {
    if (available_.exchange(available) == available) return;
    log_(available ? "database reachable again; storing reports"
                   : "database unavailable, answering reports empty until it is back: " + why);
}

bool ReportWriter::connect() {
    if (db_ && db_->healthy()) return true;
    try {
        db_ = connect_();
        ensureSchema(*db_);
        partitionDay_ = -1;
        setAvailable(true, "");
        return true;
    } catch (const DatabaseError& e) {
        db_.reset();
        setAvailable(false, e.what());
        return false;
    }
}

void ReportWriter::loop() {
    connect();
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait_for(lock, std::chrono::milliseconds(options_.reconnectMs),
                       [this] { return stopping_ || !queue_.empty() || !rejections_.empty(); });
        if (!db_) {
            lock.unlock();
            connect();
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
        lock.lock();
        for (const auto& p : batch) p->done = true;
        committed_.notify_all();
        if (last) break;
    }
    // Nobody may wait for a writer that is gone.
    for (const auto& p : queue_) p->done = true;
    queue_.clear();
    committed_.notify_all();
}

void ReportWriter::commit(Batch& batch,
                          std::map<std::pair<std::string, std::string>, long long>& rejections) {
    if (!db_ && !connect()) return;
    try {
        const long long day = now() / 86400;
        if (day != partitionDay_) {
            ensureReportPartition(*db_, now());
            ensureReportPartition(*db_, now() + 86400);
            partitionDay_ = day;
        }
        db_->run("BEGIN");
        for (const auto& p : batch) db_->run(kInsertReport, reportParams(p->report));
        rollUp(*db_, reportsOf(batch));
        for (const auto& [key, count] : rejections)
            db_->run(kCountRejection, {text(key.first), text(key.second), integer(count)});
        db_->run("COMMIT");
        for (const auto& p : batch) p->stored = true;
        ++commits_;
        stored_ += static_cast<long long>(batch.size());
    } catch (const DatabaseError& e) {
        try {
            if (db_ && db_->healthy()) db_->run("ROLLBACK");
        } catch (const DatabaseError&) {
        }
        log_(std::string("cannot store reports: ") + e.what());
        if (!db_ || !db_->healthy()) {
            db_.reset();
            setAvailable(false, e.what());
        }
    }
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
