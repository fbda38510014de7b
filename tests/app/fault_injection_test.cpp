// The built program under faults from outside: killed at random moments, run twice
// on one data folder, and given a data folder it cannot write (read-only, full).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/files.h"
#include "engine/folder_lock.h"
#include "game/save_file.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

namespace fs = std::filesystem;
using test::BackgroundProgram;
using test::runCommand;
using test::runProgram;

const fs::path kTour = fs::path(DUSTVALE_SOURCE_DIR) / "scripts" / "rooms-tour.txt";

// The tour without its pictures and alert presses: only taps, waits and prints, so it
// saves often and quickly, and runs on whatever state an earlier run saved.
std::string tourScript() {
    std::string out;
    const std::string tour = Files::read(kTour).value_or("");
    std::size_t pos = 0;
    while (pos < tour.size()) {
        std::size_t end = tour.find('\n', pos);
        if (end == std::string::npos) end = tour.size();
        const std::string line = tour.substr(pos, end - pos);
        if (line.rfind("shot", 0) != 0 && line.rfind("alert", 0) != 0) out += line + "\n";
        pos = end + 1;
    }
    return out;
}

// A save file is a whole line: 117 fields that read back to the same line.
::testing::AssertionResult isWholeSave(const std::string& content) {
    const std::vector<std::string> tokens = splitSaveTokens(content);
    if (tokens.size() != static_cast<std::size_t>(kSaveFieldCount) || content.front() != ',')
        return ::testing::AssertionFailure() << tokens.size() << " fields: " << content;
    SharedState state;
    GameContext context;
    applySaveTokens(state, context, tokens);
    if (serializeState(state, context) != content)
        return ::testing::AssertionFailure() << "does not read back the same: " << content
                                             << "\nread back as:\n" << serializeState(state, context);
    return ::testing::AssertionSuccess();
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Files::writeAtomic(script, tourScript()));
        ASSERT_TRUE(Files::ensureDir(data));
    }
    std::vector<std::string> tourArgs() const {
        return {"--headless", "--data-dir", data.string(), "--script", script.string()};
    }
    std::optional<std::string> save() const { return Files::read(data / kSaveFileName); }

    test::TempDir dir;
    fs::path data = dir / "data";
    fs::path script = dir / "tour.txt";
};

TEST_F(Faults, KillAtAnyMomentLeavesTheOldOrTheNewWholeSave) {
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> moment(5, 400);
    int kills = 0;
    for (int round = 0; round < 25; ++round) {
        const std::optional<std::string> before = save();
        BackgroundProgram game(tourArgs());
        ASSERT_TRUE(game.started());
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        if (game.running()) ++kills;
        game.kill();
        const std::optional<std::string> after = save();
        if (!after) {
            EXPECT_FALSE(before) << "the save vanished in round " << round;
            continue;
        }
        // Empty only while a new game's intro runs (a full reset empties it).
        if (!after->empty()) {
            EXPECT_TRUE(isWholeSave(*after)) << "round " << round;
        }
    }
    EXPECT_GT(kills, 0) << "every run ended before its kill";
    // The next launch clears what the killed ones left half-written.
    const auto r = runProgram({"--headless", "--data-dir", data.string(), "--script",
                               script.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& name : Files::list(data))
        EXPECT_FALSE(name.ends_with(".tmp")) << name;
    ASSERT_TRUE(save());
    EXPECT_TRUE(isWholeSave(*save()));
}

TEST_F(Faults, SecondCopyOnTheSameFolderSaysSoAndWritesNothing) {
    // The first copy waits for days of virtual time, long enough in real time too.
    std::string waits;
    for (int i = 0; i < 2000; ++i) waits += "wait 86400000\n";
    ASSERT_TRUE(Files::writeAtomic(dir / "long.txt", "tap 512 385\n" + waits));
    ASSERT_TRUE(Files::writeAtomic(data / kSaveFileName, ",saved"));
    BackgroundProgram first({"--headless", "--data-dir", data.string(), "--script",
                             (dir / "long.txt").string()});
    ASSERT_TRUE(first.started());
    // Until the first copy holds the folder.
    bool held = false;
    for (int i = 0; i < 500 && !held && first.running(); ++i) {
        std::string why;
        held = FolderLock::acquire(data, &why) == nullptr;
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(held) << "the first copy never took the folder";

    const auto second = runProgram(tourArgs());
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("in use by another running copy"), std::string::npos) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(save(), ",saved");
    first.kill();

    // Once the first has gone the folder is free again.
    const auto third = runProgram(tourArgs());
    EXPECT_EQ(third.status, 0) << third.err;
    EXPECT_TRUE(isWholeSave(save().value_or("")));
}

// Runs the tour on a data folder that is a small private tmpfs, prepared by `prepare`
// (shell commands, $D is the folder), and reports the exit status, the save file and
// the folder's names as the shell saw them before the tmpfs went away. Empty when the
// machine allows no private mount.
std::optional<std::string> runOnPrivateTmpfs(const fs::path& folder, const fs::path& script,
                                             const std::string& prepare) {
    const std::string body =
        "D='" + folder.string() + "'; mount -t tmpfs -o size=256k tmpfs \"$D\" || exit 97; " +
        prepare + "; '" DUSTVALE_BINARY "' --headless --data-dir \"$D\" --script '" +
        script.string() +
        "' >/dev/null 2>\"$D.err\"; echo \"status=$?\"; echo \"save=$(cat \"$D/" + kSaveFileName +
        "\")\"; echo \"files=$(ls -A \"$D\" | tr '\\n' ' ')\"; grep -c 'Saving error' \"$D.err\"; grep -v '^[A-Za-z]*[:=]' \"$D.err\" | head -3";
    std::vector<std::string> command = {"unshare", "-m", "--propagation", "private", "sh", "-c",
                                        body};
    if (::geteuid() != 0) command.insert(command.begin() + 1, "-r");
    const auto r = runCommand(command);
    if (r.status == 97 || r.out.find("status=") == std::string::npos) return std::nullopt;
    return r.out;
}

TEST_F(Faults, ReadOnlyOrFullDataFolderPlaysOnAndKeepsTheOldSave) {
    const std::string old = serializeState(SharedState{}, GameContext{});
    struct Case {
        const char* name;
        std::string prepare;
    };
    const std::string writeOld = "printf '%s' '" + old + "' > \"$D/" + kSaveFileName + "\"";
    const Case cases[] = {
        {"read-only", writeOld + "; mount -o remount,ro \"$D\""},
        {"full", writeOld + "; dd if=/dev/zero of=\"$D/filler\" bs=1k 2>/dev/null; true"},
    };
    for (const Case& c : cases) {
        const auto report = runOnPrivateTmpfs(data, script, c.prepare);
        if (!report) GTEST_SKIP() << "this machine allows no private tmpfs mount (unshare -m)";
        EXPECT_NE(report->find("status=0\n"), std::string::npos) << c.name << ": " << *report;
        EXPECT_NE(report->find("save=" + old + "\n"), std::string::npos) << c.name << ": " << *report;
        EXPECT_EQ(report->find(".tmp"), std::string::npos) << c.name << ": " << *report;
        // The game tried to save, and said so, at every composition.
        EXPECT_EQ(report->find("\n0\n"), std::string::npos) << c.name << ": " << *report;
    }
}

}  // namespace
}  // namespace dv
