// What the endpoints make of input that is not what the game sends: each refused
// report is counted under its reason and never stored, bodies over the cap are
// refused unread, package ids never reach outside the package table, idle
// connections time out without keeping others waiting, and browsers from the
// allowed origins alone may read the answers.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/files.h"
#include "services/backbone/call_home.h"
#include "support/publisher_server_fixture.h"
#include "tools/publish/report_decoding.h"

namespace dv {
namespace {

using test::systemNow;

namespace fs = std::filesystem;

// The report with one field's escaped value replaced.
std::string withField(const std::string& body, const std::string& name, const std::string& value) {
    // Pairs are rejoined in their order with `value` put in as it stands, so the caller must
    // escape it. A name the body lacks changes nothing, and one given twice is replaced both
    // times.
    std::string out;
    for (const auto& [n, v] : publish::formFields(body))
        out += (out.empty() ? "" : "&") + n + "=" + (n == name ? value : v);
    return out;
}

// Base64 with padding, then percent-escaped for a form body. "1:2:3" is 40 bits: six whole groups
// of 6 and 4 bits over, which gives MToyOjM= and, escaped, MToyOjM%3d.
std::string keyOf(const std::string& text) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const unsigned char c : text) {
        // At most 4 bits wait here from earlier bytes, so 12 are in use after the shift. Older
        // bits run off the top of the unsigned value, and the mask with 63 hides the rest.
        bits = (bits << 8) | c;
        count += 8;
        while (count >= 6) out += kAlphabet[(bits >> (count -= 6)) & 63];
    }
    // The 2 or 4 bits left over are filled up with zeros on the right to make one last character.
    // Text whose length is a multiple of 3 leaves none.
    if (count > 0) out += kAlphabet[(bits << (6 - count)) & 63];
    while (out.size() % 4) out += '=';
    // In a form body a bare + means a space and = parts a name from its value, so these characters
    // must be escaped for the key to arrive whole.
    std::string escaped;
    for (const char c : out) escaped += c == '+' ? "%2b" : c == '/' ? "%2f" : c == '=' ? "%3d" : std::string(1, c);
    return escaped;
}

// Runs a fresh server for each test. SetUp starts it before the test body, so whatever a test
// publishes reaches a server already running.
class Endpoints : public ::testing::Test {
protected:
    // A derived fixture that passes its own `extra` replaces both of these settings rather than
    // adding to them. The one second idle time keeps the test of idle connections short.
    explicit Endpoints(const std::string& extra = "browser.allowed_origins = [\"https://play.example\"]\n"
                                                  "limits.idle_timeout_s = 1\n")
        : server("", extra) {}
    void SetUp() override { server.start(); }
    // Each call opens a connection of its own. If no answer comes within 10 s the Result is empty,
    // which is why the tests assert it before they read the status or body.
    httplib::Result post(const std::string& body, httplib::Headers headers = {}) const {
        httplib::Client client("127.0.0.1", server.port());
        client.set_read_timeout(10, 0);
        return client.Post("/backbone/callhome.php", headers, body, "application/x-www-form-urlencoded");
    }
    // Counts are summed per reason, so several rows with one reason give the same total as a
    // single row would.
    std::map<std::string, long long> rejections() const {
        std::map<std::string, long long> out;
        for (const auto& row : server.database()->query("SELECT reason, count FROM rejections"))
            out[row[0].value_or("")] += std::stoll(row[1].value_or("0"));
        return out;
    }

    test::PublisherServerFixture server;
};

// A refused report gets status 200 and an empty body, so only the rejections table tells why it
// was refused. The test therefore compares the whole table with the reasons it expects.
TEST_F(Endpoints, ImplausibleReportsAreCountedNeverStoredAndAnsweredEmpty) {
    ASSERT_EQ(server.publish("release", {"NEWSLIST_SEC_DELTA=60"}).status, 0);
    // One reading of the clock serves the good report and the hand-made keys, so a key that should
    // fail for another reason cannot fail for its time.
    const long long now = systemNow();
    const std::string good = test::gameReport("abcdef", "Hi", "NA", 0, now);
    struct Case {
        std::string body, reason;
    };
    // Each case after the first two is the good report with one fault. The last keys differ in one
    // part each: a leading 0, a time 259200 s (three days) back, and zz where the others have ab.
    // In the final case the key is untouched and the field it must agree with changes.
    const Case cases[] = {
        {"", "unknown field"},
        {"hello", "unknown field"},
        {good + "&EXTRA=1", "unknown field"},
        {good + "&DID=again", "field given twice"},
        {good.substr(0, good.find("&CUSTOM_SEC=")), "missing field"},
        {withField(good, "QUORVANE", "LLC"), "not a report"},
        {withField(good, "GID", "zz%2eother"), "unknown game"},
        {withField(good, "SERVER_CONFIG", "1x"), "configuration version is not a number"},
        {withField(good, "DID", std::string(600, 'a')), "field too long"},
        {withField(good, "REQUEST_KEY", "%%%not-base64"), "request key does not decode"},
        {withField(good, "REQUEST_KEY", keyOf("1:2:3")), "request key does not decode"},
        {withField(good, "REQUEST_KEY", keyOf("0:" + std::to_string(now) + ":ab:qx:si:177:143:5")),
         "request key does not decode"},
        {withField(good, "REQUEST_KEY", keyOf("5:" + std::to_string(now - 3 * 86400) + ":ab:qx:si:177:143:5")),
         "request key time off"},
        {withField(good, "REQUEST_KEY", keyOf("5:" + std::to_string(now) + ":zz:qx:si:177:143:5")),
         "request key does not match the report"},
        {withField(good, "CUSTOM_SEC", "NB"), "request key does not match the report"},
    };
    // Filled from the cases as they are sent, since reasons repeat: unknown field comes to 3,
    // request key does not decode to 3, and the 15 cases make 15 in all.
    std::map<std::string, long long> expected;
    for (const Case& c : cases) {
        const auto r = post(c.body);
        ASSERT_TRUE(r) << c.reason;
        EXPECT_EQ(r->status, 200) << c.reason;
        EXPECT_EQ(r->body, "") << c.reason;
        ++expected[c.reason];
    }
    // The same report as sent, to show the cases differ from it in their fault alone;
    // the release made after the server started reaches it within its refresh time.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_TRUE(post(good)->body.starts_with("NEW_SERVER_CONFIG=1:"));
    // One row after 16 posts: the good report was stored and none of the refused ones was.
    EXPECT_EQ(server.reports().size(), 1u);
    // Counts may be written after the answers have gone out, so this waits up to 2 s (100 rounds
    // of 20 ms) for them. The check below then shows any difference that remains.
    for (int i = 0; i < 100 && rejections() != expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(rejections(), expected);
}

// A report as the game would write it with `change` made to its values.
std::string reportWith(const std::function<void(backbone::ReportValues&)>& change) {
    // The strings fill the struct by position, so their order must follow its fields. The cases
    // below change one or more of them by name.
    backbone::ReportValues v{"abcdef", "0", "simulator", "6", "US", "en", "Hi", "NA", "qx.dv1", "lite", "en"};
    change(v);
    // Kept across calls, so each report carries new numbers, starting from 1 and not 0. It is a
    // plain int, so reportWith must be called from one thread at a time.
    static int draw = 0;
    ++draw;
    return backbone::reportBody(v, {draw, systemNow(), draw});
}

// Sends the cases one by one and checks the number of stored rows after each, so a failure names
// the very case that was wrongly stored or wrongly refused.
TEST_F(Endpoints, ValuesTheGameCannotSendAreRefusedAloneUnderTheirReason) {
    using V = backbone::ReportValues;
    struct Case {
        std::string what;
        std::function<void(V&)> change;
        std::string reason;  // "" when the report is stored
    };
    // The UTF-8 faults differ in kind: a byte that can start nothing, a slash spelled in two
    // bytes, the surrogate U+D800, and a lead byte with nothing after it. U+0085 is valid UTF-8
    // but a control character. The value with a NUL needs its length of 3, or the string would end
    // at "a".
    const Case cases[] = {
        {"language byte 0xff", [](V& v) { v.gameLanguage = "\xff"; }, "field not valid UTF-8"},
        {"overlong slash", [](V& v) { v.secondary = "\xc0\xaf"; }, "field not valid UTF-8"},
        {"lone surrogate", [](V& v) { v.secondary = "\xed\xa0\x80"; }, "field not valid UTF-8"},
        {"cut-off sequence", [](V& v) { v.secondary = "caf\xc3"; }, "field not valid UTF-8"},
        {"raw device id", [](V& v) { v.deviceId = "\xff\xfe"; }, "field not valid UTF-8"},
        {"NUL inside", [](V& v) { v.secondary = std::string("a\0b", 3); }, "field holds a control character"},
        {"escape character", [](V& v) { v.primary = "Hi\x1b[2J"; }, "field holds a control character"},
        {"C1 next line", [](V& v) { v.secondary = "a\xc2\x85"; }, "field holds a control character"},
        {"market", [](V& v) { v.market = "steam"; }, "unknown market"},
        {"edition", [](V& v) { v.businessModel = "pro"; }, "unknown edition"},
        {"build", [](V& v) { v.version = "6a"; }, "build is not a number"},
        {"game language", [](V& v) { v.gameLanguage = "de"; }, "unknown language"},
        {"country formula", [](V& v) { v.country = "A;=1+1"; }, "unknown country code"},
        {"system language", [](V& v) { v.language = "english"; }, "unknown system language"},
        // All the game can send is taken, its placeholder included.
        {"placeholders", [](V& v) { v.market = v.version = v.country = v.language = v.businessModel =
                                        v.gameLanguage = "ERROR"; }, ""},
        {"script and region", [](V& v) { v.language = "zh-Hant"; v.country = "419"; v.gameLanguage = "zht"; }, ""},
        {"full edition", [](V& v) { v.businessModel = "full"; v.market = "amazon"; v.gameLanguage = "ido"; }, ""},
        {"text beyond ASCII", [](V& v) { v.secondary = "caf\xc3\xa9 \xe2\x98\x95 \xf0\x9f\x8e\xb2"; }, ""},
    };
    std::map<std::string, long long> expected;
    // Goes up only for cases with an empty reason, so after all 18 it is 4, and the 14 others are
    // in `expected`.
    std::size_t stored = 0;
    for (const Case& c : cases) {
        const auto r = post(reportWith(c.change));
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, 200) << c.what;
        if (c.reason.empty()) {
            ++stored;
        } else {
            ++expected[c.reason];
        }
        // Read without waiting, so an accepted report must already be in the database when its
        // answer arrives.
        EXPECT_EQ(server.reports().size(), stored) << c.what;
    }
    for (int i = 0; i < 100 && rejections() != expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(rejections(), expected);
    // What was stored is what was sent, to the byte.
    EXPECT_EQ(server.reports().back().at("detail"), "caf\xc3\xa9 \xe2\x98\x95 \xf0\x9f\x8e\xb2");
}

// Too large a body is refused at the HTTP level with 413, unlike a report with bad content, which
// gets 200 and no text.
TEST_F(Endpoints, OversizedBodiesAreRefusedUnreadAndTheServerGoesOn) {
    const auto huge = post(std::string(200000, 'a'));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    // Sent on a new connection, this shows that the refusal harmed nothing beyond its own request.
    const auto r = post(test::gameReport("after", "Hi", "NA", 0, systemNow()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    ASSERT_EQ(server.reports().size(), 1u);
    EXPECT_EQ(server.reports()[0].at("device"), "after");
}

// The folder's name becomes the package id, so news5 is served as news5.zip. The test reads it
// back at once, with no wait for a refresh as releases need.
TEST_F(Endpoints, PackagesAreServedWithCachingHeadersAndIdsCannotLeaveTheTable) {
    fs::create_directories(server.dir / "news5");
    Files::writeAtomic(server.dir / "news5" / "index.xml", "<n><e><img>a.png</img></e></n>");
    Files::writeAtomic(server.dir / "news5" / "a.png", "picture");
    ASSERT_EQ(server.publish("package", {(server.dir / "news5").string()}).status, 0);
    // A real file with text that can be recognised, under server-data but never published. A
    // lookup that went to the disk instead of the table would have something to find.
    Files::writeAtomic(server.dir / "server-data" / "secret.zip", "not a package");

    httplib::Client client("127.0.0.1", server.port());
    const auto r = client.Get("/backbone/zippackages/news5.zip");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/zip");
    // 31536000 s is 365 days. Immutable tells caches not to ask again in that time, so the content
    // behind a published id must not change.
    EXPECT_EQ(r->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    // The tag is sent back as If-None-Match, and a match must give 304 without a body. An empty
    // tag would make that second request meaningless, hence the assertion.
    const std::string etag = r->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    const auto again = client.Get("/backbone/zippackages/news5.zip", {{"If-None-Match", etag}});
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());

    // The paths try an id that is not in the table, steps to a parent folder both escaped and
    // plain, a missing suffix, an escaped dot in the id, an empty id, a further path segment and a
    // NUL.
    for (const char* path : {"/backbone/zippackages/secret.zip", "/backbone/zippackages/..%2fsecret.zip",
                             "/backbone/zippackages/../server-data/secret.zip", "/backbone/zippackages/news5",
                             "/backbone/zippackages/news%2e5.zip", "/backbone/zippackages/.zip",
                             "/backbone/zippackages/news5.zip/x.zip", "/backbone/zippackages/%00.zip"}) {
        const auto bad = client.Get(path);
        ASSERT_TRUE(bad) << path;
        EXPECT_EQ(bad->status, 404) << path;
        // The status alone is not enough, since a 404 could still carry the file's text.
        EXPECT_EQ(bad->body.find("not a package"), std::string::npos) << path;
    }
}

// A browser hands an answer to a page of another origin only if this header allows it. A foreign
// origin still gets an answer from the server, but without the header its pages cannot read it.
TEST_F(Endpoints, OnlyAllowedOriginsMayReadAnswersFromABrowser) {
    ASSERT_EQ(server.publish("release", {"NEWSLIST_SEC_DELTA=60"}).status, 0);
    const auto allowed = post(test::gameReport("w1", "Hi", "NA", 0, systemNow()), {{"Origin", "https://play.example"}});
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
    const auto other = post(test::gameReport("w2", "Hi", "NA", 0, systemNow()), {{"Origin", "https://evil.example"}});
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));

    httplib::Client client("127.0.0.1", server.port());
    // Browsers send such an OPTIONS request ahead of some cross-origin requests, and go on only if
    // the answer allows the origin and the method.
    httplib::Request preflight;
    preflight.method = "OPTIONS";
    preflight.path = "/backbone/callhome.php";
    preflight.headers = {{"Origin", "https://play.example"}, {"Access-Control-Request-Method", "POST"}};
    const auto answer = client.send(preflight);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 204);
    EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
    EXPECT_NE(answer->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
    // The dashboard answers no other origin.
    const auto page = client.Get("/dashboard/login", {{"Origin", "https://play.example"}});
    // Even the origin that may read report answers gets no such header here.
    EXPECT_FALSE(page->has_header("Access-Control-Allow-Origin"));
}

// Opens many connections that send nothing, posts a report while they are open, then checks that
// the server has closed each of them.
TEST_F(Endpoints, IdleConnectionsTimeOutWithoutKeepingOthersWaiting) {
    // Raises the soft limit on open files to the hard one, for the whole test process, so that
    // thousands of sockets fit.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // Under the server's limit in all, and from many addresses, each under its cap.
    const int idle = static_cast<int>(std::min<rlim_t>(3000, limit.rlim_cur / 3));
    std::vector<int> sockets;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(server.port()));
    for (int i = 0; i < idle; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) break;
        sockaddr_in from{};
        from.sin_family = AF_INET;
        // Sixty sockets share each loopback address: 0 to 59 use the one ending in 1, 60 to 119
        // the one ending in 2, and 3000 need 50 addresses. The port stays 0, so the system picks
        // one.
        from.sin_addr.s_addr = htonl((127u << 24) | (5u << 16) | static_cast<unsigned>(1 + i / 60));
        // The source address has to be bound before connecting. On failure the loop stops and the
        // test goes on with the sockets it has, provided there are more than 100.
        if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
            connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(s);
            break;
        }
        sockets.push_back(s);
    }
    ASSERT_GT(sockets.size(), 100u);
    // Every worker would be taken if idle connections held one.
    const auto r = post(test::gameReport("busy", "Hi", "NA", 0, systemNow()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(server.reports().size(), 1u);
    // After the idle time (1 s here) the server has closed them.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    int closed = 0;
    for (const int s : sockets) {
        // recv gives 0 once the server has closed its end, and an error if nothing comes within 1
        // ms. Sockets still open thus delay the loop by a few seconds at most.
        timeval wait{0, 1000};
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char byte = 0;
        if (recv(s, &byte, 1, 0) == 0) ++closed;
        close(s);
    }
    EXPECT_EQ(closed, static_cast<int>(sockets.size()));
}

// Its settings take the place of the defaults in Endpoints, so neither the allowed origins nor the
// short idle time is set here.
class RateLimitedEndpoints : public Endpoints {
protected:
    RateLimitedEndpoints() : Endpoints("limits.requests_per_minute = 3\n") {}
};

TEST_F(RateLimitedEndpoints, AnAddressOverItsRateIsRefusedAndCounted) {
    std::vector<int> statuses;
    // Each post is a new connection from the same address, so the limit has to be kept per address
    // and not per connection.
    for (int i = 0; i < 5; ++i) statuses.push_back(post(test::gameReport("r" + std::to_string(i), "Hi", "NA", 0, systemNow()))->status);
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 429}));
    // The two requests refused with 429 leave no row.
    EXPECT_EQ(server.reports().size(), 3u);
}

}  // namespace
}  // namespace dv
