#pragma once
// Keeps the log readable under a flood: the first line of each kind in an interval
// is written at once; the rest of that interval only counts, and one line at the
// interval's end says how many more came, with the last of them. A client that
// makes the server complain a million times costs a line a minute per kind.
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace dv::publish::server {

class LogSummary {
public:
    using Sink = std::function<void(const std::string&)>;
    using Clock = std::function<long long()>;  // milliseconds, any origin

    // `clock` defaults to the steady clock. With `ticking`, a thread of its own writes
    // the counts when an interval ends even when no new line comes; without, they
    // are written by the next note() or by flushDue()/flush().
    LogSummary(Sink sink, long long intervalMs = 60000, bool ticking = true, Clock clock = {});
    ~LogSummary();  // writes what is still counted
    LogSummary(const LogSummary&) = delete;
    LogSummary& operator=(const LogSummary&) = delete;

    // One line of `kind` (a fixed text naming what happened, never a piece of input).
    void note(const std::string& kind, const std::string& line);
    // Writes the counts of every interval that has ended.
    void flushDue();
    // Writes every count now.
    void flush();

private:
    struct Kind {
        long long since = 0;  // start of its interval
        long long more = 0;   // lines counted and not written
        std::string last;
    };
    void emitLocked(const std::string& kind, Kind& k, long long now);
    void flushLocked(bool all, long long now);
    void tick();

    const Sink sink_;
    const long long intervalMs_;
    const Clock clock_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::string, Kind> kinds_;
    std::thread ticker_;
};

}  // namespace dv::publish::server
