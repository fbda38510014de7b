#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/backbone_platform.h"
#include "support/report_decoding.h"

namespace dv::backbone {
namespace {

using test::base64Decode;
using test::Fields;
using test::formFields;
using test::percentDecode;
using test::split;

class CallHome : public ::testing::Test {
protected:
    // The values are picked to show in the results: the '.' in the token and the '-' in the
    // language need escaping, and the first two letters of token and market reappear in the
    // request key.
    CallHome() {
        info.CALL_HOME_TOKEN = "qx.dv1";
        info.GAME_SELECTED_LANG = "zh-Hant";
        info.CALL_HOME_VERSION = "6";
        info.GAME_BUSINESS_MODEL = "lite";
        info.MARKET = "google";
        info.CURRENT_SERVER_CONFIGS = "3";
    }
    // Expects exactly one post since the fixture was built, so a report must have been made first
    // and a test can use this, or send(), only once. EXPECT is used because ASSERT cannot return
    // from a function that has a result.
    const test::RecordingHttp::Sent& onlyPost() {
        p.run();
        EXPECT_EQ(p.recording->posts.size(), 1u);
        return p.recording->posts.back();
    }
    Fields send(const std::string& primary, const std::string& secondary) {
        backbone->callHome(info, primary, secondary);
        return formFields(onlyPost().body);
    }

    // Declared first so that it outlives the module made from it.
    test::BackbonePlatform p;
    std::unique_ptr<Backbone> backbone = p.makeBackbone("https://publisher.example/backbone/");
    // A reference into the module's record, so changes the module makes can be seen through it. It
    // must stay below `backbone`, which has to exist before it is bound.
    BackboneInfo& info = backbone->backboneDefautls;
};

TEST_F(CallHome, SendsThirteenEscapedFieldsInOrder) {
    backbone->callHomeInitial(info, "NA");
    const auto& sent = onlyPost();
    EXPECT_EQ(sent.url, "https://publisher.example/backbone/callhome.php");
    EXPECT_EQ(sent.headers, (std::vector<std::string>{
                                "Content-Type: application/x-www-form-urlencoded",
                                "Accept-Language: en-US"}));
    Fields fields = formFields(sent.body);
    ASSERT_EQ(fields.size(), 13u);
    EXPECT_EQ(fields[1].first, "REQUEST_KEY");
    // The key differs from report to report, so it is blanked here and tested by itself below.
    fields[1].second = "*";
    // The values are compared still escaped, with lower-case hex digits: "qx.dv1" travels as
    // qx%2edv1 and "zh-Hant" as zh%2dHant.
    EXPECT_EQ(fields, (Fields{{"QUORVANE", "INC"}, {"REQUEST_KEY", "*"}, {"SERVER_CONFIG", "3"},
                              {"DID", "d3adbeef"}, {"GID", "qx%2edv1"}, {"BID", "lite"},
                              {"MID", "google"}, {"VID", "6"}, {"LID", "zh%2dHant"},
                              {"OSCID", "AT"}, {"OSLID", "de"}, {"CUSTOM_PRI", "Hi"},
                              {"CUSTOM_SEC", "NA"}}));
}

TEST_F(CallHome, RequestKeyCarriesTimePrefixesAndByteSums) {
    const Fields fields = send("Hi", "NA");
    const std::string key = fields[1].second;
    // Base64's '+', '/' and '=' travel escaped.
    EXPECT_EQ(key.find_first_of("+/="), std::string::npos);
    const auto parts = split(base64Decode(percentDecode(key)), ':');
    ASSERT_EQ(parts.size(), 8u);
    // The first and last parts vary, so only their ranges can be checked.
    EXPECT_GE(std::stoi(parts[0]), 1);
    EXPECT_LE(std::stoi(parts[0]), 900000);
    EXPECT_EQ(parts[1], "1767225600");
    // Three two-letter prefixes follow: of the device id, the token and the market.
    EXPECT_EQ(parts[2], "d3");
    EXPECT_EQ(parts[3], "qx");
    EXPECT_EQ(parts[4], "go");
    // Sums of the byte values of the two custom fields: "Hi" is 72 + 105 = 177 and "NA" is 78 + 65
    // = 143.
    EXPECT_EQ(parts[5], "177");
    EXPECT_EQ(parts[6], "143");
    EXPECT_GE(std::stoi(parts[7]), 1);
    EXPECT_LE(std::stoi(parts[7]), 200000);
}

TEST_F(CallHome, TwoReportsDifferOnlyInTheirKeys) {
    backbone->callHome(info, "rate_game", "legacy");
    backbone->callHome(info, "rate_game", "legacy");
    p.run();
    ASSERT_EQ(p.recording->posts.size(), 2u);
    Fields a = formFields(p.recording->posts[0].body), b = formFields(p.recording->posts[1].body);
    EXPECT_NE(a[1].second, b[1].second);
    // With both keys blanked, the other twelve fields must agree exactly.
    a[1].second = b[1].second = "";
    EXPECT_EQ(a, b);
}

TEST_F(CallHome, UnknownValuesAndTheMarketRule) {
    struct Case {
        const char* name;
        std::function<void(BackboneInfo&, DeviceInfo&)> set;
        std::string field, value;
    };
    // An unset market is taken from the device, but "none" in either place gives "simulator", even
    // when the record says google. Other unknown values become ERROR, except the configuration
    // number, which becomes 0.
    const Case cases[] = {
        {"unset market takes the store", [](BackboneInfo& i, DeviceInfo& d) {
             i.MARKET = "NOT_SET";
             d.market = "amazon";
         }, "MID", "amazon"},
        {"no store is the simulator", [](BackboneInfo& i, DeviceInfo&) { i.MARKET = "none"; },
         "MID", "simulator"},
        {"the platform's no store too", [](BackboneInfo&, DeviceInfo& d) { d.market = "none"; },
         "MID", "simulator"},
        {"unknown country", [](BackboneInfo&, DeviceInfo& d) { d.localeCountry = ""; }, "OSCID",
         "ERROR"},
        {"unknown device", [](BackboneInfo&, DeviceInfo& d) { d.deviceId = ""; }, "DID", "ERROR"},
        {"no version", [](BackboneInfo& i, DeviceInfo&) { i.CALL_HOME_VERSION = ""; }, "VID",
         "ERROR"},
        {"no configuration", [](BackboneInfo& i, DeviceInfo&) { i.CURRENT_SERVER_CONFIGS = ""; },
         "SERVER_CONFIG", "0"},
    };
    for (const Case& c : cases) {
        // Every case gets its own platform and a copy of the record, so no change carries over to
        // the next.
        test::BackbonePlatform fresh;
        auto module = fresh.makeBackbone("https://publisher.example/backbone/");
        BackboneInfo record = info;
        c.set(record, fresh.device.info());
        module->callHome(record, "Hi", "NA");
        fresh.run();
        ASSERT_EQ(fresh.recording->posts.size(), 1u) << c.name;
        for (const auto& [name, value] : formFields(fresh.recording->posts[0].body)) {
            if (name == c.field) {
                EXPECT_EQ(value, c.value) << c.name;
            }
        }
    }
}

// The market is written back to the record passed in, not just used for the one report.
TEST_F(CallHome, UnsetMarketIsStoredInTheRecord) {
    info.MARKET = "NOT_SET";
    send("Hi", "NA");
    EXPECT_EQ(info.MARKET, "google");
}

// The field is still sent, as the last of the thirteen, and a sum over no bytes is 0.
TEST_F(CallHome, EmptySecondaryIsSentEmptyWithAZeroSum) {
    const Fields fields = send("game_shared", "");
    EXPECT_EQ(fields[12], (std::pair<std::string, std::string>{"CUSTOM_SEC", ""}));
    EXPECT_EQ(split(base64Decode(percentDecode(fields[1].second)), ':')[6], "0");
}

TEST_F(CallHome, NothingIsSentWhenDisabledOrToAPlainHttpServerElsewhere) {
    info.ENABLED = false;
    backbone->callHomeInitial(info, "NA");
    backbone->callHome(info, "milestone", "100");
    p.run();
    EXPECT_TRUE(p.recording->posts.empty());

    auto plain = p.makeBackbone("http://publisher.example/backbone/");
    // Uses the second module's own record, because `info` has been disabled above and would stop
    // the report before the address mattered.
    plain->callHome(plain->backboneDefautls, "Hi", "NA");
    p.run();
    EXPECT_TRUE(p.recording->posts.empty());
    EXPECT_TRUE(p.logged("BACKBONE: The server address is refused (plain http is allowed only to "
                         "this machine (127.0.0.1, ::1, localhost)); nothing will be sent."));
}

TEST_F(CallHome, AnswersReachTheLatestUpdateFunctionOnlyWhenUsable) {
    const std::string stars(24, '*');
    struct Case {
        HttpResponse response;
        std::vector<std::string> lines;
        bool handed;
    };
    // A failed transfer does not decide alone: a partial body with status 200 is dropped, while a
    // complete one with status 500 is handed on. An ERROR entry wins over a configuration in the
    // same answer, and its message ends at the ':' that separates entries.
    const Case cases[] = {
        {{false, 0, "", "Couldn't connect"},
         {"BACKBONE: Call home failed. Network error. No worries, do nothing."}, false},
        {{false, 200, "NEW_SERVER_CONFIG=2", "Transferred a partial file"},
         {"BACKBONE: Call home failed. Network error. No worries, do nothing."}, false},
        {{true, 200, "", ""},
         {"BACKBONE: Call home worked! No need to update our server configs :)"}, false},
        {{true, 200, "NEW_SERVER_CONFIG=2,x", ""},
         {stars, "BACKBONE: FAIL: The invalid configs ... the server is not recognizing that "
                 "we're even an app! why? ", stars}, false},
        {{true, 200, "ERROR=bad token:NEW_SERVER_CONFIG=2", ""},
         {stars, "BACKBONE: FAIL: Server detected server-size app config errors (wake up "
                 "developer). server message:bad token", stars}, false},
        {{true, 200, "NEWSLIST_ID=n1", ""},
         {stars, "BACKBONE: FAIL: Server configs missing critical NEW_SERVER_CONFIG value.. not "
                 "taking it.", stars}, false},
        // Cut off at the cap: whatever came is dropped, whatever the status.
        {{false, 500, "", "the answer is larger than 65536 bytes", true},
         {"BACKBONE: The call-home answer is larger than the 65536 bytes an answer may have; it "
          "was cut off.",
          "BACKBONE: Call home failed. Network error. No worries, do nothing."}, false},
        // The status is not examined: the key check decides later.
        {{false, 500, "NEW_SERVER_CONFIG=2", "HTTP status 500"},
         {"BACKBONE: Call home worked and we received new configs."}, true},
        {{true, 200, "NEW_SERVER_CONFIG=2", ""},
         {"BACKBONE: Call home worked and we received new configs."}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> handed;
        info.SERVER_UPDATE_FUNC = [](const std::string&, const std::string&) { FAIL(); };
        backbone->callHome(info, "Hi", "NA");  // an older report's function is not used
        info.SERVER_UPDATE_FUNC = [&](const std::string& v, const std::string& s) {
            handed.emplace_back(v, s);
        };
        backbone->callHome(info, "Hi", "NA");
        // Cleared after both reports so that only lines caused by the answer are compared.
        p.lines.clear();
        backbone->quorvaneServerResponseOrError(c.response);
        EXPECT_EQ(p.lines, c.lines) << c.response.body;
        // The update function receives the configuration number and the whole body, not just the
        // matching entry.
        const std::vector<std::pair<std::string, std::string>> expected =
            c.handed ? std::vector<std::pair<std::string, std::string>>{{"2", c.response.body}}
                     : std::vector<std::pair<std::string, std::string>>{};
        EXPECT_EQ(handed, expected) << c.response.body;
        // The two queued reports are let out with an empty answer, which hands nothing over. This
        // must happen before the pass ends, since the update function holds a reference to this
        // pass's `handed`.
        p.recording->postAnswer = {true, 200, "", ""};
        p.run();
    }
}

TEST_F(CallHome, TheAnswerIsCappedWhileItArrives) {
    bool handed = false;
    info.SERVER_UPDATE_FUNC = [&](const std::string&, const std::string&) { handed = true; };
    // The body opens with a valid configuration but exceeds 65536 bytes, so the test shows that
    // the part before the cut is not used either.
    p.recording->postAnswer = {true, 200, "NEW_SERVER_CONFIG=2:TYPESTRINGx=" + std::string(70000, 'x'), ""};
    send("Hi", "NA");
    EXPECT_EQ(p.recording->posts.back().maxBodyBytes, 65536u);
    EXPECT_FALSE(handed);
    EXPECT_TRUE(p.logged("BACKBONE: Call home failed. Network error. No worries, do nothing."));
}

// SERVER_UPDATE_FUNC is left empty. The answer is still accepted and logged, and the missing
// function must not be called.
TEST_F(CallHome, AnAnswerWithoutUpdateFunctionChangesNothing) {
    p.recording->postAnswer = {true, 200, "NEW_SERVER_CONFIG=2", ""};
    send("Hi", "NA");
    EXPECT_TRUE(p.logged("BACKBONE: Call home worked and we received new configs."));
}

}  // namespace
}  // namespace dv::backbone
