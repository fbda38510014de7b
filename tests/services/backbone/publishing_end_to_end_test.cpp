// The game as a player runs it, headless, against a publisher's server on this
// machine: the report at start-up, a signed configuration in its answer, both
// packages fetched, proven and unpacked, and a relaunch that needs no download.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/zip_writer.h"
#include "services/backbone/keys.h"
#include "services/backbone/server_string.h"
#include "support/backbone_recipes.h"
#include "support/loopback_http_server.h"
#include "support/program_runner.h"
#include "support/report_decoding.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

namespace fs = std::filesystem;
using test::LoopbackHttpServer;

// Each run gets this fixed clock through --now, so the time inside the request key can be compared
// exactly with key[1].
constexpr const char* kNow = "1767225600";

// Writes the archive into the test folder, then returns its bytes, so the server sends exactly
// what the keys were made from. All entries lie under a folder named like the id. A failed write
// is reported by EXPECT_TRUE, as ASSERT macros need a function that returns void; an unreadable
// file gives "".
std::string packageBytes(const test::TempDir& dir, const std::string& id) {
    const fs::path file = dir / (id + ".zip");
    EXPECT_TRUE(writeZip(file, {{id + "/", ""},
                                {id + "/index.xml", "<r><e><img>p.png</img><title>x</title></e></r>"},
                                {id + "/p.png", "picture of " + id}}));
    return Files::read(file).value_or("");
}

// The key covers the whole archive, so it must be made from the same bytes that the server hands
// out. The logger drops its lines to keep the test output short.
std::string dataKey(const std::string& bytes) {
    return backbone::generateDataKey(bytes, test::testDataRecipe(), Logger([](std::string_view) {}));
}

// The key is made from the split pairs and then appended as one more pair, so the argument must
// not hold a key of its own.
std::string sign(const std::string& pairs) {
    return pairs + ":NEW_SERVER_CONFIG_KEY=" +
           backbone::generateServerKey(backbone::splitServerString(pairs), test::testConfigRecipe(),
                                       Logger([](std::string_view) {}));
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class Publishing : public ::testing::Test {
protected:
    // The handler runs for each request and reads the members through this, so it needs them alive
    // as long as the server is.
    Publishing()
        : server([this](const LoopbackHttpServer::Request& r) -> LoopbackHttpServer::Reply {
              if (r.path == "/backbone/callhome.php") return {200, answer};
              if (r.path == "/backbone/zippackages/news1.zip") return {200, news};
              if (r.path == "/backbone/zippackages/car1.zip") return {200, carousel};
              return {404, "not found"};
          }) {
        // The port is known only once the server stands, so the settings are written here in the
        // body. The appended recipe gives the program the salts and positions that dataKey and
        // sign use; with others it would refuse the signed answer.
        Files::writeAtomic(dir / "settings.toml",
                           "[server]\nbase_url = \"http://127.0.0.1:" + std::to_string(server.port()) +
                               "/backbone/\"\n" + test::kTestRecipeToml);
        // The first wait leaves time for the report and the news, the second crosses the 15 s
        // before the carousel is fetched, and the third lets that download finish before the
        // script ends.
        Files::writeAtomic(dir / "script.txt", "wait 100\nwait 15000\nwait 200\nprint\n");
    }

    // Each call is a separate run of the program on the same data folder, so a second call finds
    // what the first one kept. Extra arguments go after the standard ones.
    test::ProgramResult play(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{"--headless", "--script",
                                      (dir / "script.txt").string(), "--settings",
                                      (dir / "settings.toml").string(), "--data-dir",
                                      (dir / "data").string(), "--now", kNow};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::runProgram(args);
    }
    // Holds the requests of all runs in the test so far, in order of arrival; a second run adds to
    // the list.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) out.push_back(r.method + " " + r.path);
        return out;
    }

    // The order of these members matters, as they are initialised from top to bottom: the folder
    // before the archives written into it, the archives before the configuration that holds their
    // keys. The server comes last, so it starts after everything it serves and is destroyed first.
    test::TempDir dir;
    std::string news = packageBytes(dir, "news1");
    std::string carousel = packageBytes(dir, "car1");
    const std::string config = sign("NEW_SERVER_CONFIG=5:NEWSLIST_ID=news1:NEWSLIST_ID_KEY=" +
                                    dataKey(news) + ":CAROUSEL_ID=car1:CAROUSEL_ID_KEY=" +
                                    dataKey(carousel) + ":NEWSLIST_SEC_DELTA=120");
    std::string answer = config;
    LoopbackHttpServer server;
};

TEST_F(Publishing, ConfigurationAndPackagesArriveAndStay) {
    const test::ProgramResult first = play();
    ASSERT_EQ(first.status, 0) << first.err;
    // Comparing the whole list also shows that nothing was asked for twice and that the news came
    // before the carousel.
    EXPECT_EQ(paths(), (std::vector<std::string>{"POST /backbone/callhome.php",
                                                 "GET /backbone/zippackages/news1.zip",
                                                 "GET /backbone/zippackages/car1.zip"}));
    // The fields are kept as an ordered list, so the names are checked in sequence and the indexes
    // below follow it: 2 is SERVER_CONFIG, 4 is GID, 11 and 12 are the two custom fields.
    const test::Fields hi = test::formFields(server.requests().at(0).body);
    std::vector<std::string> names;
    for (const auto& [name, value] : hi) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"QUORVANE", "REQUEST_KEY", "SERVER_CONFIG", "DID",
                                               "GID", "BID", "MID", "VID", "LID", "OSCID", "OSLID",
                                               "CUSTOM_PRI", "CUSTOM_SEC"}));
    // Nothing is kept before the first run, so it reports version 0; the relaunch at the end
    // reports 5.
    EXPECT_EQ(hi[2].second, "0");
    EXPECT_EQ(hi[4].second, "qx%2edv1");
    EXPECT_EQ(hi[11].second, "Hi");
    EXPECT_EQ(hi[12].second, "NA");
    // The percent escapes must go first, because base64 text may hold characters that a form body
    // escapes. The size is asserted before single parts are read by index.
    const auto key = test::split(test::base64Decode(test::percentDecode(hi[1].second)), ':');
    ASSERT_EQ(key.size(), 8u);
    EXPECT_EQ(key[1], kNow);
    EXPECT_EQ(key[3], "qx");
    EXPECT_EQ(key[5], "177");
    EXPECT_EQ(key[6], "143");

    for (const char* line :
         {"BACKBONE: Call home worked and we received new configs.",
          "SERVER CONFIG: We received new configs v=5 (we had v= 0)",
          "SERVER CONFIG: Config #5 is validated and CORE configs are within expected thresholds!",
          "BACKBONE: Downloading news1 from server...", "SERVER CONFIG: NEW News loaded! (news1).",
          "BACKBONE: Downloading car1 from server...",
          "SERVER CONFIG: NEW Carousel loaded! (car1)."})
        EXPECT_TRUE(has(first.err, line)) << line;
    // The news came at once, the carousel 15 s later; both archives are gone.
    EXPECT_LT(first.err.find("NEW News loaded"), first.err.find("Downloading car1"));
    EXPECT_EQ(Files::list(dir / "data" / "news1"), (std::vector<std::string>{"index.xml", "p.png"}));
    EXPECT_EQ(Files::list(dir / "data" / "car1"), (std::vector<std::string>{"index.xml", "p.png"}));
    EXPECT_FALSE(fs::exists(dir / "data" / "server_news1.zip"));
    EXPECT_FALSE(fs::exists(dir / "data" / "server_car1.zip"));
    EXPECT_TRUE(has(Files::read(dir / "data" / "velt1escapefile3v5.txt").value_or(""), "NEWSLIST_ID"));

    // The shared salts appear nowhere the game writes.
    const std::string saved = Files::read(dir / "data" / "velt1escapefile3v5.txt").value_or("");
    for (const auto& salt : {test::testConfigRecipe().leading, test::testConfigRecipe().trailing,
                             test::testDataRecipe().leading, test::testDataRecipe().trailing}) {
        EXPECT_FALSE(has(first.err, salt) || has(first.out, salt) || has(saved, salt)) << salt;
    }

    // The server still answers with version 5, which this run already holds, so the answer is
    // ignored and the package folders are found on disk.
    const test::ProgramResult second = play();
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(has(second.err, "SERVER CONFIG: I already have the news (news1)."));
    EXPECT_TRUE(has(second.err, "SERVER CONFIG: I already have the caoursel (car1)."));
    EXPECT_TRUE(has(second.err, "I'll ignore it."));
    // The first three requests belong to the first run; what follows them must be the second run's
    // report alone.
    const auto all = paths();
    EXPECT_EQ(std::vector<std::string>(all.begin() + 3, all.end()),
              std::vector<std::string>{"POST /backbone/callhome.php"});
    // The stored configuration was applied again before the report.
    EXPECT_EQ(test::formFields(server.requests().back().body)[2].second, "5");
}

TEST_F(Publishing, OfflineRunSendsNothing) {
    // The settings still name the running server, so it is the flag alone that keeps the run
    // silent.
    const test::ProgramResult run = play({"--offline"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Publishing, MalformedKeySettingsStopTheStartWithoutWriting) {
    // Replaces the fixture's settings with a salt of five characters where seven are required. The
    // data folder is never made by the fixture, so its absence shows that the start stopped before
    // creating it.
    Files::writeAtomic(dir / "settings.toml", "[server.data_key]\nsalt_leading = \"short\"\n");
    const test::ProgramResult run = play();
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(has(run.err, "server.data_key.salt_leading must be 7 letters and digits")) << run.err;
    EXPECT_FALSE(fs::exists(dir / "data"));
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace dv
