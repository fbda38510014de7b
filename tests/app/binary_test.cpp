// The built program itself, started as a child process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

using test::runProgram;
using Result = test::ProgramResult;

TEST(Program, HelpListsEveryOption) {
    const Result r = runProgram({"--help"});
    EXPECT_EQ(r.status, 0);
    // This list is kept by hand: a new option is checked only once it is added here.
    for (const char* opt : {"--headless", "--script", "--data-dir", "--resources", "--settings",
                            "--seed", "--now", "--lang", "--country", "--market", "--demo",
                            "--hotspots", "--version"}) {
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
    }
}

TEST(Program, VersionNamesTheProgram) {
    const Result r = runProgram({"--version"});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(r.out.rfind("dustvale ", 0), 0u) << r.out;
}

// The rows cover an unknown market, a negative time, a seed that is no number and an unknown
// option. Status 2 sets these apart from the status 1 of a missing script or display.
TEST(Program, UsageErrorsAreExplainedWithStatusTwo) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--market", "playstore"}, {"--now", "-5"}, {"--seed", "x"}, {"--frobnicate"}}) {
        const Result r = runProgram(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_FALSE(r.err.empty()) << args[0];
    }
}

class ProgramScript : public testing::Test {
protected:
    // Each call overwrites the same s.txt, so a script must have been run before the next one is
    // written.
    std::string script(const std::string& text) {
        const auto file = dir / "s.txt";
        Files::writeAtomic(file, text);
        return file.string();
    }
    test::TempDir dir;
};

TEST_F(ProgramScript, BadLineGivesStatusTwoAndItsLineNumber) {
    const Result r = runProgram({"--headless", "--script", script("print\n\n# x\njump 3\n")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("script line 4: unknown command 'jump'"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "nothing runs before a malformed line is refused";
}

// The tap raises the alert, so the first print shows its title and no answer; "alert 1" presses
// its first button, and the second print shows the alert gone and answer=1.
TEST_F(ProgramScript, RunsTheDemoHeadlessFromTheBuildTreeResources) {
    const auto png = dir / "demo.png";
    const Result r = runProgram(
        {"--headless", "--demo", "--script",
         script("wait 2000\ntap 512 385\nprint\nalert 1\nprint\nshot " + png.string() + "\n")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "demo tapped=1 alert=Someone's at the door answer=- slide=done\n"
                     "demo tapped=1 alert=- answer=1 slide=done\n");
    const auto bytes = Files::read(png);
    ASSERT_TRUE(bytes);
    EXPECT_GT(bytes->size(), 10000u);
}

TEST_F(ProgramScript, AShotIsNeverWrittenOverTheSaveTheLockOrTheDeviceId) {
    const auto data = dir / "data";
    for (const char* name : {"velt1escapefile3v5.txt", "dustvale.lock", "device_id.txt"}) {
        const Result r = runProgram({"--headless", "--data-dir", data.string(), "--script",
                                     script("wait 1000\nshot " + (data / name).string() + "\n")});
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_NE(r.err.find("not written into the game's data folder"), std::string::npos)
            << r.err;
        // A file that does not exist reads as "" and passes, since only a PNG signature at the
        // start counts as overwritten.
        const auto after = Files::read(data / name).value_or("");
        EXPECT_NE(after.rfind("\x89PNG", 0), 0u) << name << " became a picture";
    }
    // The test never creates the data folder, so this file proves that the program got past its
    // start; otherwise the checks above could pass on a run that did nothing.
    EXPECT_TRUE(Files::read(data / "device_id.txt")) << "the game ran";
}

TEST_F(ProgramScript, HeadlessWithoutAScriptOrWithAMissingOneFails) {
    EXPECT_EQ(runProgram({"--headless"}).status, 1);
    const Result r = runProgram({"--headless", "--script", (dir / "none.txt").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read the script"), std::string::npos) << r.err;
}

TEST(Program, WindowWithoutADisplayPointsToTheHeadlessRunner) {
    // DISPLAY and WAYLAND_DISPLAY lead to a display server and SDL_VIDEODRIVER picks SDL's driver,
    // so all three matter for a result that does not depend on the machine's desktop.
    const Result r = runProgram({}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--headless --script"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace dv
