/*
 * Checks how TOML text becomes one flat map from dotted keys to text, and how lookups read that
 * map. Numbers, flags, arrays and inline tables all end up as strings; getInt turns the text back
 * into a number or gives the caller's fallback. A syntax error is reported with its line, and
 * loading from disk adds the file's name. The last test pins values in the settings file of the
 * source tree.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/files.h"
#include "engine/settings.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

TEST(Settings, FlattensTablesToDottedKeysWithTextValues) {
    std::string error;
    const auto s = Settings::parse(R"(
title = "Dustvale"
[server]
base_url = "https://publisher.example/backbone/"
timeout_ms = 4000
[ads.google]
chartboost_app_id = "abc"
ratio = 0.25
enabled = true
priority = ["chartboost", "revmob"]
inline = { x = 1, y = -2 }
)",
                                   &error);
    ASSERT_TRUE(s) << error;
    // Array elements take their zero-based position as the last part of the key, so the second
    // priority is found under ads.google.priority.1.
    const std::map<std::string, std::string> expected = {
        {"title", "Dustvale"},
        {"server.base_url", "https://publisher.example/backbone/"},
        {"server.timeout_ms", "4000"},
        {"ads.google.chartboost_app_id", "abc"},
        {"ads.google.ratio", "0.25"},
        {"ads.google.enabled", "true"},
        {"ads.google.priority.0", "chartboost"},
        {"ads.google.priority.1", "revmob"},
        {"ads.google.inline.x", "1"},
        {"ads.google.inline.y", "-2"},
    };
    EXPECT_EQ(s->all(), expected);
}

TEST(Settings, LookupsFallBack) {
    // The value of big is 2^53 + 1, the first whole number a double cannot hold; passing through
    // one would turn it into 9007199254740992. The error pointer may be null when the caller wants
    // no message.
    auto s = Settings::parse("n = 12\nt = \"12x\"\nbig = 9007199254740993\n", nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->get("missing"), "NOT_SET");
    EXPECT_EQ(s->get("missing", "x"), "x");
    EXPECT_EQ(s->getInt("n", -1), 12);
    EXPECT_EQ(s->getInt("t", -1), -1);  // not wholly a number
    EXPECT_EQ(s->getInt("big", -1), 9007199254740993);  // no trip through a double
    EXPECT_EQ(s->getInt("missing", 7), 7);
    s->set("n", "13");
    EXPECT_EQ(s->getInt("n", -1), 13);
}

TEST(Settings, ParseErrorNamesTheLine) {
    struct Case {
        const char* text;
        const char* line;
    };
    // For a duplicate key the line is that of the second definition, here 4 and not 1.
    const Case cases[] = {
        {"a = 1\nb = \n", "line 2"},
        {"a = 1\n\n\na = 2\n", "line 4"},              // duplicate key
        {"[t]\nx = \"open\n", "line 2"},               // unterminated string
        {"x = 1\n[broken\n", "line 2"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Settings::parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
    }
}

TEST(Settings, LoadReportsTheFile) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(Settings::load(dir / "none.toml", &error));
    EXPECT_NE(error.find("none.toml"), std::string::npos) << error;

    // The second line is a key without a value, so the message must carry both the file's name and
    // the parser's line.
    ASSERT_TRUE(Files::writeAtomic(dir / "bad.toml", "ok = 1\noops\n"));
    EXPECT_FALSE(Settings::load(dir / "bad.toml", &error));
    EXPECT_NE(error.find("bad.toml"), std::string::npos) << error;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

TEST(Settings, ShippedDefaultsHoldTheBuildValues) {
    std::string error;
    const auto s = Settings::load(DUSTVALE_SOURCE_DIR "/content/settings/dustvale.toml", &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->get("build.edition"), "lite");
    EXPECT_EQ(s->get("build.market"), "google");
    EXPECT_EQ(s->get("share.landing_path"), "/portal/landingpage/quillmere/");
    // No publisher's server until a publisher sets theirs.
    EXPECT_TRUE(s->has("server.base_url"));
    EXPECT_EQ(s->get("server.base_url", "unset"), "");
}

}  // namespace
}  // namespace dv
