#pragma once
// Stores reports in group commits: every request thread hands its report over and
// waits; one writer thread commits all that have gathered in one transaction and
// then releases them together. A report the database refuses costs only itself:
// the batch is written again one report at a time. While the storage fails as a
// whole (unreachable, read-only, deleted, full), reports are refused at once
// instead of waiting, and the writer keeps checking until it works again.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tools/publish/server/database.h"
#include "tools/publish/server/report_check.h"
#include "tools/publish/server/storage_log.h"

namespace dv::publish::server {

struct WriterOptions {
    std::size_t maxBatch = 1000;
    int retentionDays = 0;                 // 0 keeps everything
    int reconnectMs = 1000;
    int longestWaitMs = 5000;              // a report waits no longer for its commit
    int logIntervalSeconds = 60;           // repeated storage lines are summed up this often
    bool storeReports = true;              // off only to measure what storing costs
    std::function<long long()> clock;      // unix seconds; the system clock when empty
};

class ReportWriter {
public:
    using Connect = std::function<std::unique_ptr<Database>()>;
    using Log = std::function<void(const std::string&)>;

    ReportWriter(Connect connect, Log log, WriterOptions options);
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // True once the report is committed; false when it could not be (the storage
    // fails, the database refused this report, the commit took longer than the
    // longest wait, or the writer is stopping). A report given up on for its wait
    // may still be committed later.
    bool store(const Report& report);
    // Counts a refused report under its reason; written with the next commit.
    void countRejection(const std::string& reason);
    bool databaseAvailable() const { return fault_ == StorageFault::None; }
    // How the storage fails at the moment (None while it works).
    StorageFault storageFault() const { return fault_; }
    // Transactions committed and reports they held, since the start.
    long long commits() const { return commits_; }
    long long storedReports() const { return stored_; }
    // Commits what is queued, then ends the writer; store() refuses from then on.
    void stop();

private:
    struct Pending {
        Report report;
        bool done = false, stored = false;
        // Its own, so a commit wakes the threads of its batch and no others.
        std::condition_variable committed;
    };
    using Batch = std::deque<std::shared_ptr<Pending>>;
    using Rejections = std::map<std::pair<std::string, std::string>, long long>;  // (day, reason)

    void loop();
    bool connect();
    void recover();
    bool stillConnected();
    void commit(Batch& batch, Rejections& rejections);
    void write(const Batch& batch, const Rejections& rejections, bool onePerRow, bool* commitSent);
    std::vector<Statement> inserts(const Batch& batch) const;
    void failed(const DatabaseError& e, Rejections& rejections);
    void rollbackQuietly();
    void purgeIfDue();
    long long now() const;

    Connect connect_;
    Log log_;
    WriterOptions options_;
    StorageLog storageLog_;
    std::unique_ptr<Database> db_;
    std::atomic<StorageFault> fault_{StorageFault::None};
    std::atomic<long long> commits_{0}, stored_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    Batch queue_;
    Rejections rejections_;
    bool stopping_ = false;
    long long lastPurge_ = 0;
    long long partitionDay_ = -1;
    std::chrono::steady_clock::time_point lastWrite_{};
    std::thread thread_;
};

}  // namespace dv::publish::server
