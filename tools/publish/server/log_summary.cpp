#include "tools/publish/server/log_summary.h"

#include <algorithm>
#include <chrono>

namespace dv::publish::server {

namespace {

// Beyond this many kinds (each a fixed text, so never reached in practice) lines
// are written as they come rather than growing the table.
constexpr std::size_t kMostKinds = 1000;

long long steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string seconds(long long ms) {
    return std::to_string((ms + 999) / 1000);
}

}  // namespace

LogSummary::LogSummary(Sink sink, long long intervalMs, bool ticking, Clock clock)
    : sink_(std::move(sink)),
      intervalMs_(intervalMs > 0 ? intervalMs : 1),
      clock_(clock ? std::move(clock) : steadyMs) {
    if (ticking) ticker_ = std::thread([this] { tick(); });
}

LogSummary::~LogSummary() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (ticker_.joinable()) ticker_.join();
    flush();
}

void LogSummary::note(const std::string& kind, const std::string& line) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const long long now = clock_();
    flushLocked(false, now);
    const auto found = kinds_.find(kind);
    if (found == kinds_.end()) {
        if (kinds_.size() < kMostKinds) kinds_.emplace(kind, Kind{now, 0, {}});
        sink_(line);
        return;
    }
    ++found->second.more;
    found->second.last = line;
}

void LogSummary::flushDue() {
    const std::lock_guard<std::mutex> lock(mutex_);
    flushLocked(false, clock_());
}

void LogSummary::flush() {
    const std::lock_guard<std::mutex> lock(mutex_);
    flushLocked(true, clock_());
}

void LogSummary::emitLocked(const std::string& kind, Kind& k, long long now) {
    sink_(kind + ": " + std::to_string(k.more) + " more in the last " + seconds(now - k.since) +
          " s; the last: " + k.last);
}

// A kind whose interval ended quietly is forgotten, so its next line is written at
// once; one that was counted starts a fresh interval, so a steady flood gives one
// line per interval.
void LogSummary::flushLocked(bool all, long long now) {
    for (auto it = kinds_.begin(); it != kinds_.end();) {
        Kind& k = it->second;
        if (!all && now - k.since < intervalMs_) {
            ++it;
            continue;
        }
        if (k.more == 0) {
            it = kinds_.erase(it);
            continue;
        }
        emitLocked(it->first, k, now);
        k = Kind{now, 0, {}};
        ++it;
    }
}

void LogSummary::tick() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, std::chrono::milliseconds(std::min<long long>(intervalMs_, 1000)));
        if (!stopping_) flushLocked(false, clock_());
    }
}

}  // namespace dv::publish::server
