/*
 * Checks where logged lines go: a logger built without a sink writes each to standard error with a
 * line break added, while a custom sink gets the bare text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace dv
