#pragma once
// Deadlines for the connections of the HTTP front. libmicrohttpd's own timeout
// counts from the last byte, so a client trickling one header line every few
// seconds would hold its socket for ever; here a connection gets a deadline for
// its request line (the idle timeout), then one for the rest of its headers and
// its body, and none while its answer is worked out. Past its deadline the socket
// is shut down, which the event thread sees as the client leaving.
#include <cstddef>
#include <mutex>
#include <unordered_set>

namespace dv::publish::server {

class ConnectionWatch {
public:
    struct Entry;

    ConnectionWatch(long long idleMs, long long requestMs) : idleMs_(idleMs), requestMs_(requestMs) {}
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    Entry* opened(int fd, long long nowMs);
    // Must come before the socket is closed, so a sweep never shuts a reused descriptor.
    void closed(Entry* entry);
    void requestLineRead(Entry* entry, long long nowMs);
    void requestRead(Entry* entry);
    void answered(Entry* entry, long long nowMs);

    // Shuts down every connection past its deadline; how many.
    std::size_t sweep(long long nowMs);
    // Shuts down every connection waiting for a request (for a stop); how many.
    std::size_t closeIdle();

private:
    const long long idleMs_, requestMs_;
    std::mutex mutex_;
    std::unordered_set<Entry*> entries_;
};

}  // namespace dv::publish::server
