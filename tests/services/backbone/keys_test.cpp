/*
 * Checks the short keys that sign a server record and a downloaded file, by comparing generated
 * keys with fixed expected values and then giving the validators good and slightly altered keys.
 * The tests pass a fixed test recipe together with a logger that collects its lines, so a refusal
 * can be told apart by what it logs as well as by the empty key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/backbone_recipes.h"
#include "services/backbone/keys.h"

namespace dv::backbone {
namespace {

using test::testConfigRecipe;
using test::testDataRecipe;

struct Recorded {
    std::vector<std::string> lines;
    // The callback captures this, so a Recorded has to stay where it was built: a copy's logger
    // would still append to the first object's lines.
    Logger log{[this](std::string_view l) { lines.emplace_back(l); }};
};

TEST(ServerKey, MatchesSaltedDigestOfSortedValuesAndKeys) {
    // Expected keys worked out by hand from MD5(leading + value+key... + trailing).
    struct Case {
        ServerRecord record;
        std::string key;
    };
    const Case cases[] = {
        {{{"NEW_SERVER_CONFIG", "1"}}, "13A98D"},
        {{{"NEWSLIST_ID", "news1"}, {"NEW_SERVER_CONFIG", "7"}, {"NEWSLIST_ID_KEY", "ABCDEF"}},
         "FE8813"},
        // The key of the record itself takes no part.
        {{{"NEW_SERVER_CONFIG", "1"}, {"NEW_SERVER_CONFIG_KEY", "ZZZZZZ"}}, "13A98D"},
        {{{"Z", "z"}, {"A", "a"}, {"NEW_SERVER_CONFIG", "-2"}}, "3DEBAC"},
    };
    Recorded r;
    for (const Case& c : cases) {
        EXPECT_EQ(generateServerKey(c.record, testConfigRecipe(), r.log), c.key);
        EXPECT_TRUE(isValidServerKey(c.record, c.key, testConfigRecipe(), r.log));
    }
    EXPECT_TRUE(r.lines.empty());
}

TEST(ServerKey, RejectsWrongCaseLengthAndChangedRecords) {
    Recorded r;
    const ServerRecord record{{"NEW_SERVER_CONFIG", "1"}};
    // The right key is 13A98D; these differ in case only, by one character too few or too many, by
    // being empty, or in the last character alone.
    for (const char* key : {"13a98d", "13A98", "13A98D0", "", "13A98E"})
        EXPECT_FALSE(isValidServerKey(record, key, testConfigRecipe(), r.log)) << key;
    ServerRecord changed = record;
    changed["EXTRA"] = "x";
    EXPECT_FALSE(isValidServerKey(changed, "13A98D", testConfigRecipe(), r.log));
}

TEST(ServerKey, NoKeyWithoutVersionOrRecipe) {
    Recorded r;
    EXPECT_EQ(generateServerKey({{"A", "b"}}, testConfigRecipe(), r.log), "");
    EXPECT_EQ(generateServerKey({{"NEW_SERVER_CONFIG", "1"}}, KeyRecipe{}, r.log), "");
    EXPECT_EQ(r.lines, (std::vector<std::string>{"BACKBONE: FAIl: Generate CONFIG KEY ",
                                                 "BACKBONE: FAIl: Generate CONFIG KEY h2"}));
}

TEST(DataKey, MatchesDigestOfDigestAndIsCheckedExactly) {
    Recorded r;
    EXPECT_EQ(generateDataKey("hello", testDataRecipe(), r.log), "621534");
    // The explicit length 5 keeps the leading NUL byte; built from the bare literal, the string
    // would end there and be empty.
    EXPECT_EQ(generateDataKey(std::string("\0\1zip", 5), testDataRecipe(), r.log), "BF2630");
    EXPECT_TRUE(isValidDataFileKey("hello", "621534", testDataRecipe(), r.log));
    for (const char* key : {"62153", "6215340", "621535", ""})
        EXPECT_FALSE(isValidDataFileKey("hello", key, testDataRecipe(), r.log)) << key;
    EXPECT_FALSE(isValidDataFileKey("hellp", "621534", testDataRecipe(), r.log));
    EXPECT_TRUE(r.lines.empty());
}

TEST(DataKey, EmptyBytesGiveNoKey) {
    Recorded r;
    EXPECT_EQ(generateDataKey("", testDataRecipe(), r.log), "");
    // Empty input is refused with a log line of its own, not given the digest of nothing.
    EXPECT_EQ(r.lines, std::vector<std::string>{"BACKBONE: FAIl: Generate DATA KEY n"});
}

}  // namespace
}  // namespace dv::backbone
