/*
 * Keeps one deadline per connection and shuts down the sockets that pass theirs. An entry goes
 * from opened through requestLineRead, requestRead and answered, repeats the last three for
 * further requests, and ends with closed. One mutex guards the set and the entries' fields, and
 * the times passed in must all come from the same clock.
 */
#include "tools/publish/server/connection_watch.h"

#include <sys/socket.h>

#include <limits>

namespace dv::publish::server {

namespace {

constexpr long long kNever = std::numeric_limits<long long>::max();

}  // namespace

struct ConnectionWatch::Entry {
    int fd = -1;
    long long deadline = kNever;
    bool waiting = true;  // for a request, not working on one
};

ConnectionWatch::~ConnectionWatch() {
    for (Entry* e : entries_) delete e;
}

// The watch owns the entry; the caller holds it as a handle until closed. Opened at 5000 with an
// idle time of 10000, it is due at 15000, and a sweep at exactly 15000 shuts it.
ConnectionWatch::Entry* ConnectionWatch::opened(int fd, long long nowMs) {
    auto* entry = new Entry{fd, nowMs + idleMs_, true};
    const std::lock_guard<std::mutex> lock(mutex_);
    entries_.insert(entry);
    return entry;
}

void ConnectionWatch::closed(Entry* entry) {
    if (!entry) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        entries_.erase(entry);
    }
    // Out of the set, the entry can no longer be reached by a sweep, so it can be freed without
    // the lock.
    delete entry;
}

void ConnectionWatch::requestLineRead(Entry* entry, long long nowMs) {
    if (!entry) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    entry->deadline = nowMs + requestMs_;
    entry->waiting = false;
}

void ConnectionWatch::requestRead(Entry* entry) {
    if (!entry) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    entry->deadline = kNever;
}

void ConnectionWatch::answered(Entry* entry, long long nowMs) {
    if (!entry) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    entry->deadline = nowMs + idleMs_;
    entry->waiting = true;
}

std::size_t ConnectionWatch::sweep(long long nowMs) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::size_t shut = 0;
    for (Entry* e : entries_) {
        if (e->deadline > nowMs || e->fd < 0) continue;
        // Shuts the connection down without closing the descriptor, so its number cannot be reused
        // while the entry still holds it.
        shutdown(e->fd, SHUT_RDWR);
        e->deadline = kNever;  // once is enough; the close follows
        ++shut;
    }
    return shut;
}

std::size_t ConnectionWatch::closeIdle() {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::size_t shut = 0;
    for (Entry* e : entries_) {
        if (!e->waiting || e->fd < 0) continue;
        shutdown(e->fd, SHUT_RDWR);
        // Makes later sweeps and closeIdle calls skip this entry.
        e->fd = -1;
        ++shut;
    }
    return shut;
}

}  // namespace dv::publish::server
