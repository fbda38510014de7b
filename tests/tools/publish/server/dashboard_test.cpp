// The dashboard over HTTP: nothing without a session, a login that is slow to
// guess, posts from other sites refused, and pages and exports that keep what
// players sent from becoming markup or spreadsheet formulas.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>

#include "support/publisher_server_fixture.h"

namespace dv {
namespace {

using Clock = std::chrono::steady_clock;

// Each test gets a server of its own, with the password set and no reports. A wait after a failed
// login or a stored report therefore cannot carry over into another test.
class Dashboard : public ::testing::Test {
protected:
    // EXPECT and not ASSERT, because the ASSERT macros return from the function and cannot be used
    // in a constructor.
    Dashboard() {
        EXPECT_EQ(server.setPassword().status, 0);
        server.start();
    }
    // A new client for each request, so a session counts only where a test passes its cookie. The
    // 10-second read timeout leaves room for the deliberately slow answer to a wrong password.
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", server.port());
        c.set_read_timeout(10, 0);
        return c;
    }
    httplib::Result post(const std::string& path, const std::string& body, httplib::Headers headers = {}) const {
        return client().Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
    }
    // Posts a report as a game would. The client already has the host and port, so the base URL is
    // cut down to its path. A failed ASSERT leaves only this helper, not the test that called it.
    void send(const std::string& body) const {
        const auto r = client().Post((server.baseUrl().substr(server.baseUrl().find("/backbone")) + "callhome.php").c_str(),
                                     body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
    }
    static long long now() {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    test::PublisherServerFixture server;
};

TEST_F(Dashboard, EveryAdminAddressWithoutASessionIsRefused) {
    struct Case {
        std::string method, path, cookie;
        int status;
    };
    // Made of 64 letters, so it is refused as an unknown session and not for being empty.
    const std::string forged = "dv_session=" + std::string(64, 'a');
    // Pages send the visitor to the login with 303, while exports and posts get a plain 401. A
    // table that does not exist is answered like a real one, so the reply does not tell which
    // names exist.
    const Case cases[] = {
        {"GET", "/dashboard", "", 303},
        {"GET", "/dashboard/", "", 303},
        {"GET", "/dashboard/table/starts", "", 303},
        {"GET", "/dashboard/table/nosuch", "", 303},
        {"GET", "/dashboard/export/starts.csv", "", 401},
        {"GET", "/dashboard/export/shares.csv", forged, 401},
        {"GET", "/dashboard", forged, 303},
        {"POST", "/dashboard/logout", "", 401},
        {"POST", "/dashboard", "", 401},
    };
    for (const Case& c : cases) {
        httplib::Headers headers;
        if (!c.cookie.empty()) headers.emplace("Cookie", c.cookie);
        const auto r = c.method == "GET" ? client().Get(c.path.c_str(), headers) : post(c.path, "", headers);
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, c.status) << c.method << " " << c.path;
        if (c.status == 303) {
            EXPECT_EQ(r->get_header_value("Location"), "/dashboard/login") << c.path;
        }
        // Checked for the redirects as well, since their bodies could carry content too.
        EXPECT_EQ(r->body.find("<table"), std::string::npos) << c.path;
    }
}

TEST_F(Dashboard, LoginSetsAStrictHttpOnlyCookieAndLogoutEndsTheSession) {
    // A plus sign stands for a space in a form body, so this is kDashboardPassword.
    const auto r = post("/dashboard/login", "password=open+sesame+42");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 303);
    const std::string cookie = r->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos) << cookie;
    EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "plain http: " << cookie;
    // The part before the first semicolon is the name and value, which is all a browser sends
    // back.
    const std::string session = cookie.substr(0, cookie.find(';'));

    const auto page = client().Get("/dashboard", {{"Cookie", session}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store");
    const auto at = page->body.find("name=\"csrf\" value=\"");
    ASSERT_NE(at, std::string::npos);
    // 19 is the length of the text searched for above, so the token starts right behind it; it is
    // 32 characters long.
    const std::string csrf = page->body.substr(at + 19, 32);

    // A token of the right length but the wrong value. The refusal must leave the session alive,
    // as the next line logs out with the same cookie.
    EXPECT_EQ(post("/dashboard/logout", "csrf=" + std::string(32, '0'), {{"Cookie", session}})->status, 403);
    EXPECT_EQ(post("/dashboard/logout", "csrf=" + csrf, {{"Cookie", session}})->status, 303);
    // The old cookie is sent once more: the session has to be gone on the server, not just cleared
    // in the browser.
    EXPECT_EQ(client().Get("/dashboard", {{"Cookie", session}})->status, 303);
}

TEST_F(Dashboard, WrongPasswordsAreRefusedSlowlyAndThenNotTriedAtAll) {
    // A steady clock, so a change of the system time during the test cannot alter the measured
    // wait.
    const auto start = Clock::now();
    const auto wrong = post("/dashboard/login", "password=guess");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_EQ(wrong->get_header_value("Set-Cookie"), "");
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
    // At once again, even with the right password: the address must wait first.
    const auto again = post("/dashboard/login", "password=open+sesame+42");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 429);
    EXPECT_EQ(again->get_header_value("Set-Cookie"), "");
    EXPECT_FALSE(again->get_header_value("Retry-After").empty());
}

TEST_F(Dashboard, PostsFromOtherSitesAreRefused) {
    // Either header alone is enough for a refusal. In the last case the host is the same and only
    // the port differs, which still makes it another origin.
    const httplib::Headers crossSite[] = {
        {{"Origin", "https://evil.example"}},
        {{"Sec-Fetch-Site", "cross-site"}},
        {{"Origin", "http://127.0.0.1:1"}, {"Sec-Fetch-Site", "same-site"}},
    };
    for (const auto& headers : crossSite) {
        // The password is right each time, so the 403 can come only from the headers.
        const auto r = post("/dashboard/login", "password=open+sesame+42", headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 403);
        EXPECT_EQ(r->get_header_value("Set-Cookie"), "");
    }
    const std::string host = "http://127.0.0.1:" + std::to_string(server.port());
    // Succeeds directly after three refusals, so those did not count as failed logins; otherwise
    // the answer would be 429 as in the test before.
    const auto own = post("/dashboard/login", "password=open+sesame+42",
                          {{"Origin", host}, {"Sec-Fetch-Site", "same-origin"}});
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 303);
}

TEST_F(Dashboard, WhatPlayersSendIsShownAsTextAndExportedAsPlainCells) {
    // The third argument is the text a player's device controls. It ends up in the news table for
    // the first report and in the shares table for the second.
    send(test::gameReport("dev1", "news_tapped", "<script>alert(1)</script>", 0, now()));
    send(test::gameReport("dev1", "game_shared", "=HYPERLINK(\"x\")", 0, now()));
    const std::string cookie = server.logIn();
    ASSERT_FALSE(cookie.empty());

    const auto news = client().Get("/dashboard/table/news", {{"Cookie", cookie}});
    ASSERT_TRUE(news);
    EXPECT_EQ(news->body.find("<script>"), std::string::npos);
    // Looks for the escaped form too, so that simply dropping the text would not pass.
    EXPECT_NE(news->body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(news->body.find("<svg"), std::string::npos);
    EXPECT_NE(news->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);

    const auto csv = client().Get("/dashboard/export/shares.csv", {{"Cookie", cookie}});
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->get_header_value("Content-Type"), "text/csv; charset=utf-8");
    // The cell gets an apostrophe in front, so a spreadsheet reads it as text, and its inner
    // quotes are doubled as CSV requires.
    EXPECT_EQ(csv->body, "\"Channel\",\"Shares\"\r\n\"'=HYPERLINK(\"\"x\"\")\",\"1\"\r\n");
}

TEST_F(Dashboard, OverviewDrawsEveryTableOnOnePage) {
    // Two devices, one start each on the same day, which gives the 2 looked for at the end.
    send(test::gameReport("dev1", "Hi", "NA", 0, now()));
    send(test::gameReport("dev2", "Hi", "NA", 0, now()));
    const auto page = client().Get("/dashboard", {{"Cookie", server.logIn()}});
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    for (const char* section : {"id=\"starts\"", "id=\"languages\"", "id=\"adoption\"", "id=\"news\"",
                                "id=\"carousel\"", "id=\"shares\"", "id=\"ratings\"", "id=\"adcycles\"",
                                "name=\"viewport\""})
        EXPECT_NE(page->body.find(section), std::string::npos) << section;
    EXPECT_EQ(page->body.find("http://"), std::string::npos) << "nothing fetched from elsewhere";
    // Two starts today: the column's label says so.
    EXPECT_NE(page->body.find(">2</text>"), std::string::npos);
}

TEST(DashboardBehindTls, CookieIsMarkedSecure) {
    // With this setting the server itself still speaks plain http, as the client below does, but
    // marks its cookies for the https that the proxy offers.
    test::PublisherServerFixture server("", "tls.behind_proxy = true\n");
    ASSERT_EQ(server.setPassword().status, 0);
    server.start();
    httplib::Client c("127.0.0.1", server.port());
    const auto r = c.Post("/dashboard/login", "password=open+sesame+42", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_NE(r->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
    EXPECT_EQ(r->get_header_value("Strict-Transport-Security"), "max-age=31536000");
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

TEST(DashboardOverTls, ServesHttpsWithTheGivenCertificateAndSecureCookies) {
    // Declared before the server, so the key and certificate files are removed only after the
    // server has gone.
    test::TempDir keys;
    const auto made = test::runCommand({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj",
                                        "/CN=127.0.0.1", "-days", "1", "-keyout", (keys / "key.pem").string(),
                                        "-out", (keys / "cert.pem").string()});
    // Without a usable openssl program the test is skipped, not failed; the handshakes below need
    // it as well.
    if (made.status != 0) GTEST_SKIP() << "no openssl to make a certificate: " << made.err;
    test::PublisherServerFixture server("", "tls.certificate = \"" + (keys / "cert.pem").string() +
                                                "\"\ntls.private_key = \"" + (keys / "key.pem").string() + "\"\n");
    ASSERT_EQ(server.setPassword().status, 0);
    server.start();
    EXPECT_TRUE(server.baseUrl().starts_with("https://127.0.0.1:")) << server.baseUrl();
    httplib::SSLClient client("127.0.0.1", server.port());
    // The certificate is signed by itself, so no authority would vouch for it and the check would
    // end every connection.
    client.enable_server_certificate_verification(false);  // made a moment ago, for this test
    const auto r = client.Post("/dashboard/login", "password=open+sesame+42", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 303);
    EXPECT_NE(r->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
    EXPECT_EQ(r->get_header_value("Strict-Transport-Security"), "max-age=31536000");
    // What a client can agree on: only TLS 1.2 and 1.3, only forward-secret AEAD
    // suites, and the server's order of them over the client's.
    const auto handshake = [&](const std::string& options) {
        // The empty input lets s_client finish once the handshake is over, and its exit status
        // tells whether there was one. Both streams are joined so that `out` holds the whole
        // report.
        return test::runCommand({"sh", "-c", "openssl s_client -connect 127.0.0.1:" + std::to_string(server.port()) +
                                                 " " + options + " </dev/null 2>&1"});
    };
    // The older versions are offered at security level 0, so that the client does not hold them
    // back itself and the refusal comes from the server. The last two use TLS 1.2, which is
    // accepted, so there it is the suite that is refused.
    const struct {
        std::string options;
        bool agreed;
    } offers[] = {
        {"-tls1_3", true},
        {"-tls1_2 -cipher ECDHE-RSA-AES128-GCM-SHA256", true},
        {"-tls1_1 -cipher DEFAULT@SECLEVEL=0", false},
        {"-tls1 -cipher DEFAULT@SECLEVEL=0", false},
        {"-tls1_2 -cipher AES128-GCM-SHA256", false},        // static RSA key exchange
        {"-tls1_2 -cipher ECDHE-RSA-AES128-SHA256", false},  // CBC
    };
    for (const auto& offer : offers) EXPECT_EQ(handshake(offer.options).status == 0, offer.agreed) << offer.options;
    // The client names the AES128 suite first. Seeing AES256 in the report shows that the server's
    // order decided.
    const auto ordered = handshake("-tls1_2 -cipher ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-AES256-GCM-SHA384");
    EXPECT_NE(ordered.out.find("ECDHE-RSA-AES256-GCM-SHA384"), std::string::npos) << ordered.out;
    httplib::Client plain("127.0.0.1", server.port());
    plain.set_read_timeout(3, 0);
    // Either outcome will do: no answer at all, or an answer other than the login page.
    const auto refused = plain.Get("/dashboard/login");
    EXPECT_TRUE(!refused || refused->status != 200) << "plain http on the TLS port";
}

}  // namespace
}  // namespace dv
