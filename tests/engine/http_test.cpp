/*
 * Runs the HTTP client against a small server on the local machine, in real time. Requests are
 * started with post() or download(), and their completions arrive only while the event loop is
 * turned, which runUntil() does until a condition holds. The tests check the answers, what the
 * server received and what is left on disk after success, failure, timeout or the client's
 * destruction. A download must leave either the complete file or no trace of itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/clock.h"
#include "engine/event_loop.h"
#include "engine/files.h"
#include "engine/http_client.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

namespace fs = std::filesystem;
using Server = test::LoopbackHttpServer;

Server::Reply route(const Server::Request& req) {
    // The body comes back with a prefix, so a test can tell which request an answer belongs to.
    if (req.path == "/callhome.php") return {200, "echo:" + req.body};
    // The content holds a NUL, so a download that treated it as text would come out too short.
    if (req.path == "/zippackages/p.zip") return {200, std::string("PK\0\1zip", 7)};
    if (req.path == "/slow") return {200, "late", 3000};
    return {404, "nope"};
}

struct HttpFixture : ::testing::Test {
    RealClock clock;
    EventLoop loop{clock};
    Server server{route};
    test::TempDir dir;
    // Declared last and so destroyed first, while the loop it was made with still exists.
    std::unique_ptr<HttpClient> http = makeCurlHttpClient(loop, {2000, 5000});

    // Turns the loop until the condition holds; bounded so a fault fails, not hangs.
    template <class Pred>
    bool runUntil(Pred done, std::int64_t limitMs = 8000) {
        // The limit is longer than the client's own time limits, so a request that times out still
        // reports before the wait gives up.
        const std::int64_t end = clock.nowMs() + limitMs;
        while (!done() && clock.nowMs() < end) {
            loop.runDue();
            // The short pause keeps the wait from taking up a whole processor while the server is
            // working.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The condition is asked once more, so one that came true in the last turn still counts.
        return done();
    }

    std::vector<std::string> partialFiles() const {
        std::vector<std::string> parts;
        // Picks out unfinished downloads by their name, so tests can show that none stay behind.
        for (const auto& name : Files::list(dir.path()))
            if (name.find(".part") != std::string::npos) parts.push_back(name);
        return parts;
    }
};

TEST_F(HttpFixture, PostSendsHeadersAndBodyAndGivesTheAnswer) {
    std::optional<HttpResponse> answer;
    const std::string body = "QUORVANE=INC&CUSTOM_SEC=%2b%3d";
    http->post(server.url("/callhome.php"),
               {"Content-Type: application/x-www-form-urlencoded", "Accept-Language: en-US"}, body,
               [&](const HttpResponse& r) { answer = r; });
    EXPECT_FALSE(answer) << "completion ran inside post()";
    // A request counts as pending from the call that starts it until its completion has run, when
    // the count is back to 0.
    EXPECT_EQ(http->pending(), 1u);
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->ok) << answer->error;
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "echo:" + body);
    EXPECT_TRUE(answer->error.empty());
    EXPECT_EQ(http->pending(), 0u);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The percent escapes must arrive as they were given, neither decoded nor escaped a second
    // time.
    EXPECT_EQ(requests[0].body, body);
    // The server's header map is looked up by lowercase names, although the request wrote them
    // with capitals.
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].headers.at("accept-language"), "en-US");
}

TEST_F(HttpFixture, PostToMissingPageIsNotOkButKeepsStatusAndBody) {
    std::optional<HttpResponse> answer;
    http->post(server.url("/nothing-here"), {}, "x", [&](const HttpResponse& r) { answer = r; });
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->ok);
    // An HTTP error is still an answer, so status and body are filled in next to the error text; a
    // request that got no answer has status 0.
    EXPECT_EQ(answer->status, 404);
    EXPECT_EQ(answer->body, "nope");
    EXPECT_NE(answer->error.find("404"), std::string::npos) << answer->error;
}

TEST_F(HttpFixture, DownloadReplacesTheFileOnlyOnSuccess) {
    const fs::path dest = dir / "server_p.zip";
    std::optional<HttpResponse> got;
    http->download(server.url("/zippackages/p.zip"), dest, [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(runUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->ok) << got->error;
    EXPECT_EQ(Files::read(dest), std::string("PK\0\1zip", 7));

    // A 404 answer must not overwrite what is there.
    got.reset();
    http->download(server.url("/zippackages/gone.zip"), dest, [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(runUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(got->status, 404);
    EXPECT_EQ(Files::read(dest), std::string("PK\0\1zip", 7));
    EXPECT_TRUE(partialFiles().empty());
}

TEST_F(HttpFixture, FailuresBeforeAnyTransferStillArriveLater) {
    struct Case {
        std::string url;
        fs::path dest;  // empty: post
    };
    const Case cases[] = {
        {"", {}},
        {"file:///etc/hostname", {}},           // only http and https are spoken
        {"http://127.0.0.1:1/closed", {}},       // nothing listens there
        {server.url("/zippackages/p.zip"), dir / "no-such-dir" / "p.zip"},
        {"file:///etc/hostname", dir / "local.zip"},
    };
    for (const Case& c : cases) {
        // Both this and the callback that refers to it last for one case. The wait below has to be
        // an ASSERT, because going on without an answer would leave a late completion writing to a
        // dead variable.
        std::optional<HttpResponse> got;
        const auto done = [&](const HttpResponse& r) { got = r; };
        if (c.dest.empty()) http->post(c.url, {}, "x", done);
        else http->download(c.url, c.dest, done);
        // Even a failure known at once is reported from the loop, so callers never have their
        // completion run inside the call that starts the request.
        EXPECT_FALSE(got) << c.url;
        ASSERT_TRUE(runUntil([&] { return got.has_value(); })) << c.url;
        EXPECT_FALSE(got->ok) << c.url;
        // No server answered, so there is no HTTP status, and the error text alone tells what
        // happened.
        EXPECT_EQ(got->status, 0) << c.url;
        EXPECT_FALSE(got->error.empty()) << c.url;
        if (!c.dest.empty()) {
            EXPECT_FALSE(fs::exists(c.dest)) << c.url;
        }
    }
    EXPECT_TRUE(partialFiles().empty());
    EXPECT_EQ(http->pending(), 0u);
}

TEST_F(HttpFixture, SlowServerTimesOut) {
    // A second client with a much shorter limit shares the same loop, so the test need not wait
    // out the fixture's 5000.
    auto quick = makeCurlHttpClient(loop, {2000, 300});
    std::optional<HttpResponse> post, download;
    quick->post(server.url("/slow"), {}, "x", [&](const HttpResponse& r) { post = r; });
    quick->download(server.url("/slow"), dir / "slow.bin", [&](const HttpResponse& r) { download = r; });
    // Both requests run side by side, and the loop has to be turned until the two of them have
    // failed.
    ASSERT_TRUE(runUntil([&] { return post && download; }));
    for (const HttpResponse& r : {*post, *download}) {
        EXPECT_FALSE(r.ok);
        // The route would have answered 200, but a request that timed out must not report a
        // status.
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_FALSE(fs::exists(dir / "slow.bin"));
    EXPECT_TRUE(partialFiles().empty());
}

TEST_F(HttpFixture, CompletionMayStartTheNextRequest) {
    std::vector<std::string> bodies;
    http->post(server.url("/callhome.php"), {}, "first", [&](const HttpResponse& r) {
        bodies.push_back(r.body);
        // The client has to allow a new request while it is still delivering a completion, as
        // chained requests depend on it.
        http->post(server.url("/callhome.php"), {}, "second",
                   [&](const HttpResponse& again) { bodies.push_back(again.body); });
    });
    ASSERT_TRUE(runUntil([&] { return bodies.size() == 2; }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"echo:first", "echo:second"}));
}

TEST_F(HttpFixture, DestroyedClientDropsItsTransfersSafely) {
    bool called = false;
    auto doomed = makeCurlHttpClient(loop, {2000, 5000});
    // The slow page keeps both transfers unfinished when the client is destroyed.
    doomed->post(server.url("/slow"), {}, "x", [&](const HttpResponse&) { called = true; });
    doomed->download(server.url("/slow"), dir / "d.bin", [&](const HttpResponse&) { called = true; });
    // One turn gets the transfers going, so that the client is destroyed in the middle of its
    // work.
    loop.runDue();
    // An empty address fails without a transfer, and no turn follows before the client goes, so
    // this failure is still queued in the loop at that point.
    doomed->post("", {}, "x", [&](const HttpResponse&) { called = true; });
    doomed.reset();
    for (int i = 0; i < 20; ++i) loop.runDue();  // its poller and queued failure find it gone
    // Destroying the client cancels the completions, so callers must not count on being told about
    // such requests.
    EXPECT_FALSE(called);
    // The unfinished download's temporary file has to go together with the client.
    EXPECT_TRUE(Files::list(dir.path()).empty());
}

}  // namespace
}  // namespace dv
