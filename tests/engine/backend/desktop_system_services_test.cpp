/*
 * Checks how the desktop services hand links, mail and text messages to the system: which commands
 * are built, what the started tools receive, and what is refused or logged. The fixture puts small
 * shell scripts ahead of the real tools on PATH, and each script records its arguments in a file.
 * Tools run as child processes, so a test first polls reap() until none is left and only then
 * reads that file. PATH belongs to the whole process, so each test that changes it has to put it
 * back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/desktop/desktop_system_services.h"
#include "engine/logger.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

using Argv = std::vector<std::string>;

TEST(DesktopCommands, ArgumentVectors) {
    EXPECT_EQ(DesktopSystemServices::mailCommand("Hi", "Body\r\n", "/x/shot.jpg"),
              (Argv{"xdg-email", "--utf8", "--subject", "Hi", "--body", "Body\r\n", "--attach",
                    "/x/shot.jpg"}));
    // Without an attachment the flag goes too, so the tool is not given an empty file name.
    EXPECT_EQ(DesktopSystemServices::mailCommand("Hi", "B", ""),
              (Argv{"xdg-email", "--utf8", "--subject", "Hi", "--body", "B"}));
}

// Puts fake xdg-open / xdg-email first on PATH; each writes its arguments, one a line.
struct FakeDesktop : ::testing::Test {
    test::TempDir dir;
    std::string oldPath;
    std::vector<std::string> logLines;
    Logger log{[this](std::string_view l) { logLines.emplace_back(l); }};

    void SetUp() override {
        for (const char* tool : {"xdg-open", "xdg-email"}) {
            const auto p = dir / tool;
            // The stream is a temporary and closes at the end of this statement. That matters
            // because Linux refuses to execute a file that is still open for writing.
            std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                             << (dir / tool).string() << ".args\"\n";
            std::filesystem::permissions(p, std::filesystem::perms::owner_all);
        }
        // Copied into a string because the pointer from getenv may no longer be valid after
        // setenv.
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir.path().string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }

    // Arguments the tool received, once it has finished.
    std::string argsOf(DesktopSystemServices& d, const char* tool) {
        // A tool that hangs ends the wait after ten seconds, and the comparison in the test then
        // fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (d.reap() > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // If the tool never ran there is no file, and the result is an empty string.
        std::ifstream in(dir / (std::string(tool) + ".args"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(FakeDesktop, ArgumentsReachTheToolUntouchedByAnyShell) {
    DesktopSystemServices desktop{&log};
    // A shell would run the parts in $( ) and backticks and split the text at ";" and "&".
    // Arriving as one unchanged line shows it was passed as a single argument.
    const std::string url = "https://example.test/?q=$(touch pwned);x=`id`&y=1";
    desktop.openUrl(url);
    EXPECT_EQ(argsOf(desktop, "xdg-open"), url + "\n");
    desktop.composeMail("Dustvale 'escape'", "line; rm -rf ~", "shot.jpg");
    EXPECT_EQ(argsOf(desktop, "xdg-email"),
              "--utf8\n--subject\nDustvale 'escape'\n--body\nline; rm -rf ~\n--attach\nshot.jpg\n");
    // The relative path is the test's working directory, where a shell started from here would
    // have created the file.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_EQ(desktop.reap(), 0u) << "every child reaped";
}

TEST_F(FakeDesktop, OnlyWebAddressesAreOpened) {
    DesktopSystemServices desktop{&log};
    for (const char* bad : {"file:///etc/passwd", "--help", "/usr/bin/xterm", "javascript:x"}) {
        desktop.openUrl(bad);
        desktop.showRatePage(bad);
    }
    EXPECT_EQ(desktop.reap(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "xdg-open.args"));
    // Four addresses, each given to two methods, make eight refusals with one log line apiece.
    EXPECT_EQ(logLines.size(), 8u);
    // The scheme is matched without regard to case, and the address is passed on as it was
    // written.
    desktop.showProductPage("HTTPS://store.example.test/app");
    EXPECT_EQ(argsOf(desktop, "xdg-open"), "HTTPS://store.example.test/app\n");
}

TEST_F(FakeDesktop, SmsLeavesTheTextOnTheClipboardAndStartsNothing) {
    std::string clipboard;
    // The second argument receives the text for the clipboard; here it only stores it for the
    // comparison below.
    DesktopSystemServices desktop{&log, [&](const std::string& text) { clipboard = text; }};
    EXPECT_FALSE(desktop.hasSmsComposer());
    desktop.composeSms("Try Dustvale & more");
    EXPECT_EQ(clipboard, "Try Dustvale & more");
    EXPECT_EQ(desktop.reap(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "xdg-open.args"));
}

TEST(DesktopServices, MissingToolIsLoggedNotFatal) {
    std::vector<std::string> lines;
    Logger log{[&](std::string_view l) { lines.emplace_back(l); }};
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    test::TempDir empty;
    // An empty folder as the whole PATH makes sure xdg-open is not found, even where it is
    // installed.
    setenv("PATH", empty.path().c_str(), 1);
    DesktopSystemServices desktop{&log};
    desktop.openUrl("https://example.test/");
    // Put back before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would inherit the empty PATH.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("xdg-open"), std::string::npos);
}

}  // namespace
}  // namespace dv
