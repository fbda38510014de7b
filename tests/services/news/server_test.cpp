// The shipped sample news from a publisher's server on this machine: the game
// fetches it after its first report, shows it on the title screen, and a tap on the
// picture reports the article and opens its store page.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/files.h"
#include "engine/zip_writer.h"
#include "services/backbone/keys.h"
#include "services/backbone/server_string.h"
#include "support/backbone_recipes.h"
#include "support/loopback_http_server.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

namespace fs = std::filesystem;
using test::LoopbackHttpServer;

const fs::path kSample = fs::path(DUSTVALE_RESOURCE_DIR) / "news" / "sample" / "dvnews1";

// Packs the sample folder into a zip and returns its bytes, so the same string can be both signed
// and served.
std::string samplePackage(const test::TempDir& dir) {
    // The folder is an entry of its own with no content, ahead of its files.
    std::vector<ZipEntry> entries{{"dvnews1/", ""}};
    for (const std::string& name : Files::list(kSample))
        entries.push_back({"dvnews1/" + name, Files::read(kSample / name).value_or("")});
    const fs::path file = dir / "dvnews1.zip";
    EXPECT_TRUE(writeZip(file, entries));
    return Files::read(file).value_or("");
}

// Builds the answer from the inside out: the data key is worked out from the package bytes and
// joined to the pairs, then the config key is worked out from those pairs, data key included.
// Changing a pair or the package therefore changes the keys that follow from it.
std::string signedNewsConfig(const std::string& package) {
    const Logger quiet([](std::string_view) {});
    const std::string pairs = "NEW_SERVER_CONFIG=3:NEWSLIST_ID=dvnews1:NEWSLIST_ID_KEY=" +
                              backbone::generateDataKey(package, test::testDataRecipe(), quiet);
    return pairs + ":NEW_SERVER_CONFIG_KEY=" +
           backbone::generateServerKey(backbone::splitServerString(pairs), test::testConfigRecipe(),
                                       quiet);
}

TEST(NewsFromTheServer, SamplePackageShowsOnTheTitleScreenAndItsTapIsReported) {
    test::TempDir dir;
    const std::string package = samplePackage(dir);
    const std::string answer = signedNewsConfig(package);
    // The handler runs on the server's threads and holds `answer` and `package` by reference; both
    // are declared before the server, so they outlive the threads its destructor joins.
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request& r) -> LoopbackHttpServer::Reply {
        if (r.path == "/backbone/callhome.php") return {200, answer};
        if (r.path == "/backbone/zippackages/dvnews1.zip") return {200, package};
        return {404, "not found"};
    });
    // Written after the server is up, because its port is not known before. The recipes added here
    // match the ones that signed the answer; with others the keys would differ.
    Files::writeAtomic(dir / "settings.toml", "[server]\nbase_url = \"http://127.0.0.1:" +
                                                  std::to_string(server.port()) + "/backbone/\"\n" +
                                                  test::kTestRecipeToml);
    // The first print records the screen before the tap.
    Files::writeAtomic(dir / "script.txt", "wait 8000\nprint\ntap 512 320\nwait 200\nprint\n");

    const test::ProgramResult r = test::runProgram(
        {"--headless", "--script", (dir / "script.txt").string(), "--settings",
         (dir / "settings.toml").string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("screen=news"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.err.find("NEWS: Tapped! Loading market... "), std::string::npos) << r.err;

    // The article shown is one of the three other games, never this one.
    std::smatch tapped;
    std::string reports;
    // Bodies are joined one to a line, in the order they were received, and kept in a named string
    // because the match results point into it.
    for (const auto& request : server.requests()) reports += request.body + "\n";
    // Accepts the dot plain or as "%2e": "CUSTOM_SEC=qx%2edv2" puts "dv2" into group 2.
    ASSERT_TRUE(std::regex_search(reports, tapped,
                                  std::regex("CUSTOM_PRI=news_tapped&CUSTOM_SEC=qx(%2e|\\.)(\\w+)")))
        << reports;
    EXPECT_NE(tapped[2].str(), "dv1");
    // The line break in the pattern makes the product name end the line, so nothing may follow it.
    EXPECT_TRUE(std::regex_search(
        r.err, std::regex("hand-off: product https://play\\.google\\.com/store/apps/details\\?id=com\\.quillmere\\.\\w+\n")))
        << r.err;
}

}  // namespace
}  // namespace dv
