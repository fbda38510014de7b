/*
 * Splits comma-separated request headers into trimmed views of the caller's string and compares
 * the pieces as plain text, tags with the current entity tag and addresses with the trusted
 * proxies.
 */
#include "tools/publish/server/http_rules.h"

#include <algorithm>
#include <string_view>

namespace dv::publish::server {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view opaque(std::string_view tag) {
    return tag.starts_with("W/") ? tag.substr(2) : tag;
}

std::vector<std::string_view> commaList(std::string_view text) {
    std::vector<std::string_view> out;
    while (true) {
        const auto comma = text.find(',');
        out.push_back(trimmed(text.substr(0, comma)));
        if (comma == std::string_view::npos) return out;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

bool ifNoneMatchHolds(const std::string& header, const std::string& etag) {
    // With no tag to compare, even "*" does not match.
    if (etag.empty()) return false;
    for (const std::string_view tag : commaList(header))
        if (tag == "*" || (!tag.empty() && opaque(tag) == opaque(etag))) return true;
    return false;
}

std::string clientBehindProxies(const std::string& peer, const std::string& forwardedFor,
                                const std::vector<std::string>& trustedProxies) {
    const auto trusted = [&](std::string_view a) {
        return std::find(trustedProxies.begin(), trustedProxies.end(), a) != trustedProxies.end();
    };
    if (!trusted(peer) || forwardedFor.empty()) return peer;
    const auto hops = commaList(forwardedFor);
    // Read from the right, where the nearest proxy appends: with P trusted, "X, A, P" gives A, and
    // X, which the client may have written, is not reached.
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        // A gap ends the walk and the peer is returned, not an entry left of it.
        if (hop->empty()) break;
        if (!trusted(*hop)) return std::string(*hop);
    }
    return peer;
}

}  // namespace dv::publish::server
