// The release workflow as a publisher types it: each command refuses what the game
// would refuse, with the game's own line, and changes nothing when it refuses.
#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/settings.h"
#include "services/backbone/backbone_settings.h"
#include "services/backbone/server_string.h"
#include "tools/publish/server/server_settings.h"
#include "support/backbone_recipes.h"
#include "support/publisher_server_fixture.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

// Runs the publisher's commands against a database of their own and checks exit status, printed
// text and stored rows. The fixture writes small package folders, and the tests store them with
// the package command before a release names them, since a release looks up the package's key.
// Refusals are checked twice over: by the line printed and by counting what the database holds
// afterwards. The last test uses no fixture; it compares the example server settings with the
// game's own, because both sides must derive the same keys.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ReleaseCommands : public ::testing::Test {
protected:
    // The folder name serves as the package id. Calling this again with another picture changes
    // the bytes under the same id, which is how the test of stored packages gets its conflict.
    void writePackage(const std::string& id, const std::string& picture = "picture") {
        fs::create_directories(server.dir / id);
        Files::writeAtomic(server.dir / id / "index.xml", "<n><e><img>a.png</img></e></n>");
        Files::writeAtomic(server.dir / id / "a.png", picture);
    }
    long long versions() const {
        // Counts distinct version numbers, so several rows with one version count once.
        return publish::server::scalar(*server.database(), "SELECT count(DISTINCT version) FROM releases");
    }
    test::PublisherServerFixture server;
};

TEST_F(ReleaseCommands, ReleasesAreSignedForTheGameAndVersionsOnlyGrow) {
    writePackage("news3");
    const auto added = server.publish("package", {(server.dir / "news3").string()});
    ASSERT_EQ(added.status, 0) << added.err;
    const auto first = server.publish("release", {"NEWSLIST_ID=news3:NEWSLIST_SEC_DELTA=30"});
    ASSERT_EQ(first.status, 0) << first.err;
    // The marker "build 6: " is 9 characters long, so this starts at the signed string, which the
    // next line cuts at the end of its line.
    const std::string line = first.out.substr(first.out.find("build 6: ") + 9);
    const std::string signedText = line.substr(0, line.find('\n'));
    // Swallows the lines the game's check would log; only its result matters here.
    const Logger quiet([](std::string_view) {});
    // The string the game will get passes the game's own checks, with the package's key filled in.
    EXPECT_TRUE(backbone::validateServerRecord(backbone::splitServerString(signedText), test::testConfigRecipe(), quiet));
    // The release named only the package id, so the six characters the package command printed
    // after "key " must have been added by the release command.
    EXPECT_TRUE(has(signedText, "NEWSLIST_ID_KEY=" + added.out.substr(added.out.find("key ") + 4, 6))) << signedText;
    EXPECT_TRUE(signedText.starts_with("NEW_SERVER_CONFIG=1:")) << signedText;

    // Without a version the release takes the next one, 2. A given version may skip ahead to 10,
    // but giving 10 again is refused, since a new version must be strictly higher.
    EXPECT_TRUE(has(server.publish("release", {"NEWSLIST_SEC_DELTA=31"}).out, "version 2"));
    EXPECT_TRUE(has(server.publish("release", {"NEW_SERVER_CONFIG=10:NEWSLIST_SEC_DELTA=32"}).out, "version 10"));
    const auto lower = server.publish("release", {"NEW_SERVER_CONFIG=10:NEWSLIST_SEC_DELTA=33"});
    EXPECT_EQ(lower.status, 1);
    EXPECT_TRUE(has(lower.err, "versions only grow")) << lower.err;

    const auto back = server.publish("rollback", {"1"});
    ASSERT_EQ(back.status, 0) << back.err;
    // A rollback does not bring back the old number: it releases the contents of version 1, with
    // its 30, as 11, one above the highest so far.
    EXPECT_TRUE(has(back.out, "version 11")) << back.out;
    EXPECT_TRUE(has(back.out, "NEWSLIST_SEC_DELTA=30")) << back.out;
    const auto list = server.publish("list");
    EXPECT_TRUE(has(list.out, "qx.dv1 version 11")) << list.out;
    EXPECT_TRUE(has(list.out, "(rollback to 1)")) << list.out;
    EXPECT_TRUE(has(list.out, "news3  ")) << list.out;
}

TEST_F(ReleaseCommands, RefusalsUseTheGamesLineAndChangeNothing) {
    writePackage("news4");
    // Stored so that the case with a wrong key gets as far as the key comparison instead of
    // failing on a missing package.
    ASSERT_EQ(server.publish("package", {(server.dir / "news4").string()}).status, 0);
    struct Case {
        std::string command;
        std::vector<std::string> args;
        std::string line;
    };
    // Most cases break a single rule. AD_FREQUENCY_INITIAL alone is refused under the name of its
    // absent partner, AD_FREQUENCY_ONGOING, and +3 is refused although it reads as a number.
    const Case cases[] = {
        {"release", {"NEWSLIST_SEC_DELTA=3601"},
         "BACKBONE: FAILED VALIDATION: NEWSLIST_SEC_DELTA this number is out or range."},
        {"release", {"AD_FREQUENCY_INITIAL=6000"}, "BACKBONE: FAILED VALIDATION: AD_FREQUENCY_ONGOING is not a number."},
        {"release", {"AD_NETWORK_PRILIST=Chartboost"},
         "BACKBONE: FAILED VALIDATION: AD_NETWORK_PRILIST is not a matching what we expect."},
        {"release", {"TYPEBOOL_X=2"}, "BACKBONE: FAILED VALIDATION: TYPEBOOL_X is not a valid bool."},
        {"release", {"CAROUSEL_ID=car_1"}, "BACKBONE: FAILED VALIDATION: CAROUSEL_ID mustbe alphanumeric"},
        {"release", {"NEW_SERVER_CONFIG=+3"}, "BACKBONE: FAILED VALIDATION: Server data not parse-able."},
        {"release", {"NEWSLIST_ID=news4:NEWSLIST_ID_KEY=ABCDEF"}, "invalid data key provided."},
        {"release", {"NEWSLIST_ID=missing"}, "no package missing is stored"},
        {"release", {"A=1,2"}, "a configuration string cannot hold a comma"},
        {"release", {"NEW_SERVER_CONFIG_KEY=ABCDEF"}, "signed already"},
        {"release", {"--game", "qx.zz9", "NEWSLIST_SEC_DELTA=1"}, "no game qx.zz9"},
        {"rollback", {"4"}, "has no release 4"},
    };
    for (const Case& c : cases) {
        const auto r = server.publish(c.command, c.args);
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_TRUE(has(r.err, c.line)) << c.line << "\n" << r.err;
        EXPECT_FALSE(has(r.out, "released")) << c.line;
    }
    // One count after the loop covers every case: a single stored release would make it more than
    // 0.
    EXPECT_EQ(versions(), 0);
}

TEST_F(ReleaseCommands, PackagesNeverChangeOnceStored) {
    writePackage("news6");
    ASSERT_EQ(server.publish("package", {(server.dir / "news6").string()}).status, 0);
    // Storing identical bytes again succeeds, so repeating the command does no harm; only
    // different bytes under a used id are refused.
    const auto same = server.publish("package", {(server.dir / "news6").string()});
    EXPECT_EQ(same.status, 0);
    EXPECT_TRUE(has(same.out, "stored already with these very bytes")) << same.out;
    writePackage("news6", "another picture");
    const auto changed = server.publish("package", {(server.dir / "news6").string()});
    EXPECT_EQ(changed.status, 1);
    EXPECT_TRUE(has(changed.err, "needs a new id")) << changed.err;

    fs::create_directories(server.dir / "broken");
    // The index names a picture that is not in the folder, and the refusal must say which.
    Files::writeAtomic(server.dir / "broken" / "index.xml", "<n><e><img>gone.png</img></e></n>");
    const auto broken = server.publish("package", {(server.dir / "broken").string()});
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(has(broken.err, "gone.png")) << broken.err;
    // Only the first news6 is stored: the repeat, the changed copy and the broken folder added no
    // row.
    EXPECT_EQ(publish::server::scalar(*server.database(), "SELECT count(*) FROM packages"), 1);
}

TEST_F(ReleaseCommands, PasswordIsStoredAsASaltedSlowHashOnly) {
    // A password that is too short ends with status 2, unlike the refused releases and packages,
    // which end with 1.
    EXPECT_EQ(server.setPassword("short").status, 2);
    ASSERT_EQ(server.setPassword("a long enough password").status, 0);
    const auto rows = server.database()->query("SELECT value FROM admin WHERE name = 'password'");
    ASSERT_EQ(rows.size(), 1u);
    const std::string stored = rows[0][0].value_or("");
    EXPECT_TRUE(stored.starts_with("pbkdf2-sha256$1000$")) << stored;
    EXPECT_FALSE(has(stored, "a long enough password"));
    ASSERT_EQ(server.setPassword("a long enough password").status, 0);
    EXPECT_NE(server.database()->query("SELECT value FROM admin WHERE name = 'password'")[0][0].value_or(""), stored)
        << "each hash has its own salt";
}

TEST_F(ReleaseCommands, SettingsMistakesAreNamed) {
    struct Case {
        std::string text, line;
    };
    // The first two texts have no [[game]] either, yet the listen mistake must be named. In the
    // last, "short" has 5 letters where 12 are needed.
    const Case cases[] = {
        {"listen.port = 70000\n", "listen.port must be a whole number from 0 to 65535"},
        {"listen.base_path = \"backbone\"\n", "listen.base_path must begin and end with a slash"},
        {"[[game]]\nid = \"qx.dv1\"\n", "game qx.dv1 has no [[game.build]]"},
        {"", "no [[game]] is configured"},
        {"[[game]]\nid = \"g\"\n[[game.build]]\nversion = \"1\"\nconfig_key = { salt_leading = \"short\" }\n",
         "game g build 1: config_key.salt_leading must be 12 letters and digits"},
    };
    for (const Case& c : cases) {
        Files::writeAtomic(server.dir / "bad.toml", c.text);
        // Calls the program directly so that --settings can point at the faulty file.
        const auto r = test::runCommand({DUSTVALE_PUBLISH_BINARY, "list", "--settings", (server.dir / "bad.toml").string()});
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_TRUE(has(r.err, c.line)) << c.line << "\n" << r.err;
    }
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

TEST(ServerSettingsExample, LoadsAndSignsLikeTheShippedGame) {
    std::string why;
    const auto example = publish::server::loadServerSettings(DUSTVALE_SOURCE_DIR "/docs/publisher-server.toml", &why);
    ASSERT_TRUE(example) << why;
    EXPECT_EQ(example->port, 8080);
    EXPECT_EQ(example->address, "127.0.0.1");
    const auto game = Settings::load(DUSTVALE_SOURCE_DIR "/content/settings/dustvale.toml", &why);
    ASSERT_TRUE(game) << why;
    const auto shipped = backbone::readBackboneSettings(*game, &why);
    ASSERT_TRUE(shipped) << why;
    // Gives null when the game or its build is absent from the example, so the next check fails
    // cleanly instead of reading through a null pointer.
    const auto* build = example->game("qx.dv1") ? example->game("qx.dv1")->build("6") : nullptr;
    ASSERT_NE(build, nullptr);
    // All three parts of both recipes are compared, because a difference in one of them would give
    // keys the game does not accept.
    EXPECT_EQ(build->configKey.leading, shipped->configKey.leading);
    EXPECT_EQ(build->configKey.trailing, shipped->configKey.trailing);
    EXPECT_EQ(build->configKey.positions, shipped->configKey.positions);
    EXPECT_EQ(build->dataKey.leading, shipped->dataKey.leading);
    EXPECT_EQ(build->dataKey.trailing, shipped->dataKey.trailing);
    EXPECT_EQ(build->dataKey.positions, shipped->dataKey.positions);
}

}  // namespace
}  // namespace dv
