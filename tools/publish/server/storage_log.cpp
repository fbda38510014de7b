/*
 * Tracks the storage fault under way, when it began and two counts of the reports it left empty,
 * with one mutex over them. A fault has to be announced before its empty answers are counted,
 * because its start sets both counts to zero. Lines about a fault are logged with the mutex held,
 * so the log function must not call back into this object.
 */
#include "tools/publish/server/storage_log.h"

namespace dv::publish::server {

namespace {

std::string beginning(StorageFault fault, const std::string& why) {
    switch (fault) {
        case StorageFault::ReadOnly:
            return "database is read-only, answering reports empty until it can be written again: " + why;
        case StorageFault::Deleted:
            return "database file was deleted, answering reports empty until it is restored: " + why;
        case StorageFault::Full:
            return "disk full, answering reports empty until there is room: " + why;
        default:
            return "database unavailable, answering reports empty until it is back: " + why;
    }
}

}  // namespace

// An interval of zero or less becomes 60 seconds. The interval and clock handed to failures_ are
// both multiplied by 1000 so that they share one unit.
StorageLog::StorageLog(Log log, Clock clock, int intervalSeconds)
    : log_(std::move(log)),
      clock_(std::move(clock)),
      interval_(intervalSeconds > 0 ? intervalSeconds : 60),
      failures_(log_, interval_ * 1000, false, [this] { return clock_() * 1000; }) {
    intervalStart_ = clock_();
}

void StorageLog::faultSeen(StorageFault fault, const std::string& why) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (fault == fault_) return;
    // A change from one kind of fault to another gets its own line but keeps the start time and
    // counts, so the closing line covers the whole outage.
    if (fault_ == StorageFault::None) {
        faultSince_ = clock_();
        emptyTotal_ = emptyInInterval_ = 0;
    }
    fault_ = fault;
    log_(beginning(fault, why));
}

void StorageLog::answeredEmpty() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++emptyTotal_;
    ++emptyInInterval_;
}

void StorageLog::faultEnded() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (fault_ == StorageFault::None) return;
    log_("database reachable again; storing reports (" + std::string(describe(fault_)) + " for " +
         std::to_string(clock_() - faultSince_) + " s, " + std::to_string(emptyTotal_) +
         " reports answered empty)");
    fault_ = StorageFault::None;
}

void StorageLog::commitFailed(const std::string& why) { failures_.note("cannot store reports", "cannot store reports: " + why); }

void StorageLog::tick() {
    failures_.flushDue();
    const std::lock_guard<std::mutex> lock(mutex_);
    const long long t = clock_();
    if (t - intervalStart_ < interval_) return;
    // Prints the time really gone by: with an interval of 60 and ticks at 45 and 90 s, the line
    // comes at 90 and says 90 s.
    if (fault_ != StorageFault::None)
        log_("storage still " + std::string(describe(fault_)) + ": " + std::to_string(emptyInInterval_) +
             " reports answered empty in the last " + std::to_string(t - intervalStart_) + " s");
    intervalStart_ = t;
    emptyInInterval_ = 0;
}

}  // namespace dv::publish::server
