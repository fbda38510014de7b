// Sharing from the real program: each channel's one report reaches the publisher's
// server, and the headless run writes each hand-off as one line.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "support/default_settings.h"
#include "support/loopback_http_server.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace dv::test {
namespace {

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SharingFromTheProgram, EachChannelReportsOnceAndCancelReportsNothing) {
    // Started first because its address, with the port, goes into the settings file the program
    // reads.
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply{200, ""};
    });
    TempDir dir;
    // The stream is a temporary, so the file is closed at the end of this statement, before the
    // program starts.
    std::ofstream(dir / "settings.toml") << defaultSettingsWithServer(server.url("/backbone/"));

    // Past the intro, open the inventory, then the share dialog once per button.
    std::string script = "wait 7300\n";
    for (int i = 0; i < 6; ++i) script += "tap 512 320\n";
    script += "tap 900 580\n";
    // Each round opens the dialog afresh. The sms round presses a second button to close the
    // notice that follows when there is no sms composer; left open, it would take the next round's
    // input.
    for (const char* presses : {"alert 1\n", "alert 2\n", "alert 3\nalert 1\n", "alert 4\n"})
        script += std::string("tap 852 395\n") + presses + "wait 100\n";
    // Gives the last reports time to reach the server before the script ends.
    script += "wait 2000\n";
    std::ofstream(dir / "script.txt") << script;

    const ProgramResult r =
        runProgram({"--headless", "--settings", (dir / "settings.toml").string(), "--data-dir",
                    (dir / "data").string(), "--script", (dir / "script.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    std::string reports;
    for (const auto& request : server.requests()) reports += request.body + "\n";
    for (const char* channel : {"facebook", "email", "sms"})
        EXPECT_EQ(count(reports, std::string("CUSTOM_PRI=game_shared&CUSTOM_SEC=") + channel), 1)
            << channel << "\n" << reports;
    // Three in total, one per channel above, leaves no room for a report from the cancelled round.
    EXPECT_EQ(count(reports, "game_shared"), 3) << reports;

    EXPECT_EQ(count(r.err, "hand-off: "), 3) << r.err;
    EXPECT_EQ(count(r.err, "hand-off: open https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2F"), 1)
        << r.err;
    // The classes exclude line breaks, so recipient text and attachment path must stand on the
    // same hand-off line.
    EXPECT_TRUE(std::regex_search(r.err, std::regex("hand-off: mail [^\n]* \\| [^\n]*/core/screencapture\\.jpg\n")))
        << r.err;
    EXPECT_EQ(count(r.err, "hand-off: sms "), 1) << r.err;
    EXPECT_EQ(count(r.err, "USER CANCELS SHARE"), 1) << r.err;
}

}  // namespace
}  // namespace dv::test
