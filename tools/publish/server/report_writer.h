#pragma once
// Stores reports in group commits: every request thread hands its report over and
// waits; one writer thread commits all that have gathered in one transaction and
// then releases them together. While the database cannot be reached, reports are
// refused at once instead of waiting, and the writer keeps trying to reconnect.
#include <atomic>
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

namespace dv::publish::server {

struct WriterOptions {
    std::size_t maxBatch = 1000;
    int retentionDays = 0;                 // 0 keeps everything
    int reconnectMs = 1000;
    int longestWaitMs = 5000;              // a report waits no longer for its commit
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

    // True once the report is committed; false when it could not be (the database
    // is unreachable, too slow to commit within the longest wait, or the writer is
    // stopping). A report given up on may still be committed later.
    bool store(const Report& report);
    // Counts a refused report under its reason; written with the next commit.
    void countRejection(const std::string& reason);
    bool databaseAvailable() const { return available_; }
    // Transactions committed and reports they held, since the start.
    long long commits() const { return commits_; }
    long long storedReports() const { return stored_; }
    // Commits what is queued, then ends the writer; store() refuses from then on.
    void stop();

private:
    struct Pending {
        Report report;
        bool done = false, stored = false;
    };
    void loop();
    bool connect();
    using Batch = std::deque<std::shared_ptr<Pending>>;
    void commit(Batch& batch, std::map<std::pair<std::string, std::string>, long long>& rejections);
    void purgeIfDue();
    long long now() const;
    void setAvailable(bool available, const std::string& why);

    Connect connect_;
    Log log_;
    WriterOptions options_;
    std::unique_ptr<Database> db_;
    std::atomic<bool> available_{true};
    std::atomic<long long> commits_{0}, stored_{0};
    std::mutex mutex_;
    std::condition_variable wake_, committed_;
    Batch queue_;
    std::map<std::pair<std::string, std::string>, long long> rejections_;  // (day, reason)
    bool stopping_ = false;
    long long lastPurge_ = 0;
    long long partitionDay_ = -1;
    std::thread thread_;
};

}  // namespace dv::publish::server
