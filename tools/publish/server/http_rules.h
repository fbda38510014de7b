#pragma once
// Small HTTP rules the server applies to what clients send.
#include <string>
#include <vector>

namespace dv::publish::server {

// Whether an If-None-Match value names `etag` (a quoted entity tag): a list of
// tags, "*", and weak tags compared weakly, as a cache may send them.
bool ifNoneMatchHolds(const std::string& header, const std::string& etag);

// The client a request comes from: the peer itself, unless the peer is one of the
// trusted proxies, in which case the nearest address in X-Forwarded-For that is
// not itself a trusted proxy (what a client writes there is never believed past
// the first proxy we trust).
std::string clientBehindProxies(const std::string& peer, const std::string& forwardedFor,
                                const std::vector<std::string>& trustedProxies);

}  // namespace dv::publish::server
