// The real game, headless, against the real publisher's server on this machine:
// the server's own commands store the packages and release a configuration; the
// game's reports land in the database, the configuration and both packages reach
// it, and what the player does shows up in the dashboard's tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/libzip_extractor.h"
#include "engine/files.h"
#include "engine/zip_extractor.h"
#include "support/program_runner.h"
#include "support/publisher_server_fixture.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string tourScript(const std::string& ending) {
    std::string script;
    for (const std::string& line : [] {
             std::vector<std::string> lines;
             std::string text = Files::read(fs::path(DUSTVALE_SOURCE_DIR) / "scripts" / "rooms-tour.txt").value_or("");
             std::size_t start = 0;
             while (start < text.size()) {
                 const auto end = text.find('\n', start);
                 lines.push_back(text.substr(start, end - start));
                 if (end == std::string::npos) break;
                 start = end + 1;
             }
             return lines;
         }())
        if (!line.starts_with("shot")) script += line + "\n";
    // The news article pops up over the title screen; its close button ends it.
    const std::string title = "wait 2800\n";
    script.insert(script.find(title) + title.size(), "tap 911 95\nwait 300\n");
    return script + ending;
}

class GameAgainstServer : public ::testing::Test {
protected:
    GameAgainstServer() {
        // The sample news as shipped, and the built-in carousel under a new id.
        fs::copy(fs::path(DUSTVALE_RESOURCE_DIR) / "news" / "sample" / "dvnews1", server.dir / "dvnews1");
        const ZipResult unpacked = extractZipNow(fs::path(DUSTVALE_RESOURCE_DIR) / "carousel" / "defaultcarousel.zip",
                                                 server.dir / "unpacked");
        EXPECT_TRUE(unpacked.ok) << unpacked.error;
        fs::rename(server.dir / "unpacked" / "defaultcarousel", server.dir / "car7");
    }

    test::ProgramResult play(const std::string& script, const std::string& player = "player") {
        Files::writeAtomic(server.dir / "script.txt", script);
        return test::runProgram({"--headless", "--seed", "1", "--script", (server.dir / "script.txt").string(),
                                 "--settings", (server.dir / "game.toml").string(), "--data-dir",
                                 (server.dir / player).string(), "--country", "US"});
    }

    test::PublisherServerFixture server;
};

TEST_F(GameAgainstServer, ReleasedConfigurationReachesThePlayerAndTheDashboardCountsWhatTheyDo) {
    for (const char* id : {"dvnews1", "car7"}) {
        const auto added = server.publish("package", {(server.dir / id).string()});
        ASSERT_EQ(added.status, 0) << added.err;
        EXPECT_TRUE(has(added.out, std::string("id ") + id + "\nkey ")) << added.out;
    }
    const auto released = server.publish("release", {"NEWSLIST_ID=dvnews1:CAROUSEL_ID=car7:NEWSLIST_SEC_DELTA=120"});
    ASSERT_EQ(released.status, 0) << released.err;
    EXPECT_TRUE(has(released.out, "released qx.dv1 version 1")) << released.out;
    ASSERT_EQ(server.setPassword().status, 0);
    server.start();
    Files::writeAtomic(server.dir / "game.toml", test::gameSettingsFor(server.baseUrl()));

    // First start: the configuration and both packages arrive; the news shows and is tapped.
    const auto first = play("wait 8000\nprint\ntap 512 320\nwait 15500\nprint\n");
    ASSERT_EQ(first.status, 0) << first.err;
    for (const char* line : {"BACKBONE: Call home worked and we received new configs.",
                             "SERVER CONFIG: We received new configs v=1 (we had v= 0)",
                             "SERVER CONFIG: NEW News loaded! (dvnews1).", "SERVER CONFIG: NEW Carousel loaded! (car7)."})
        EXPECT_TRUE(has(first.err, line)) << line << "\n" << first.err;
    EXPECT_TRUE(has(first.out, "screen=news")) << first.out;
    EXPECT_TRUE(fs::exists(server.dir / "player" / "dvnews1" / "index.xml"));
    EXPECT_TRUE(fs::exists(server.dir / "player" / "car7" / "index.xml"));

    auto rows = server.reports();
    ASSERT_GE(rows.size(), 2u);
    const auto& hi = rows.front();
    EXPECT_EQ(hi.at("game"), "qx.dv1");
    EXPECT_EQ(hi.at("edition"), "lite");
    EXPECT_EQ(hi.at("build"), "6");
    EXPECT_EQ(hi.at("config_version"), "0");
    EXPECT_EQ(hi.at("event"), "Hi");
    EXPECT_EQ(hi.at("detail"), "NA");
    EXPECT_EQ(hi.at("country"), "US");
    for (const char* field : {"market", "language", "country", "system_language", "device"})
        EXPECT_FALSE(hi.at(field).empty() || hi.at(field) == "ERROR") << field;
    EXPECT_EQ(rows[1].at("event"), "news_tapped");

    // Second start: the stored configuration is in force, so nothing new comes. The
    // news is closed, then the game shared twice and a share cancelled.
    const auto second = play(
        "wait 7300\ntap 911 95\nwait 300\ntap 512 320\ntap 512 320\ntap 512 320\ntap 512 320\ntap 512 320\ntap 512 320\n"
        "tap 900 580\ntap 852 395\nalert 1\nwait 100\ntap 852 395\nalert 2\nwait 100\ntap 852 395\n"
        "alert 4\nwait 1000\n");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(has(second.err, "BACKBONE: Call home worked! No need to update our server configs :)")) << second.err;
    EXPECT_FALSE(has(second.err, "Downloading")) << second.err;

    // Twice more to the end, each from the state the game is in now (the packages in
    // place): once opening a carousel game from its showcase, once rating the game.
    for (const char* copy : {"player2", "player3"})
        fs::copy(server.dir / "player", server.dir / copy, fs::copy_options::recursive);
    const auto carousel =
        play(tourScript("wait 800\ntap 512 560\nwait 2820\ntap 512 305\nwait 1000\ntap 786 420\nwait 300\n"),
             "player2");
    ASSERT_EQ(carousel.status, 0) << carousel.err;
    const auto rating = play(tourScript("wait 800\ntap 350 462\nwait 300\n"), "player3");
    ASSERT_EQ(rating.status, 0) << rating.err;
    EXPECT_TRUE(has(rating.err, "hand-off: rate ")) << rating.err.substr(rating.err.size() - 2000);

    rows = server.reports();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].at("config_version"), "1") << i;
    }

    const std::string cookie = server.logIn();
    ASSERT_FALSE(cookie.empty());
    EXPECT_EQ(server.exported(cookie, "starts").begin()->second, 4);
    EXPECT_EQ(server.exported(cookie, "news").size(), 1u);
    EXPECT_EQ(server.exported(cookie, "news").begin()->second, 1);
    EXPECT_EQ(server.exported(cookie, "carousel").size(), 1u);
    EXPECT_EQ(server.exported(cookie, "carousel").begin()->second, 1);
    EXPECT_EQ(server.exported(cookie, "shares"), (std::map<std::string, long long>{{"email", 1}, {"facebook", 1}}));
    EXPECT_EQ(server.exported(cookie, "ratings"), (std::map<std::string, long long>{{"legacy", 1}}));
    EXPECT_EQ(server.exported(cookie, "finished"), (std::map<std::string, long long>{{"100", 1}}));
    EXPECT_EQ(server.exported(cookie, "adoption"), (std::map<std::string, long long>{{"1", 1}}));
    EXPECT_EQ(server.exported(cookie, "countries"), (std::map<std::string, long long>{{"US", 1}}));
    EXPECT_TRUE(server.exported(cookie, "rejected").empty());
}

}  // namespace
}  // namespace dv
