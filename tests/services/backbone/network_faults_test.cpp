// The game, headless, against a publisher's server that misbehaves on reports or on
// package downloads: an answer later than the time-out, a dropped connection, status
// 500, a body cut short, 10 MB of junk, a body without end or declaring a terabyte, a
// redirect to plain http elsewhere. The game plays on, stores nothing it was sent,
// and leaves no file behind.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/zip_writer.h"
#include "game/save_file.h"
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
using Reply = LoopbackHttpServer::Reply;

// Names the kind of request that gets the faulty reply. The other kind is answered properly, so a
// package fault is met by a game that has already been given a good configuration.
enum class Target { Reports, Packages };

struct NetworkFault {
    const char* name;
    Target target;
    Reply reply;
};

// GoogleTest finds this by argument lookup and prints the case's name when a test fails, instead
// of dumping the raw bytes of the struct.
void PrintTo(const NetworkFault& f, std::ostream* os) { *os << f.name; }

const Logger quiet([](std::string_view) {});

std::string junk(std::size_t bytes) {
    // The fixed seed makes the junk the same on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string out(bytes, '\0');
    for (char& c : out) c = static_cast<char>(random());
    return out;
}

Reply hostile(publish::Fault fault) {
    Reply r{200, ""};
    r.fault = fault;
    // 1 << 40 is 1,099,511,627,776 bytes. The ull suffix matters, because shifting a 32-bit int by
    // 40 is undefined.
    r.hugeBytes = 1ull << 40;
    return r;
}

Reply redirectTo(const std::string& url) {
    Reply r{302, ""};
    r.headers["Location"] = url;
    return r;
}

// The picture's text contains the id, so the two packages differ in their bytes and therefore get
// data keys of their own. A failed write or read ends in an empty string after the expectation has
// reported the write.
std::string packageBytes(const fs::path& dir, const std::string& id) {
    const fs::path file = dir / (id + ".zip");
    EXPECT_TRUE(writeZip(file, {{id + "/", ""},
                                {id + "/index.xml", "<r><e><img>p.png</img></e></r>"},
                                {id + "/p.png", "picture of " + id}}));
    return Files::read(file).value_or("");
}

// Builds the string from the inside out: the data keys of both archives go into the pairs first,
// then the server key is computed over those pairs and appended last. Changing a pair after that
// point would make the signature wrong.
std::string signedConfig(const std::string& news, const std::string& carousel) {
    const auto dataKey = [](const std::string& bytes) {
        return backbone::generateDataKey(bytes, test::testDataRecipe(), quiet);
    };
    const std::string pairs = "NEW_SERVER_CONFIG=5:NEWSLIST_ID=news1:NEWSLIST_ID_KEY=" +
                              dataKey(news) + ":CAROUSEL_ID=car1:CAROUSEL_ID_KEY=" +
                              dataKey(carousel) + ":NEWSLIST_SEC_DELTA=120";
    return pairs + ":NEW_SERVER_CONFIG_KEY=" +
           backbone::generateServerKey(backbone::splitServerString(pairs),
                                       test::testConfigRecipe(), quiet);
}

// What a run leaves in its data folder whatever the server does.
bool isGameFile(const std::string& name) {
    return name == kSaveFileName || name == "dustvale.lock" || name == "caches" ||
           name == "device_id.txt";
}

class NetworkFaults : public testing::TestWithParam<NetworkFault> {
protected:
    NetworkFaults()
        : server([this](const LoopbackHttpServer::Request& r) -> Reply {
              const bool report = r.path == "/backbone/callhome.php";
              const bool package = r.path.rfind("/backbone/zippackages/", 0) == 0;
              // The fault is chosen before the proper answers below, so the targeted kind of
              // request never reaches them, whichever package it names.
              if ((report && GetParam().target == Target::Reports) ||
                  (package && GetParam().target == Target::Packages))
                  return GetParam().reply;
              if (report) return {200, config};
              if (r.path == "/backbone/zippackages/news1.zip") return {200, news};
              if (r.path == "/backbone/zippackages/car1.zip") return {200, carousel};
              return {404, "not found"};
          }) {
        // Written in the constructor's body because the address needs the port of the running
        // server. The time-out of 800 ms is well under the 3000 ms delay of the late replies, and
        // the appended recipe is the one signedConfig signs with.
        Files::writeAtomic(dir / "settings.toml",
                           "[server]\nbase_url = \"http://127.0.0.1:" +
                               std::to_string(server.port()) + "/backbone/\"\n" +
                               "[network]\ntimeout_ms = 800\n" + test::kTestRecipeToml);
        // The report at once, the carousel package 15 s later, then a tap and the state.
        Files::writeAtomic(dir / "script.txt", "wait 100\nwait 15000\nwait 200\ntap 512 385\nprint\n");
    }

    // The order of these members matters. The archives are written into dir, config is signed over
    // both archives, and server comes last because its handler reads all three; it is also
    // destroyed first, while they still exist.
    test::TempDir dir;
    std::string news = packageBytes(dir.path(), "news1");
    std::string carousel = packageBytes(dir.path(), "car1");
    std::string config = signedConfig(news, carousel);
    LoopbackHttpServer server;
};

TEST_P(NetworkFaults, GameGoesOnStoresNothingAndLeavesNothing) {
    const fs::path data = dir / "data";
    const test::ProgramResult run = test::runProgram(
        {"--headless", "--script", (dir / "script.txt").string(), "--settings",
         (dir / "settings.toml").string(), "--data-dir", data.string(), "--now", "1767225600"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Comparing rfind from position 0 with 0 is a starts-with test: the script's print step has to
    // have produced the state at the very start of the output, which shows that the game reached
    // the end of the script.
    EXPECT_EQ(run.out.rfind("view=", 0), 0u) << run.out;
    // Without this, a game that never contacted the server would pass the checks for stored files.
    EXPECT_FALSE(server.requests().empty());

    for (const std::string& name : Files::list(data))
        EXPECT_TRUE(isGameFile(name)) << name << " left in the data folder";
    EXPECT_TRUE(Files::list(data / "caches").empty());
    // The intro is still running, so only an accepted configuration saves the game.
    const auto save = Files::read(data / kSaveFileName);
    if (GetParam().target == Target::Reports) {
        EXPECT_FALSE(save) << "no configuration came through, so nothing was saved";
        EXPECT_EQ(run.err.find("is validated"), std::string::npos) << run.err;
    } else {
        // Here the configuration was good, so the save has to exist and hold its full number of
        // fields even though the packages it names failed. The two log searches then make sure
        // that neither package was reported as loaded.
        ASSERT_TRUE(save);
        EXPECT_EQ(splitSaveTokens(*save).size(), static_cast<std::size_t>(kSaveFieldCount));
        EXPECT_EQ(run.err.find("NEW News loaded"), std::string::npos);
        EXPECT_EQ(run.err.find("NEW Carousel loaded"), std::string::npos);
    }
}

// The braces fill a Reply in the order status, body, delay in milliseconds, fault. Several report
// bodies carry version 9, higher than the 5 of the good configuration, but no signature, so a game
// that took one up would save and fail the test. The junk bodies are 10 << 20, or 10,485,760
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Faults, NetworkFaults,
    testing::Values(
        NetworkFault{"report_later_than_the_time_out", Target::Reports, {200, "late", 3000}},
        NetworkFault{"report_connection_dropped", Target::Reports,
                     {200, "NEW_SERVER_CONFIG=9", 0, publish::Fault::Drop}},
        NetworkFault{"report_status_500", Target::Reports, {500, "NEW_SERVER_CONFIG=9"}},
        NetworkFault{"report_body_cut_short", Target::Reports,
                     {200, "NEW_SERVER_CONFIG=9:NEWSLIST_ID=news1", 0, publish::Fault::Truncated}},
        NetworkFault{"report_of_10_MB_junk", Target::Reports, {200, junk(10u << 20)}},
        NetworkFault{"package_later_than_the_time_out", Target::Packages, {200, "late", 3000}},
        NetworkFault{"package_connection_dropped", Target::Packages,
                     {200, std::string(4096, 'z'), 0, publish::Fault::Drop}},
        NetworkFault{"package_status_500", Target::Packages, {500, "oops"}},
        NetworkFault{"package_body_cut_short", Target::Packages,
                     {200, std::string(8192, 'z'), 0, publish::Fault::Truncated}},
        NetworkFault{"package_of_10_MB_junk", Target::Packages, {200, junk(10u << 20)}},
        NetworkFault{"report_without_end", Target::Reports, hostile(publish::Fault::Endless)},
        NetworkFault{"report_declaring_a_terabyte", Target::Reports, hostile(publish::Fault::Huge)},
        NetworkFault{"package_without_end", Target::Packages, hostile(publish::Fault::Endless)},
        NetworkFault{"package_declaring_a_terabyte", Target::Packages, hostile(publish::Fault::Huge)},
        NetworkFault{"package_redirected_to_plain_http_elsewhere", Target::Packages,
                     redirectTo("http://publisher.example/backbone/zippackages/news1.zip")}));

}  // namespace
}  // namespace dv
