#include "engine/logger.h"

#include <cstdio>

namespace dv {

namespace {

// One write per line so lines from a crash or another writer never interleave mid-line.
void writeToStandardError(std::string_view text) {
    std::string lineWithBreak;
    lineWithBreak.reserve(text.size() + 1);
    lineWithBreak.append(text).push_back('\n');
    std::fwrite(lineWithBreak.data(), 1, lineWithBreak.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

Logger::Logger() : sink_(writeToStandardError) {}

}  // namespace dv
