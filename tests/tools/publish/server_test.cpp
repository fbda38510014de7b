/*
 * Checks the publisher's routes at two levels. The functions that decode a report, parse a fault
 * and judge a package id are called directly; the rest is asked of a real loopback server through
 * the engine's curl client. In the fixture tests start() writes the served files and builds the
 * server, then report() or fetch() sends one request and leaves finish() to turn the event loop
 * until the callback has filled in the answer. What the server reports goes into vectors guarded
 * by a mutex, and downloaded files go to a directory of their own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock.h"
#include "engine/encoding.h"
#include "engine/event_loop.h"
#include "engine/files.h"
#include "engine/http_client.h"
#include "support/temp_dir.h"
#include "tools/publish/publisher_routes.h"

namespace dv::publish {
namespace {

// The form is decoded before it is written as JSON, so %2e comes out as a dot, while %22 and %5c
// become a quote and a backslash that JSON must escape again. The key's eight parts, split at the
// colons, follow the form's own fields as one more array.
TEST(PublisherReport, DecodesTheFormAndTheRequestKeyParts) {
    const std::string key = base64Encode("17:1700000000:ab:qx:go:177:143:9");
    const std::string body = "QUORVANE=INC&REQUEST_KEY=" + formEscape(key) +
                             "&GID=qx%2edv1&CUSTOM_SEC=&OSCID=ERROR&CUSTOM_PRI=a%22b%5c";
    EXPECT_EQ(reportJson(body),
              "{\"QUORVANE\":\"INC\",\"REQUEST_KEY\":\"" + key +
                  "\",\"GID\":\"qx.dv1\",\"CUSTOM_SEC\":\"\",\"OSCID\":\"ERROR\","
                  "\"CUSTOM_PRI\":\"a\\\"b\\\\\",\"REQUEST_KEY_PARTS\":[\"17\",\"1700000000\","
                  "\"ab\",\"qx\",\"go\",\"177\",\"143\",\"9\"]}");
}

// "!!!" does not decode, so the REQUEST_KEY_PARTS array is left out rather than written empty.
TEST(PublisherReport, KeepsAKeyThatIsNoBase64AsItCame) {
    EXPECT_EQ(reportJson("REQUEST_KEY=%21%21%21"), "{\"REQUEST_KEY\":\"!!!\"}");
    EXPECT_EQ(reportJson(""), "{}");
}

TEST(PublisherOptions, FaultModesAndPackageIds) {
    struct Case {
        const char* text;
        bool ok;
        FaultMode::Kind kind;
        int delayMs;
    };
    using K = FaultMode::Kind;
    // Only "delay" takes its number into delayMs: "delay:1500" gives 1500, while "junk:10" and
    // "slow:10" leave it at the default 40000. A number after a kind that takes none, as in
    // "drop:3", refuses the whole text.
    for (const Case c : {Case{"delay", true, K::Delay, 40000}, Case{"delay:1500", true, K::Delay, 1500},
                         Case{"drop", true, K::Drop, 40000}, Case{"500", true, K::Status500, 40000},
                         Case{"truncate", true, K::Truncated, 40000}, Case{"junk:10", true, K::Junk, 40000},
                         Case{"delay:", false, K::None, 0}, Case{"delay:-1", false, K::None, 0},
                         Case{"drop:3", false, K::None, 0}, Case{"huge:4096", true, K::Huge, 40000},
                         Case{"endless", true, K::Endless, 40000}, Case{"slow:10", true, K::Slow, 40000},
                         Case{"redirect", true, K::Redirect, 40000},
                         Case{"redirect:https://elsewhere.example/p.zip", true, K::Redirect, 40000},
                         Case{"redirect:file:///etc/passwd", false, K::None, 0},
                         Case{"endless:5", false, K::None, 0}, Case{"sluggish", false, K::None, 0}}) {
        // A fresh mode for each case, or the 1500 of one case would still be there in the next.
        FaultMode mode;
        const auto kind = parseFaultKind(c.text, mode);
        EXPECT_EQ(kind.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(*kind, c.kind) << c.text;
            EXPECT_EQ(mode.delayMs, c.delayMs) << c.text;
        }
    }
    for (const char* id : {"news_2", "carousel-1", "a.b"}) EXPECT_TRUE(isServablePackageId(id)) << id;
    // An id becomes part of a file path, so whatever could climb out of the package directory or
    // name a hidden file is refused. A single dot inside, as in "a.b", is fine; at either end or
    // doubled it is not.
    for (const char* id : {"", "..", "../x", "a/b", ".hidden", "a..b", "a%2fb", "x."})
        EXPECT_FALSE(isServablePackageId(id)) << id;
}

// The server as the game meets it: through the engine's HTTP client.
struct PublisherServerFixture : ::testing::Test {
    // Served files and downloads are kept apart, so that a listing of downloads shows only what
    // the client wrote.
    test::TempDir root;
    test::TempDir downloads;
    RealClock clock;
    // The order of these members matters: the loop is built on the clock and the client on the
    // loop, and they are destroyed the other way round.
    EventLoop loop{clock};
    std::unique_ptr<HttpClient> http = makeCurlHttpClient(loop, {500, 600});
    std::mutex mutex;
    std::vector<std::string> reports, notes;

    std::unique_ptr<LoopbackServer> start(FaultMode fault = {}) {
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete before the server exists.
        std::ofstream(root / "answer.txt") << "NEW_SERVER_CONFIG=3";
        // The 5000 bytes are the size that the tests of the cap count on.
        std::ofstream(root / "news1.zip", std::ios::binary) << std::string(5000, 'z');
        ServeConfig config{root.path(), root / "answer.txt", fault};
        // The callbacks hold a pointer to the fixture, so the server must go first. It does,
        // because each test keeps it in a local variable.
        return std::make_unique<LoopbackServer>(publisherHandler(
            config,
            [this](const std::string& line) { const std::lock_guard l(mutex); reports.push_back(line); },
            [this](const std::string& line) { const std::lock_guard l(mutex); notes.push_back(line); }));
    }

    // Waits by running the loop on the test's own thread, with a millisecond between turns. If
    // nothing arrives it records a failure and returns a default response, so the caller's checks
    // still run instead of hanging.
    HttpResponse finish(std::optional<HttpResponse>& answer) {
        // Eight seconds is far beyond the client's own time-out, so a stalled transfer comes back
        // as a failed answer before this wait gives up.
        const std::int64_t end = clock.nowMs() + 8000;
        while (!answer && clock.nowMs() < end) {
            loop.runDue();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(answer.has_value()) << "no completion";
        return answer.value_or(HttpResponse{});
    }
    HttpResponse report(LoopbackServer& server, std::uint64_t cap = kDefaultMaxBodyBytes) {
        std::optional<HttpResponse> answer;
        // The callback writes into the local variable above, which lives on while finish() waits
        // for it.
        http->post(server.url("/backbone/callhome.php"), {}, "QUORVANE=INC&GID=qx%2edv1", cap,
                   [&](const HttpResponse& r) { answer = r; });
        return finish(answer);
    }
    HttpResponse fetch(LoopbackServer& server, const std::string& id,
                       std::uint64_t cap = kDefaultMaxBodyBytes) {
        std::optional<HttpResponse> answer;
        http->download(server.url("/backbone/zippackages/" + id + ".zip"), downloads / (id + ".zip"),
                       cap, [&](const HttpResponse& r) { answer = r; });
        return finish(answer);
    }
};

TEST_F(PublisherServerFixture, AnswersReportsAndServesPackages) {
    const auto server = start();
    const HttpResponse answer = report(*server);
    EXPECT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.body, "NEW_SERVER_CONFIG=3");
    // ASSERT rather than EXPECT, since the next line indexes the vector.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "{\"QUORVANE\":\"INC\",\"GID\":\"qx.dv1\"}");

    EXPECT_TRUE(fetch(*server, "news1").ok);
    EXPECT_EQ(Files::read(downloads / "news1.zip").value_or("").size(), 5000u);
    // A missing package is a failed transfer that still carries the server's status.
    const HttpResponse missing = fetch(*server, "gone");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.status, 404);
}

TEST_F(PublisherServerFixture, EachFaultFailsTheTransferAndLeavesNoFile) {
    using K = FaultMode::Kind;
    // The rounds share the downloads directory, so a file left by one kind would fail the later
    // rounds too.
    for (const K kind : {K::Delay, K::Drop, K::Status500, K::Truncated}) {
        FaultMode fault;
        fault.kind = kind;
        fault.delayMs = 1500;  // beyond the client's 0.6 s
        const auto server = start(fault);
        EXPECT_FALSE(report(*server).ok) << static_cast<int>(kind);
        EXPECT_FALSE(fetch(*server, "news1").ok) << static_cast<int>(kind);
        EXPECT_FALSE(std::filesystem::exists(downloads / "news1.zip")) << static_cast<int>(kind);
    }
}

TEST_F(PublisherServerFixture, JunkIsALargeAnswerAndFaultsKeepToTheirScope) {
    FaultMode fault;
    fault.kind = FaultMode::Kind::Junk;
    // 1 << 20 is 1048576 bytes, which the default cap must let through for the answer to count as
    // ok.
    fault.junkBytes = 1 << 20;
    fault.scope = FaultMode::Scope::Reports;
    const auto server = start(fault);
    const HttpResponse junk = report(*server);
    EXPECT_TRUE(junk.ok);
    EXPECT_EQ(junk.body.size(), 1u << 20);
    EXPECT_TRUE(fetch(*server, "news1").ok) << "packages are outside the fault's scope";
}

// What a hostile server sends is cut off at the caller's cap while it arrives, a
// redirect is never followed, and no byte of a refused answer is kept.
TEST_F(PublisherServerFixture, HostileAnswersEndAtTheCapAndRedirectsAreNotFollowed) {
    using K = FaultMode::Kind;
    struct Case {
        K kind;
        bool tooLarge;
        long status;
    };
    for (const Case c : {Case{K::Huge, true, 200}, Case{K::Endless, true, 200},
                         Case{K::Redirect, false, 302}}) {
        FaultMode fault;
        fault.kind = c.kind;
        fault.hugeBytes = 1ull << 40;  // a terabyte: only a cap ends it in time
        const auto server = start(fault);
        // The cap of 4096 bytes is what ends the huge and the endless answers; the redirect ends
        // with its own 302 and is not counted as too large.
        const HttpResponse answer = report(*server, 4096);
        EXPECT_FALSE(answer.ok) << static_cast<int>(c.kind);
        EXPECT_EQ(answer.tooLarge, c.tooLarge) << answer.error;
        EXPECT_EQ(answer.status, c.status) << answer.error;
        EXPECT_TRUE(answer.body.empty());
        const HttpResponse package = fetch(*server, "news1", 4096);
        EXPECT_FALSE(package.ok);
        EXPECT_EQ(package.tooLarge, c.tooLarge) << package.error;
        // Lists the whole directory instead of asking for news1.zip, so a partial file under
        // another name is found as well.
        EXPECT_TRUE(Files::list(downloads.path()).empty()) << "no file, no partial file";
        // One report and one fetch make two; a redirect followed back to this server would add to
        // them.
        EXPECT_EQ(server->requests().size(), 2u) << "the redirect's target was not asked";
    }
}

// The cap is inclusive: 5000 bytes pass a cap of 5000 and are refused at 4999.
TEST_F(PublisherServerFixture, AnAnswerOfExactlyTheCapIsKept) {
    const auto server = start();
    const HttpResponse package = fetch(*server, "news1", 5000);
    EXPECT_TRUE(package.ok) << package.error;
    EXPECT_EQ(Files::read(downloads / "news1.zip").value_or("").size(), 5000u);
    EXPECT_TRUE(fetch(*server, "news1", 4999).tooLarge);
}

TEST_F(PublisherServerFixture, ASlowBodyEndsAtTheTimeOut) {
    FaultMode fault;
    fault.kind = FaultMode::Kind::Slow;
    // 4096 / 16 = 256 pauses of 100 ms make about 25.6 s.
    fault.slowPauseMs = 100;  // 4 KiB at 16 bytes a pause: far beyond the client's 0.6 s
    const auto server = start(fault);
    const HttpResponse package = fetch(*server, "news1");
    EXPECT_FALSE(package.ok);
    // Tells the time-out apart from a transfer stopped at the cap, which also fails and leaves no
    // file.
    EXPECT_FALSE(package.tooLarge);
    EXPECT_TRUE(Files::list(downloads.path()).empty());
}

}  // namespace
}  // namespace dv::publish
