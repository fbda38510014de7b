// dustvale-publish's signing and packing, checked against the game's own rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/libzip_extractor.h"
#include "engine/backend/pugixml_reader.h"
#include "engine/files.h"
#include "engine/zip_extractor.h"
#include "services/backbone/keys.h"
#include "services/backbone/package_index.h"
#include "services/backbone/server_string.h"
#include "support/backbone_recipes.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

// Runs the publishing tool as a separate process and checks its exit status, output and error
// text. Each test has its own temporary folder with a settings file holding the test recipes, and
// the results are checked by calling the game's own functions with matching recipes. A test
// therefore fails when tool and game disagree about a key, a signature or a package. Refusals are
// checked by status 1 or the reason on the error stream, and mostly by the absence of output too.
class PublishTool : public ::testing::Test {
public:
    // The folder member is already constructed when this body runs, so the settings file exists
    // before any test starts the tool.
    PublishTool() { Files::writeAtomic(dir / "s.toml", test::kTestRecipeToml); }
    test::ProgramResult run(std::vector<std::string> args) {
        // The command name must come first in the arguments, as the settings go right after it.
        // {"data-key", "o.zip"} becomes the program, "data-key", "--settings", the path, "o.zip".
        // An empty list would make begin() + 1 invalid.
        args.insert(args.begin() + 1, {"--settings", (dir / "s.toml").string()});
        args.insert(args.begin(), DUSTVALE_PUBLISH_BINARY);
        return test::runCommand(args);
    }
    // Without a newline find gives npos and the whole string is returned.
    static std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }
    // The folder is named after the package id. Pictures are plain text with a file name and no
    // image data, and leaving a name out of the list is how a test makes a picture missing.
    void writePackage(const std::string& id, const std::string& index,
                      const std::vector<std::string>& pictures) {
        Files::ensureDir(dir / id);
        Files::writeAtomic(dir / id / "index.xml", index);
        for (const auto& p : pictures) Files::writeAtomic(dir / id / p, "picture " + p);
    }
    test::TempDir dir;
    const Logger quiet{[](std::string_view) {}};
};

// A hostile package is well-formed in every way the tool checks, so a signed
// configuration can name it; the game's own caps are what refuse it.
TEST_F(PublishTool, HostilePackagesComeWithTheirDataKey) {
    const auto r = run({"pack-hostile", "long-list:20", "hx1", (dir / "hx1.zip").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto bytes = Files::read(dir / "hx1.zip");
    ASSERT_TRUE(bytes);
    // The key is worked out again from the bytes on disk, so it must belong to the finished
    // archive. The exact comparison also fixes the output at these two lines.
    EXPECT_EQ(r.out, "id hx1\nkey " + backbone::generateDataKey(*bytes, test::testDataRecipe(), quiet) + "\n");
    ASSERT_TRUE(extractZipNow(dir / "hx1.zip", dir / "out").ok);
    EXPECT_EQ(backbone::packageProblem(pugixmlReader(), dir / "out" / "hx1"), std::nullopt);
    EXPECT_EQ(run({"pack-hostile", "giant", "hx1", (dir / "x.zip").string()}).status, 1);
    EXPECT_EQ(run({"pack-hostile", "long-list", "caches", (dir / "x.zip").string()}).status, 1);
}

TEST_F(PublishTool, SignedStringsPassTheGamesChecks) {
    const auto r = run({"sign-config", "NEW_SERVER_CONFIG=9:NEWSLIST_ID=n1:NEWSLIST_ID_KEY=ABC123"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = firstLine(r.out);
    // The given fields must stay unchanged and in order, with the signature added as the last one.
    EXPECT_EQ(text.rfind("NEW_SERVER_CONFIG=9:NEWSLIST_ID=n1:NEWSLIST_ID_KEY=ABC123:NEW_SERVER_CONFIG_KEY=", 0), 0u);
    EXPECT_TRUE(backbone::validateServerRecord(backbone::splitServerString(text),
                                               test::testConfigRecipe(), quiet));
}

TEST_F(PublishTool, RefusesWhatTheGameWouldRefuse) {
    struct Case {
        std::string config, reason;
    };
    // The control character case counts bytes from 0: "NEW_SERVER_CONFIG=1:" takes 20,
    // "TYPESTRING_T=" 13 more and "a" is byte 33 + 0, which puts the tab at 34 once the "a" is
    // passed. 9223372036854775808 is one more than a signed 64-bit number can hold, while 0 and -3
    // can be read but count as stale.
    const Case cases[] = {
        {"NEW_SERVER_CONFIG=1:X=a,b", "a configuration string cannot hold a comma"},
        {"NEWSLIST_SEC_DELTA=5", "the string needs NEW_SERVER_CONFIG=<whole number>"},
        {"NEW_SERVER_CONFIG=1:NEW_SERVER_CONFIG_KEY=ABCDEF", "the string is signed already"},
        {"NEW_SERVER_CONFIG=1:NEWSLIST_SEC_DELTA=9999",
         "BACKBONE: FAILED VALIDATION: NEWSLIST_SEC_DELTA this number is out or range."},
        {"NEW_SERVER_CONFIG=1:TYPESTRING_T=a\tb",
         "BACKBONE: FAILED VALIDATION: Server data holds the control character 0x09 at byte 34."},
        // Versions every game drops, with the game's own line.
        {"NEW_SERVER_CONFIG=9223372036854775808",
         std::string(backbone::kUnreadableConfigVersionLine)},
        {"NEW_SERVER_CONFIG=-99999999999999999999",
         std::string(backbone::kUnreadableConfigVersionLine)},
        {"NEW_SERVER_CONFIG=0", backbone::staleConfigVersionLine(0)},
        {"NEW_SERVER_CONFIG=-3", backbone::staleConfigVersionLine(-3)},
    };
    for (const Case& c : cases) {
        const auto r = run({"sign-config", c.config});
        EXPECT_EQ(r.status, 1) << c.config;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        // A refused string must leave standard output empty, so that a script capturing it gets
        // nothing to publish.
        EXPECT_TRUE(r.out.empty()) << c.config;
    }
}

TEST_F(PublishTool, PackedArchiveIsAPackageTheGameTakes) {
    writePackage("news7", "<news><item><img>a.png</img></item><item><img>b.jpg</img></item></news>",
                 {"a.png", "b.jpg"});
    // Into a folder that does not exist yet, as the server's folder at first.
    const fs::path out = dir / "served" / "out.zip";
    const auto r = run({"pack", (dir / "news7").string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto bytes = Files::read(out);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(r.out, "id news7\nkey " + backbone::generateDataKey(*bytes, test::testDataRecipe(), quiet) + "\n");
    const auto key = run({"data-key", out.string()});
    // Skips the four characters of "key " and keeps the newline, because data-key prints the bare
    // key on a line of its own.
    EXPECT_EQ(key.out, r.out.substr(r.out.find("key ") + 4));
    const ZipResult unpacked = extractZipNow(out, dir / "unpacked");
    ASSERT_TRUE(unpacked.ok) << unpacked.error;
    // An empty result means that the game found no problem with the unpacked folder.
    EXPECT_FALSE(backbone::packageProblem(pugixmlReader(), dir / "unpacked" / "news7"));
}

TEST_F(PublishTool, PackRefusesFoldersTheGameWouldReject) {
    struct Case {
        std::string name;
        // Receives the fixture as an argument, since the lambdas capture nothing; this is why the
        // fixture's members are public.
        std::function<void(PublishTool&)> arrange;
        std::string reason;
    };
    const Case cases[] = {
        {"no index", [](PublishTool& t) { Files::ensureDir(t.dir / "p1"); }, "index.xml cannot be opened"},
        {"missing picture", [](PublishTool& t) { t.writePackage("p1", "<r><e><img>a.png</img></e></r>", {}); },
         "the picture a.png is missing"},
        {"subfolder", [](PublishTool& t) {
             t.writePackage("p1", "<r/>", {});
             Files::ensureDir(t.dir / "p1" / "sub");
         }, "sub is not a plain file"},
        {"hidden file", [](PublishTool& t) { t.writePackage("p1", "<r/>", {".secret"}); },
         "the file name .secret would be refused by the game"},
        {"unsafe picture name", [](PublishTool& t) { t.writePackage("p1", "<r><e><img>../a.png</img></e></r>", {}); },
         "is not a plain file name"},
    };
    for (const Case& c : cases) {
        // Each case starts without the folder, or a leftover such as "sub" could cause the refusal
        // in place of the fault under test.
        fs::remove_all(dir / "p1");
        c.arrange(*this);
        const auto r = run({"pack", (dir / "p1").string(), (dir / "o.zip").string()});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
        // The cases share one output path, so an archive written by any of them would fail the
        // later ones as well.
        EXPECT_FALSE(fs::exists(dir / "o.zip")) << c.name;
    }
    // Files that would unpack to more than four times the archive cap.
    Files::writeAtomic(dir / "s.toml", std::string(test::kTestRecipeToml) + "[server]\nmax_package_bytes = 4096\n");
    // The settings file with the lower limit stays in place for the rest of this test.
    fs::remove_all(dir / "p1");
    writePackage("p1", "<r/>", {});
    // Four times 4096 is 16384, so 20000 bytes are over the limit for unpacked files. A run of one
    // letter compresses very well, which keeps the archive itself small and leaves the unpacked
    // size as the reason for refusal.
    Files::writeAtomic(dir / "p1" / "big.bin", std::string(20000, 'z'));
    const auto big = run({"pack", (dir / "p1").string(), (dir / "o.zip").string()});
    EXPECT_EQ(big.status, 1);
    EXPECT_NE(big.err.find("the game would not unpack the archive"), std::string::npos) << big.err;
    EXPECT_FALSE(fs::exists(dir / "o.zip"));

    Files::ensureDir(dir / "not-an-id");
    const auto r = run({"pack", (dir / "not-an-id").string(), (dir / "o.zip").string()});
    // The folder has no index.xml either, yet the message must be about its name.
    EXPECT_NE(r.err.find("is not a package id"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace dv
