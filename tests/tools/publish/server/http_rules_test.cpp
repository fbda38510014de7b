// If-None-Match as caches send it, and the client address behind trusted proxies.
#include "tools/publish/server/http_rules.h"

#include <gtest/gtest.h>

namespace dv {
namespace {

using publish::server::clientBehindProxies;
using publish::server::ifNoneMatchHolds;

TEST(HttpRules, IfNoneMatchTakesListsStarsAndWeakTags) {
    const std::string tag = "\"abc\"";
    const struct {
        std::string header;
        bool holds;
    } cases[] = {
        {"\"abc\"", true},
        {"W/\"abc\"", true},
        {"*", true},
        {"\"x\", \"abc\"", true},
        {"\"x\",W/\"abc\"", true},
        {"\"x\" , *", true},
        {"", false},
        {"\"abcd\"", false},
        {"abc", false},
        {"\"x\", \"y\"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ifNoneMatchHolds(c.header, tag), c.holds) << c.header;
}

TEST(HttpRules, TheClientBehindTrustedProxiesIsTheNearestUntrustedHop) {
    const std::vector<std::string> proxies = {"10.0.0.1", "10.0.0.2"};
    const struct {
        std::string peer, forwarded, client;
    } cases[] = {
        {"203.0.113.9", "", "203.0.113.9"},
        {"203.0.113.9", "1.2.3.4", "203.0.113.9"},  // not a proxy of ours: its header is not believed
        {"10.0.0.1", "", "10.0.0.1"},
        {"10.0.0.1", "198.51.100.7", "198.51.100.7"},
        {"10.0.0.1", "1.2.3.4, 198.51.100.7", "198.51.100.7"},  // the client wrote the first
        {"10.0.0.1", "1.2.3.4, 198.51.100.7, 10.0.0.2", "198.51.100.7"},
        {"10.0.0.1", "10.0.0.2", "10.0.0.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(clientBehindProxies(c.peer, c.forwarded, proxies), c.client) << c.forwarded;
}

}  // namespace
}  // namespace dv
