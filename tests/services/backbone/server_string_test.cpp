/*
 * Checks the two steps a configuration text passes through: splitting it into a record of keys and
 * values, and validating that record against its key and the rules for single fields. Most
 * validation cases are signed with the same recipe the validator receives, so that a refusal comes
 * from the field under test. A refusal returns no record and logs one line, which the tests
 * compare word for word. Because the key is made from the split record, what the splitter drops or
 * replaces never reaches the validator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/backbone_recipes.h"
#include "services/backbone/keys.h"
#include "services/backbone/server_string.h"

namespace dv::backbone {
namespace {

// Whole records are compared, so an extra or missing entry fails a case as surely as a wrong
// value.
TEST(SplitServerString, CutsPairsAsTheServerWritesThem) {
    struct Case {
        std::string text;
        ServerRecord record;
    };
    const Case cases[] = {
        {"", {}},
        {"A=1:B=2", {{"A", "1"}, {"B", "2"}}},
        {"::A=1:::B=2::", {{"A", "1"}, {"B", "2"}}},
        {"A==1", {{"A", "1"}}},                // a run of '=' counts as one
        {"A=1=2", {{"A", "2"}}},               // the last part wins
        {"A=:B=2", {{"B", "2"}}},              // nothing after '=' gives no entry
        {"A:B=2", {{"B", "2"}}},               // a key alone gives no entry
        {"A=1:A=3", {{"A", "3"}}},             // a later pair replaces an earlier one
        {"=1:B=2", {{"B", "2"}}},              // "=1" holds one part only
        {"a=1:A=2", {{"a", "1"}, {"A", "2"}}},  // keys are case-sensitive
    };
    for (const Case& c : cases) EXPECT_EQ(splitServerString(c.text), c.record) << c.text;
}

class Validation : public ::testing::Test {
protected:
    // Signs the pairs with the test recipe, as the server does, and validates them.
    std::optional<ServerRecord> check(const std::string& pairs, bool sign = true) {
        // The key is put into the record after the split and overwrites one given in the text, so
        // cases about an absent or wrong key must pass sign = false. Signing logs to the quiet
        // logger and the lines are cleared first, so that only the validator's own output remains.
        ServerRecord record = splitServerString(pairs);
        if (sign) record["NEW_SERVER_CONFIG_KEY"] = generateServerKey(record, recipe, quiet);
        lines.clear();
        return validateServerRecord(record, recipe, log);
    }
    // Returns the text only if exactly one line was logged. Otherwise it gives a count such as "(0
    // lines)", which matches no expected message and shows in the failure what happened instead.
    std::string onlyLine() const { return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " lines)"; }

    backbone::KeyRecipe recipe = test::testConfigRecipe();
    Logger quiet{[](std::string_view) {}};
    std::vector<std::string> lines;
    // Collects the validator's lines in the member above, through this, so the logger must not
    // outlive the fixture.
    Logger log{[this](std::string_view l) { lines.emplace_back(l); }};
};

TEST_F(Validation, EachCheckRejectsWithItsOwnLine) {
    struct Case {
        std::string pairs;
        std::string line;  // after "BACKBONE: FAILED VALIDATION: "
        // Left true wherever another check is meant to fail. Only the cases without a key, or with
        // one that does not fit, switch it off.
        bool sign = true;
    };
    // Some lines name another field than the one given: with AD_FREQUENCY_ONGOING alone, the
    // absent AD_FREQUENCY_INITIAL is reported as not a number, and the other way round. A number
    // of twenty digits is refused as out of range and not as malformed, so overflow must not end
    // in a parse error. Network names are case-sensitive: iAds fails where iads passes.
    const Case cases[] = {
        {"X=1", "Server data not parse-able."},
        {"new_server_config=1", "Server data not parse-able."},
        {"NEW_SERVER_CONFIG=+1", "Server data not parse-able."},
        {"NEW_SERVER_CONFIG=1.0", "Server data not parse-able."},
        {"NEW_SERVER_CONFIG=1:ERROR=boom", "Contains an error code."},
        {"NEW_SERVER_CONFIG=1", "Server data has no key.", false},
        {"NEW_SERVER_CONFIG=1:NEW_SERVER_CONFIG_KEY=ABCDEF", "Invalid server key.", false},
        {"NEW_SERVER_CONFIG=1:CAROUSEL_ID=a_b:CAROUSEL_ID_KEY=ABCDEF",
         "CAROUSEL_ID mustbe alphanumeric"},
        {"NEW_SERVER_CONFIG=1:CAROUSEL_ID=a.b:CAROUSEL_ID_KEY=ABCDEF",
         "CAROUSEL_ID mustbe alphanumeric"},
        {"NEW_SERVER_CONFIG=1:CAROUSEL_ID=ab", "CAROUSEL_ID_KEY empty in invalid syntax/size."},
        {"NEW_SERVER_CONFIG=1:CAROUSEL_ID=ab:CAROUSEL_ID_KEY=ABCDEFG",
         "CAROUSEL_ID_KEY empty in invalid syntax/size."},
        {"NEW_SERVER_CONFIG=1:NEWSLIST_ID=n-1:NEWSLIST_ID_KEY=ABCDEF",
         "NEWSLIST_ID mustbe alphanumeric"},
        {"NEW_SERVER_CONFIG=1:NEWSLIST_ID=n1:NEWSLIST_ID_KEY=ABCDE",
         "NEWSLIST_ID_KEY empty in invalid syntax/size."},
        {"NEW_SERVER_CONFIG=1:NEWSLIST_SEC_DELTA=1e3", "NEWSLIST_SEC_DELTA is not a number."},
        {"NEW_SERVER_CONFIG=1:NEWSLIST_SEC_DELTA=3601",
         "NEWSLIST_SEC_DELTA this number is out or range."},
        {"NEW_SERVER_CONFIG=1:NEWSLIST_SEC_DELTA=-1",
         "NEWSLIST_SEC_DELTA this number is out or range."},
        {"NEW_SERVER_CONFIG=1:AD_FREQUENCY_ONGOING=6000", "AD_FREQUENCY_INITIAL is not a number."},
        {"NEW_SERVER_CONFIG=1:AD_FREQUENCY_INITIAL=6000", "AD_FREQUENCY_ONGOING is not a number."},
        {"NEW_SERVER_CONFIG=1:AD_FREQUENCY_INITIAL=4999:AD_FREQUENCY_ONGOING=6000",
         "AD_FREQUENCY_INITIAL this number is out or range."},
        {"NEW_SERVER_CONFIG=1:AD_FREQUENCY_INITIAL=6000:AD_FREQUENCY_ONGOING=3600001",
         "AD_FREQUENCY_ONGOING this number is out or range."},
        {"NEW_SERVER_CONFIG=1:AD_FREQUENCY_NEWS=x", "AD_FREQUENCY_NEWS is not a number."},
        {"NEW_SERVER_CONFIG=1:AD_FREQUENCY_NEWS=101",
         "AD_FREQUENCY_NEWS this number is out or range."},
        {"NEW_SERVER_CONFIG=1:AD_FREQUENCY_NEWS=99999999999999999999",
         "AD_FREQUENCY_NEWS this number is out or range."},
        {"NEW_SERVER_CONFIG=1:AD_NETWORK_PRILIST=chartboost>iAds",
         "AD_NETWORK_PRILIST is not a matching what we expect."},
        {"NEW_SERVER_CONFIG=1:AD_NETWORK_PRILIST=admob>vungle2",
         "AD_NETWORK_PRILIST is not a matching what we expect."},
        {"NEW_SERVER_CONFIG=1:AD_NETWORK_PRILIST=admob vungle",
         "AD_NETWORK_PRILIST is not a matching what we expect."},
        {"NEW_SERVER_CONFIG=1:TYPEINTlevel=1.5", "TYPEINTlevel is not a valid int."},
        {"NEW_SERVER_CONFIG=1:TYPEBOOLsound=2", "TYPEBOOLsound is not a valid bool."},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(check(c.pairs, c.sign)) << c.pairs;
        EXPECT_EQ(onlyLine(), "BACKBONE: FAILED VALIDATION: " + c.line) << c.pairs;
    }
}

TEST_F(Validation, EmptyTypedStringIsRejected) {
    // Built by hand because splitServerString drops a pair with nothing after '=', so an empty
    // value cannot come from a text. The key is added last, since it must cover the other entries.
    ServerRecord record{{"NEW_SERVER_CONFIG", "1"}, {"TYPESTRINGname", ""}};
    record["NEW_SERVER_CONFIG_KEY"] = generateServerKey(record, recipe, quiet);
    EXPECT_FALSE(validateServerRecord(record, recipe, log));
    EXPECT_EQ(onlyLine(),
              "BACKBONE: FAILED VALIDATION: TYPESTRINGname is not a valid string (it was nil or "
              "empty).");
}

TEST_F(Validation, AcceptsBoundsAndUnknownKeys) {
    // These sit right beside refused values: 0 and 3600 pass where -1 and 3601 fail, 5000 passes
    // where 4999 fails, and 3600000 passes where 3600001 fails. A version may be negative here, as
    // the validator asks only for a whole number, and a key it does not know is let through.
    const char* accepted[] = {
        "NEW_SERVER_CONFIG=-3",
        "NEW_SERVER_CONFIG=1:NEWSLIST_SEC_DELTA=0",
        "NEW_SERVER_CONFIG=1:NEWSLIST_SEC_DELTA=3600",
        "NEW_SERVER_CONFIG=1:AD_FREQUENCY_INITIAL=5000:AD_FREQUENCY_ONGOING=3600000",
        "NEW_SERVER_CONFIG=1:AD_FREQUENCY_NEWS=100:AD_FREQUENCY_NEWS=0",
        "NEW_SERVER_CONFIG=1:AD_NETWORK_PRILIST=chartboost>iads>>admob",
        "NEW_SERVER_CONFIG=1:TYPEINTx=-4:TYPEBOOLy=1:TYPESTRINGz=hi:ANYTHING=goes here",
        "NEW_SERVER_CONFIG=1:NEWSLIST_ID=:NEWSLIST_ID_KEY=",  // pairs without values vanish
    };
    // The logged line is added to the message so that a case refused by mistake tells which check
    // stopped it.
    for (const char* pairs : accepted) EXPECT_TRUE(check(pairs)) << pairs << ": " << onlyLine();
    // A data key is only checked for its length: six characters of anything.
    EXPECT_TRUE(check("NEW_SERVER_CONFIG=1:NEWSLIST_ID=Ab1:NEWSLIST_ID_KEY=a b-c!"));
}

TEST_F(Validation, ReorderedPairsKeepTheKeyAndAnyChangeBreaksIt) {
    ServerRecord record = splitServerString("NEW_SERVER_CONFIG=4:NEWSLIST_ID=n1:NEWSLIST_ID_KEY=ABCDEF");
    // Made once from the original pairs and then attached unchanged to each text below, so the
    // outcome depends on the pairs alone.
    const std::string key = generateServerKey(record, recipe, quiet);
    const auto signedText = [&](const std::string& pairs) {
        return validateServerRecord(splitServerString(pairs + ":NEW_SERVER_CONFIG_KEY=" + key),
                                    recipe, log);
    };
    // The same three pairs in reverse order give an equal record, so the key still fits.
    EXPECT_TRUE(signedText("NEWSLIST_ID_KEY=ABCDEF:NEWSLIST_ID=n1:NEW_SERVER_CONFIG=4"));
    // A changed version, a changed value and an added pair each break the key. The added X=1 would
    // pass as an unknown key if signed, so the key must cover pairs the validator has no rule for.
    for (const char* changed : {"NEW_SERVER_CONFIG=5:NEWSLIST_ID=n1:NEWSLIST_ID_KEY=ABCDEF",
                                "NEW_SERVER_CONFIG=4:NEWSLIST_ID=n2:NEWSLIST_ID_KEY=ABCDEF",
                                "NEW_SERVER_CONFIG=4:NEWSLIST_ID=n1:NEWSLIST_ID_KEY=ABCDEF:X=1"}) {
        // Cleared in each round, because onlyLine() accepts exactly one line and would otherwise
        // count those of earlier rounds.
        lines.clear();
        EXPECT_FALSE(signedText(changed)) << changed;
        EXPECT_EQ(onlyLine(), "BACKBONE: FAILED VALIDATION: Invalid server key.");
    }
}

}  // namespace
}  // namespace dv::backbone
