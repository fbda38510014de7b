#pragma once
// The writer's lines about its storage, kept few however long a fault lasts: one
// line when a fault begins, one per interval while it lasts with the reports it
// has cost, and one when storing works again. Failed commits go through the
// server's log summary: the first of an interval is logged, the rest counted.
#include <functional>
#include <mutex>
#include <string>

#include "tools/publish/server/database.h"
#include "tools/publish/server/log_summary.h"

namespace dv::publish::server {

class StorageLog {
public:
    using Log = std::function<void(const std::string&)>;
    using Clock = std::function<long long()>;  // seconds, any origin
    StorageLog(Log log, Clock clock, int intervalSeconds);

    // A fault begins, or one under way is seen again (then only counted).
    void faultSeen(StorageFault fault, const std::string& why);
    // A report answered empty because of the fault under way; any thread.
    void answeredEmpty();
    // Storing works again; logs the end of the fault under way, if any.
    void faultEnded();
    void commitFailed(const std::string& why);
    // Writes the lines due for the interval gone by.
    void tick();

private:
    Log log_;
    Clock clock_;
    const long long interval_;
    std::mutex mutex_;
    StorageFault fault_ = StorageFault::None;
    long long faultSince_ = 0, emptyTotal_ = 0, emptyInInterval_ = 0;
    long long intervalStart_ = 0;
    LogSummary failures_;
};

}  // namespace dv::publish::server
