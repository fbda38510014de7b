#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/files.h"
#include "game/game.h"
#include "game/service_modules.h"
#include "services/backbone/keys.h"
#include "services/backbone/server_string.h"
#include "support/backbone_recipes.h"
#include "support/game_harness.h"

namespace dv {
namespace {

// These tests need a publisher's server, which the shipped settings do not name:
// they set this one (nothing answers it; the harness records what is asked).
const std::string kServer = "https://publisher.example/backbone/";

// The config_key values must agree with test::testConfigRecipe(), which signedConfig uses; if
// either side changes alone, the game refuses the signed texts as having an invalid key.
test::HarnessOptions withRecipes() {
    test::HarnessOptions o;
    o.settings = {{"server.base_url", kServer},
                  {"server.config_key.salt_leading", "abcdefghijkl"},
                  {"server.config_key.salt_trailing", "0123456789ABCDEF"},
                  {"server.data_key.salt_leading", "abcdefg"},
                  {"server.data_key.salt_trailing", "hijklmnopqr"}};
    // Each position becomes a setting of its own, with its index in the name: data[0] is stored as
    // server.data_key.positions.0 = "32".
    const int config[] = {1, 2, 3, 30, 31, 32}, data[] = {32, 1, 16, 2, 31, 3};
    for (int i = 0; i < 6; ++i) {
        o.settings["server.config_key.positions." + std::to_string(i)] = std::to_string(config[i]);
        o.settings["server.data_key.positions." + std::to_string(i)] = std::to_string(data[i]);
    }
    return o;
}

// The pairs signed as the publisher's server signs them.
std::string signedConfig(const std::string& pairs) {
    // The key is made from the split record and not from the raw text. Tests that need a wrong or
    // absent key write the text by hand instead.
    const Logger quiet([](std::string_view) {});
    return pairs + ":NEW_SERVER_CONFIG_KEY=" +
           backbone::generateServerKey(backbone::splitServerString(pairs), test::testConfigRecipe(),
                                       quiet);
}

// Makes the smallest package folder these tests need: an index that names one picture, and a file
// of that name. The folder must exist before the files are written into it. The picture's bytes
// are no real image, as only the package's presence is tested.
void writePackage(const test::GameHarness& h, const std::string& id) {
    const auto folder = h.documentsDir() / id;
    Files::ensureDir(folder);
    Files::writeAtomic(folder / "index.xml", "<r><e><img>p.png</img></e></r>");
    Files::writeAtomic(folder / "p.png", "png");
}

class ServerConfiguration : public ::testing::Test {
protected:
    void launch() { h.launch(); }
    GameContext& c() { return h.shell().context; }
    // The version travels beside the text, as its own argument, so a test can pair a good version
    // with an empty text.
    void receive(const std::string& version, const std::string& config) {
        c().modules->backboneInfo->SERVER_UPDATE_FUNC(version, config);
    }
    // Compares full addresses and adds each match as 0 or 1, so a package asked for twice counts
    // as 2.
    int downloadsOf(const std::string& id) const {
        int n = 0;
        for (const std::string& u : h.requestedUrls()) n += u == kServer + "zippackages/" + id + ".zip";
        return n;
    }

    // Built with the recipes but not started, so each test decides when launch() runs.
    test::GameHarness h{withRecipes()};
};

TEST_F(ServerConfiguration, CallbackTakesOnlyGreaterVersions) {
    launch();
    // Set directly, with no text behind it, as only the comparison of numbers is tested: 2 and 3
    // must be refused and 4 taken.
    c().serverConfigVersion = 3;
    struct Case {
        std::string version, config, line;
        // Whether processing began, which is not the same as the text being kept: version 4 is
        // processed but then fails validation for want of a key.
        bool applied;
    };
    const Case cases[] = {
        {"3", "NEW_SERVER_CONFIG=3", "SERVER CONFIG: Weird: we got v=3 from server but we have it "
                                     "already (or something newer) ... I'll ignore it.", false},
        {"2", "NEW_SERVER_CONFIG=2", "SERVER CONFIG: Weird: we got v=2 from server but we have it "
                                     "already (or something newer) ... I'll ignore it.", false},
        {"x", "NEW_SERVER_CONFIG=x", "SERVER CONFIG: bad configuration data from the server, ignored", false},
        {"4", "", "SERVER CONFIG: bad configuration data from the server, ignored", false},
        {"4", "NEW_SERVER_CONFIG=4", "SERVER CONFIG: We received new configs v=4 (we had v= 3)", true},
    };
    for (const Case& k : cases) {
        // The first lines of the table expect nearly the same message, so the log is emptied to
        // keep an earlier case from satisfying a later one.
        h.clearLog();
        receive(k.version, k.config);
        EXPECT_TRUE(h.logged(k.line)) << k.version;
        EXPECT_EQ(h.logged("SERVER CONFIG: Processing server configs."), k.applied) << k.version;
    }
    // Unsigned, so it was not kept.
    EXPECT_EQ(c().serverConfigVersion, 3);
}

TEST_F(ServerConfiguration, ValidConfigurationIsStoredSavedAndReported) {
    launch();
    const std::string config = signedConfig("NEW_SERVER_CONFIG=7:NEWSLIST_SEC_DELTA=90");
    receive("7", config);
    EXPECT_TRUE(h.logged("SERVER CONFIG: Config #7 is validated and CORE configs are within "
                         "expected thresholds!"));
    EXPECT_EQ(c().serverConfigVersion, 7);
    EXPECT_EQ(c().serverConfigContent, config);
    EXPECT_EQ(c().modules->backboneInfo->CURRENT_SERVER_CONFIGS, "7");
    EXPECT_EQ(c().modules->newsSettings.newsSecondsInBetween, 90);
    // The relaunch reads the save file, so equal values afterwards show that the version and the
    // exact text were written and that the text was applied again.
    h.relaunch();
    EXPECT_EQ(c().serverConfigVersion, 7);
    EXPECT_EQ(c().serverConfigContent, config);
    EXPECT_EQ(c().modules->newsSettings.newsSecondsInBetween, 90);  // applied again at launch
}

TEST_F(ServerConfiguration, InvalidConfigurationChangesNothing) {
    launch();
    // This text is signed correctly but gives AD_FREQUENCY_INITIAL without AD_FREQUENCY_ONGOING,
    // and the two are required together. The next one has harmless values and a key of the right
    // length that does not fit them. Neither may leave a trace in the version, the text or the
    // settings.
    receive("7", signedConfig("NEW_SERVER_CONFIG=7:AD_FREQUENCY_INITIAL=6000"));
    EXPECT_TRUE(h.logged("SERVER CONFIG: I could not validate the server configs. Not keeping them."));
    receive("8", "NEW_SERVER_CONFIG=8:NEWSLIST_SEC_DELTA=5:NEW_SERVER_CONFIG_KEY=ABCDEF");
    EXPECT_EQ(c().serverConfigVersion, 0);
    EXPECT_EQ(c().serverConfigContent, "");
    EXPECT_NE(c().modules->newsSettings.newsSecondsInBetween, 5);
}

// A string the save file could not hold as it came would be applied once and then
// lost: such strings are refused before anything is kept, and the one in force stays.
TEST_F(ServerConfiguration, UnkeepableStringsAreRefusedAndTheKeptOneStaysReappliable) {
    launch();
    const std::string kept = signedConfig("NEW_SERVER_CONFIG=7:NEWSLIST_SEC_DELTA=90");
    receive("7", kept);
    struct Case {
        std::string pairs, line;
    };
    const std::string prefix = "BACKBONE: FAILED VALIDATION: ";
    // NEW_SERVER_CONFIG=8: takes 20 bytes and TYPESTRINGa=x another 13, so an appended character
    // sits at offset 33 counted from zero, the number the messages give. Changing this string
    // changes those numbers.
    const std::string base = "NEW_SERVER_CONFIG=8:TYPESTRINGa=x";  // 33 bytes
    // The NUL is added as a string of length one because a literal would end at it. For "\r\n"
    // only the first offending byte, 0x0d, is named. The 70000 extra characters pass the limit of
    // 65536 bytes on their own.
    const Case cases[] = {
        {base + "\ty", "Server data holds the control character 0x09 at byte 33."},
        {base + std::string(1, '\0') + "y", "Server data holds the control character 0x00 at byte 33."},
        {base + "\r\n", "Server data holds the control character 0x0d at byte 33."},
        {base + std::string(70000, 'x'), "Server data is longer than 65536 bytes."},
    };
    for (const Case& k : cases) {
        h.clearLog();
        // Signed over the bad pairs as well, so the refusal comes from the character or length
        // check and not from a wrong key.
        receive("8", signedConfig(k.pairs));
        EXPECT_TRUE(h.logged(prefix + k.line)) << k.line;
        EXPECT_TRUE(h.logged("SERVER CONFIG: I could not validate the server configs. Not keeping them."));
        EXPECT_EQ(c().serverConfigVersion, 7) << k.line;
        EXPECT_EQ(c().serverConfigContent, kept) << k.line;
    }
    // After four refusals the save must still hold version 7 in a form that validates, so the next
    // start applies it again.
    h.relaunch();
    EXPECT_TRUE(h.logged("SERVER CONFIG: Config #7 is validated and CORE configs are within "
                         "expected thresholds!"));
    EXPECT_EQ(c().serverConfigContent, kept);
}

// A download or unpacking cut off by a kill leaves its temporaries; the next start
// finds and removes them, and nothing else, even when it never calls home.
// A save written before control characters were refused kept the version and lost
// the text; the game then ignored that version from the server for good. Such a kept
// configuration is forgotten at start, and the server's next answer is taken.
TEST(ServerConfigurationStart, AKeptConfigurationThatNoLongerValidatesIsForgotten) {
    test::HarnessOptions o = withRecipes();
    test::GameHarness h(o);
    h.launch();
    // Puts the context into the state of such a save, a version without its text, and writes it
    // out, so that the relaunch meets it as a real start would.
    h.shell().context.serverConfigVersion = 5;
    h.shell().context.serverConfigContent = "";  // what such a save reads back as
    saveGame(h.shell());
    h.relaunch();
    GameContext& c = h.shell().context;
    EXPECT_TRUE(h.logged("SERVER CONFIG: The kept config #5 cannot be applied again; forgetting "
                         "it, so the server sends it anew."));
    EXPECT_EQ(c.serverConfigVersion, 0);
    EXPECT_EQ(c.modules->backboneInfo->CURRENT_SERVER_CONFIGS, "0");
    const std::string config = signedConfig("NEW_SERVER_CONFIG=5:NEWSLIST_SEC_DELTA=90");
    // Version 5 is taken only because the kept number went back to 0. Had 5 stayed in force, the
    // callback would have ignored this answer as not newer.
    c.modules->backboneInfo->SERVER_UPDATE_FUNC("5", config);
    EXPECT_EQ(c.serverConfigVersion, 5);
    EXPECT_EQ(c.serverConfigContent, config);
}

TEST(ServerConfigurationStart, TemporariesOfAKilledRunGoAtTheNextStart) {
    test::HarnessOptions o = withRecipes();
    // With the report switched off, the clean-up cannot depend on a server's answer or on a
    // download being started.
    o.settings["server.call_home"] = "false";
    test::GameHarness offline(o);
    // Everything is laid out before launch(), since the clean-up happens during the start.
    const auto& docs = offline.documentsDir();
    Files::ensureDir(docs / ".unpacking-news7" / "news7");
    Files::writeAtomic(docs / ".unpacking-news7" / "news7" / "index.xml", "<r/>");
    Files::writeAtomic(docs / ".server_news7.zip.5eed1e55.part", std::string(4096, 'z'));
    // Two things that must survive: a finished package folder, and a file that shares the .part
    // ending with a download's temporary but not the rest of its name.
    writePackage(offline, "news6");
    Files::writeAtomic(docs / "notes.part", "not a download's");
    offline.launch();
    for (const char* gone : {".unpacking-news7", ".server_news7.zip.5eed1e55.part"})
        EXPECT_FALSE(std::filesystem::exists(docs / gone)) << gone;
    for (const char* kept : {"news6", "notes.part"})
        EXPECT_TRUE(std::filesystem::exists(docs / kept)) << kept;
}

TEST_F(ServerConfiguration, PackagesOnTheDeviceAreTakenUpWithoutDownload) {
    launch();
    writePackage(h, "news7");
    writePackage(h, "car7");
    // ABCDEF only has the length a data key needs and was not made from these folders; packages
    // already on the device are taken up all the same.
    receive("7", signedConfig("NEW_SERVER_CONFIG=7:NEWSLIST_ID=news7:NEWSLIST_ID_KEY=ABCDEF:"
                              "CAROUSEL_ID=car7:CAROUSEL_ID_KEY=ABCDEF"));
    EXPECT_TRUE(h.logged("SERVER CONFIG: I already have the news (news7)."));
    EXPECT_TRUE(h.logged("SERVER CONFIG: I already have the caoursel (car7)."));
    EXPECT_EQ(c().modules->newsSettings.NEWSLIST_ID, "news7");
    EXPECT_EQ(c().modules->carouselSettings.CAROUSEL_ID, "car7");
    // Waits beyond the 15000 ms after which a missing carousel would be requested, so a late
    // download would be counted too.
    h.wait(20000);
    EXPECT_EQ(downloadsOf("news7") + downloadsOf("car7"), 0);
}

TEST_F(ServerConfiguration, MissingNewsIsFetchedAtOnceAndTheCarouselLater) {
    launch();
    receive("7", signedConfig("NEW_SERVER_CONFIG=7:NEWSLIST_ID=news7:NEWSLIST_ID_KEY=ABCDEF:"
                              "CAROUSEL_ID=car7:CAROUSEL_ID_KEY=ABCDEF"));
    EXPECT_EQ(downloadsOf("news7"), 1);
    EXPECT_EQ(downloadsOf("car7"), 0);
    // Stops one millisecond short of the carousel's delay, and the next wait completes it: nothing
    // at 14999 ms, one request at 15000 ms.
    h.wait(14999);
    EXPECT_EQ(downloadsOf("car7"), 0);
    h.wait(1);
    EXPECT_EQ(downloadsOf("car7"), 1);
    EXPECT_EQ(c().modules->newsSettings.NEWSLIST_ID, "0");  // unchanged until the package is in
}

TEST_F(ServerConfiguration, AtStartOnlyThePackagesOfTheConfigurationInForceStay) {
    launch();
    writePackage(h, "news7");
    writePackage(h, "car7");
    receive("7", signedConfig("NEW_SERVER_CONFIG=7:NEWSLIST_ID=news7:NEWSLIST_ID_KEY=ABCDEF:"
                              "CAROUSEL_ID=car7:CAROUSEL_ID_KEY=ABCDEF"));
    // What earlier releases left, and what only looks like it.
    const auto& docs = h.documentsDir();
    for (const char* old : {"news5", "news6", "car6"}) writePackage(h, old);
    Files::writeAtomic(docs / "server_news4.zip", "zip");
    Files::ensureDir(docs / "notes");
    Files::writeAtomic(docs / "notes" / "a.txt", "not a package");
    h.relaunch();
    for (const char* gone : {"news5", "news6", "car6", "server_news4.zip"})
        EXPECT_FALSE(std::filesystem::exists(docs / gone)) << gone;
    for (const char* id : {"news5", "news6", "car6", "news4"})
        EXPECT_TRUE(h.logged(std::string("BACKBONE: Removing ") + id +
                             ": the configuration in force does not name it."))
            << id;
    for (const char* kept : {"news7", "car7", "notes"})
        EXPECT_TRUE(std::filesystem::exists(docs / kept)) << kept;
    EXPECT_TRUE(h.logged("SERVER CONFIG: I already have the news (news7)."));
}

// A fresh game has version 0, which stands for no configuration, so the start must not try to
// process the empty text.
TEST_F(ServerConfiguration, StoredVersionZeroIsNotReapplied) {
    launch();
    EXPECT_FALSE(h.logged("SERVER CONFIG: Processing server configs."));
}

// Offline, or with no server address (as shipped), a configuration naming packages
// sends and downloads nothing, and nothing claims to download or to have failed. Without an address
// the game says so once, at start.
TEST_F(ServerConfiguration, OfflineOrWithoutAServerNothingIsSentOrDownloaded) {
    const std::string noServer =
        "BACKBONE: No server address is set (server.base_url); nothing will be sent or downloaded.";
    struct Case {
        std::string key, value, notDownloading;
        int noServerLines;
    };
    const Case cases[] = {
        {"server.call_home", "false", "BACKBONE: Not downloading news7: the game is offline.", 0},
        {"server.base_url", "", "BACKBONE: Not downloading news7: no server address is set.", 1},
    };
    for (const Case& c : cases) {
        test::HarnessOptions o = withRecipes();
        o.settings[c.key] = c.value;
        test::GameHarness quiet(o);
        quiet.launch();
        quiet.shell().context.modules->backboneInfo->SERVER_UPDATE_FUNC(
            "7", signedConfig("NEW_SERVER_CONFIG=7:NEWSLIST_ID=news7:NEWSLIST_ID_KEY=ABCDEF:"
                              "CAROUSEL_ID=car7:CAROUSEL_ID_KEY=ABCDEF"));
        quiet.wait(20000);
        quiet.shell().context.services.callHome("rate_game", "legacy");
        quiet.wait(1000);
        EXPECT_TRUE(quiet.requestedUrls().empty()) << c.key;
        EXPECT_TRUE(quiet.logged(c.notDownloading)) << c.key;
        for (const std::string& line : quiet.logLines()) {
            EXPECT_EQ(line.find("BACKBONE: Downloading"), std::string::npos) << line;
            EXPECT_EQ(line.find("SERVER CONFIG: Failed to get"), std::string::npos) << line;
        }
        const auto& lines = quiet.logLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), noServer), c.noServerLines) << c.key;
    }
}

TEST_F(ServerConfiguration, HelloGoesOutAtStartUp) {
    launch();
    // Asserted first because front() on an empty list is undefined. The report must be the very
    // first request, ahead of any download.
    ASSERT_FALSE(h.requestedUrls().empty());
    EXPECT_EQ(h.requestedUrls().front(), kServer + "callhome.php");
}

}  // namespace
}  // namespace dv
