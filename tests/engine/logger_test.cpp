#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log_text.h"
#include "engine/logger.h"

namespace dv {
namespace {

TEST(Logger, DefaultSinkWritesWholeLinesToStandardError) {
    ::testing::internal::CaptureStderr();
    const Logger log;
    log.line("BACKBONE: Call home worked!");
    log.line("");
    log.line("NEWS: two");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "BACKBONE: Call home worked!\n\nNEWS: two\n");
}

TEST(Logger, CustomSinkReceivesLinesWithoutBreaks) {
    std::vector<std::string> lines;
    // A string_view does not own its characters, so each line is copied into a string to be kept.
    Logger log([&](std::string_view s) { lines.emplace_back(s); });
    log.line("ADS: a");
    log.setSink(nullptr);
    log.line("dropped");  // no sink: silently nothing
    EXPECT_EQ(lines, std::vector<std::string>{"ADS: a"});
}

TEST(LoggedName, LongNamesAreCutOnACharacterWithTheirLength) {
    struct Case {
        std::string name;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"news1/a.png", "news1/a.png"},
        {std::string(80, 'n'), std::string(80, 'n')},
        {std::string(65000, 'n'), std::string(80, 'n') + "... (65000 bytes)"},
        // "é" is two bytes: the cut goes before it, not through it.
        {std::string(79, 'n') + "\u00e9" + std::string(10, 'n'), std::string(79, 'n') + "... (91 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(loggedName(c.name), c.want) << c.name.size();
}

}  // namespace
}  // namespace dv
