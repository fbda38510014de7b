// The whole game played through the real program in every language of the message
// tables: the tour script reaches the end screen, and no message on the board is ever
// a missing text ("INVALID" followed by its id).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> languages() {
    std::vector<std::string> codes;
    for (const std::string& name : Files::list(fs::path(DUSTVALE_SOURCE_DIR) / "content/messages")) {
        if (fs::path(name).extension() == ".txt") codes.push_back(fs::path(name).stem().string());
    }
    return codes;
}

// The tour without its pictures, printing the state after every step.
std::string tourWithPrints() {
    const auto tour = Files::read(fs::path(DUSTVALE_SOURCE_DIR) / "scripts/rooms-tour.txt");
    std::istringstream in(tour.value_or(""));
    std::string out, line;
    while (std::getline(in, line)) {
        if (line.rfind("shot ", 0) == 0) continue;
        out += line + "\n";
        if (line.rfind("tap ", 0) == 0 || line.rfind("alert ", 0) == 0 ||
            line.rfind("wait ", 0) == 0) {
            out += "print\n";
        }
    }
    return out;
}

class LanguageWalkthrough : public testing::TestWithParam<std::string> {};

TEST_P(LanguageWalkthrough, ReachesTheEndWithoutAMissingText) {
    const test::TempDir dir;
    const fs::path script = dir.path() / "tour.txt";
    ASSERT_TRUE(Files::writeAtomic(script, tourWithPrints()));
    const auto r = test::runProgram({"--headless", "--seed", "1", "--lang", GetParam(), "--data-dir",
                               (dir.path() / "data").string(), "--script", script.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("INVALID"), std::string::npos)
        << r.out.substr(r.out.find("INVALID") > 300 ? r.out.find("INVALID") - 300 : 0, 600);
    const auto lastLine = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_EQ(lastLine.rfind("view=220 ", 0), 0u) << lastLine;
}

INSTANTIATE_TEST_SUITE_P(EveryTable, LanguageWalkthrough, testing::ValuesIn(languages()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace dv
