// The player's choices through the real program: what the keys change in one
// headless run is in force in the next, and only in the player's own file.
#include <gtest/gtest.h>

#include <string>

#include "engine/files.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

class PlayerChoices : public testing::Test {
protected:
    test::ProgramResult run(const std::string& script, bool withConfig = true) {
        const fs::path file = dir / "script.txt";
        Files::writeAtomic(file, script);
        std::vector<std::string> args{"--headless", "--seed", "1", "--script", file.string()};
        if (withConfig) args.insert(args.end(), {"--config-dir", config.string()});
        return test::runProgram(args);
    }
    const fs::path shipped = fs::path(DUSTVALE_RESOURCE_DIR) / "settings" / "dustvale.toml";
    test::TempDir dir;
    const fs::path config = dir / "config";
};

TEST_F(PlayerChoices, CaptionsAndSpeechChosenInOneRunAreInForceInTheNext) {
    const auto shippedBefore = Files::read(shipped);
    ASSERT_TRUE(shippedBefore);

    const auto first = run("key C\nkey F2\nwait 100\n");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("CAPTIONS: hover"), std::string::npos) << first.err;
    const std::string kept = Files::read(config / "settings.toml").value_or("");
    EXPECT_NE(kept.find("captions = \"hover\""), std::string::npos) << kept;
    EXPECT_NE(kept.find("speech = true"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("salt"), std::string::npos) << "the salts stay in the shipped file";

    // Speaks from the start with no F2, and C goes on from "hover".
    const auto second = run("wait 4500\nwait 2800\nkey Right\nkey C\n");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err.find("speech: on"), std::string::npos) << "no key switched it on";
    EXPECT_NE(second.err.find("speak: "), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("CAPTIONS: off"), std::string::npos) << second.err;

    EXPECT_EQ(Files::read(shipped), shippedBefore);
}

TEST_F(PlayerChoices, AHeadlessRunWithoutAConfigFolderKeepsNothing) {
    const auto r = run("key C\nkey F2\n", /*withConfig=*/false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("the player's choices are kept in"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(config));
}

}  // namespace
}  // namespace dv
