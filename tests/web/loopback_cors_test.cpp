// The browser edition reads the publisher's loopback server only through CORS: the
// allowed origins get the headers, every other page gets none.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "tools/publish/loopback_server.h"

namespace {

using dv::publish::LoopbackServer;

TEST(LoopbackCors, OriginsOfThisMachineOnly) {
    const struct {
        const char* origin;
        bool loopback;
    } cases[] = {
        {"http://127.0.0.1:8018", true},   {"http://localhost:3000", true},
        {"http://[::1]:8080", true},       {"http://127.0.0.1", true},
        {"https://127.0.0.1:8018", false}, {"http://127.0.0.1.evil.example", false},
        {"http://localhost:80x", false},   {"http://localhost:", false},
        {"http://localhostx:80", false},   {"null", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dv::publish::loopbackOrigin(c.origin), c.loopback) << c.origin;
}

struct Answer {
    int status = 0;
    std::string allowOrigin;
};

// Sets the Origin header by hand, as a browser would. OPTIONS plays the preflight; any other
// method is sent as a form post.
Answer ask(LoopbackServer& server, const std::string& method, const std::string& origin) {
    httplib::Client client("127.0.0.1", server.port());
    const httplib::Headers headers{{"Origin", origin}};
    const auto res = method == "OPTIONS" ? client.Options("/backbone/callhome.php", headers)
                                         : client.Post("/backbone/callhome.php", headers, "a=1",
                                                       "application/x-www-form-urlencoded");
    // No response gives status 0, which matches none of the expected statuses.
    if (!res) return {};
    return {res->status, res->get_header_value("Access-Control-Allow-Origin")};
}

TEST(LoopbackCors, AnswersCarryTheHeadersForAllowedPagesOnly) {
    // The handler gives every request the same reply, so differences between the answers come from
    // the origin check alone.
    LoopbackServer server([](const LoopbackServer::Request&) { return LoopbackServer::Reply{200, "ok"}; },
                          0, dv::publish::loopbackOrigin);
    const Answer page = ask(server, "POST", "http://127.0.0.1:8018");
    EXPECT_EQ(page.status, 200);
    // The page's own origin is sent back, not a wildcard.
    EXPECT_EQ(page.allowOrigin, "http://127.0.0.1:8018");
    const Answer other = ask(server, "POST", "https://evil.example");
    EXPECT_EQ(other.status, 200);  // answered, but the page may not read it
    EXPECT_EQ(other.allowOrigin, "");
    EXPECT_EQ(ask(server, "OPTIONS", "http://localhost:8018").status, 204);
    // A foreign page's preflight is refused outright, although its plain POST above was answered.
    EXPECT_EQ(ask(server, "OPTIONS", "https://evil.example").status, 403);
}

}  // namespace
