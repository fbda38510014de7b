// What every program of the project answers, as a packager and a shell user expect:
// --help on standard output with status 0, --version naming the program, and a
// refusal with status 2 and its reason on standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

struct Program {
    const char* name;
    const char* binary;
    std::vector<std::string> prefix;  // the subcommand, if any
};

const std::vector<Program>& programs() {
    static const std::vector<Program> all{
        {"dustvale", DUSTVALE_BINARY, {}},
        {"dustvale-publish", DUSTVALE_PUBLISH_BINARY, {}},
        {"serve", DUSTVALE_PUBLISH_BINARY, {"serve"}},
        {"server", DUSTVALE_PUBLISH_BINARY, {"server"}},
        {"passwd", DUSTVALE_PUBLISH_BINARY, {"passwd"}},
        {"demo_art", DUSTVALE_DEMO_ART_BINARY, {}},
        {"dustvale_artgen", DUSTVALE_ARTGEN_BINARY, {}},
    };
    return all;
}

std::vector<std::string> command(const Program& p, std::vector<std::string> args) {
    std::vector<std::string> argv{p.binary};
    argv.insert(argv.end(), p.prefix.begin(), p.prefix.end());
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

TEST(ProgramConventions, HelpGoesToStandardOutputWithStatusZero) {
    for (const Program& p : programs()) {
        const auto r = test::runCommand(command(p, {"--help"}));
        EXPECT_EQ(r.status, 0) << p.name << ": " << r.err;
        EXPECT_NE(r.out.find("sage: "), std::string::npos) << p.name << ": " << r.out;
        EXPECT_EQ(r.err, "") << p.name;
    }
}

TEST(ProgramConventions, VersionNamesTheProgram) {
    for (const Program& p : programs()) {
        if (!p.prefix.empty()) continue;  // the version is the program's, not a command's
        const auto r = test::runCommand(command(p, {"--version"}));
        EXPECT_EQ(r.status, 0) << p.name;
        EXPECT_EQ(r.out.rfind(std::string(p.name) + " ", 0), 0u) << p.name << ": " << r.out;
    }
}

TEST(ProgramConventions, WhatCannotBeTakenIsRefusedWithStatusTwoAndAReason) {
    for (const Program& p : programs()) {
        const auto r = test::runCommand(command(p, {"--frobnicate"}));
        EXPECT_EQ(r.status, 2) << p.name;
        EXPECT_NE(r.err.find("frobnicate"), std::string::npos) << p.name << ": " << r.err;
    }
    const auto none = test::runCommand({DUSTVALE_PUBLISH_BINARY});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no command given"), std::string::npos) << none.err;
}

TEST(ProgramConventions, DemoArtHelpWritesNothing) {
    const test::TempDir dir;
    const auto r = test::runCommand({"sh", "-c", std::string("cd '") + dir.path().string() + "' && exec '" +
                                                     DUSTVALE_DEMO_ART_BINARY + "' --help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no folder named --help";
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

// passwd with nothing on standard input refuses, saying why (and not that two
// entries differ), and changes nothing; a short one is refused in the release tests.
TEST(ProgramConventions, PasswdWithNoEntryIsRefusedWithItsOwnReason) {
    const test::TempDir dir;
    const auto settings = dir / "server.toml";
    const std::string shipped = Files::read(DUSTVALE_SOURCE_DIR "/docs/publisher-server.toml").value_or("");
    ASSERT_FALSE(shipped.empty());
    ASSERT_TRUE(Files::writeAtomic(settings, shipped));
    const auto r = test::runCommand({"sh", "-c", "exec \"$0\" passwd --settings \"$1\" </dev/null",
                                     DUSTVALE_PUBLISH_BINARY, settings.string()});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("no password given; nothing changed"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("differ"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace dv
