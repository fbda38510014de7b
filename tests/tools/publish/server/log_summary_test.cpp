// Repeated log lines: the first of each kind is written, the rest are counted and
// summed up once per interval.
#include "tools/publish/server/log_summary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace dv {
namespace {

using publish::server::LogSummary;

// Collects the lines a LogSummary writes, so the tests can compare them with what was noted. The
// sink appends under a mutex and copy() reads under the same one, which matters where the
// summary's own thread writes. The other tests turn that thread off and read the lines directly.
// The sink keeps a pointer to this object, so it must outlive the log that uses it.
struct Written {
    std::mutex mutex;
    std::vector<std::string> lines;
    LogSummary::Sink sink() {
        return [this](const std::string& line) {
            const std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line);
        };
    }
    std::vector<std::string> copy() {
        const std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
};

TEST(LogSummary, AFloodOfOneKindGivesOneLinePerIntervalWithItsCount) {
    Written out;
    long long now = 0;
    // With false no thread runs, so lines appear only from calls made here, at times set through
    // now.
    LogSummary log(out.sink(), 60000, false, [&] { return now; });
    // Only i = 0 is written; the other 999 are held. The last is i = 999, and 999 % 7 = 5 gives
    // the address ending in 5.
    for (int i = 0; i < 1000; ++i) log.note("bad connection", "bad connection from 127.0.0." + std::to_string(i % 7));
    log.note("failed login", "failed login from 127.0.0.9");
    EXPECT_EQ(out.lines, (std::vector<std::string>{"bad connection from 127.0.0.0", "failed login from 127.0.0.9"}));

    now = 59999;
    log.flushDue();
    EXPECT_EQ(out.lines.size(), 2u) << "nothing before the interval ends";

    now = 60000;
    // The first of these finds the interval over and writes the 999 held; all five then count
    // towards the next line.
    for (int i = 0; i < 5; ++i) log.note("bad connection", "bad connection from 127.0.0.1");
    ASSERT_EQ(out.lines.size(), 3u);
    EXPECT_EQ(out.lines[2], "bad connection: 999 more in the last 60 s; the last: bad connection from 127.0.0.5");

    now = 120000;
    log.flushDue();
    ASSERT_EQ(out.lines.size(), 4u) << "a steady flood keeps one line per interval";
    EXPECT_EQ(out.lines[3], "bad connection: 5 more in the last 60 s; the last: bad connection from 127.0.0.1");
}

TEST(LogSummary, AKindThatWentQuietIsWrittenAtOnceWhenItComesBack) {
    Written out;
    long long now = 0;
    LogSummary log(out.sink(), 1000, false, [&] { return now; });
    log.note("disk full", "disk full");
    now = 5000;
    log.note("disk full", "disk full again");
    // One millisecond after a written line, so this one is held; the check runs before the
    // destructor would write it.
    now = 5001;
    log.note("disk full", "disk full once more");
    EXPECT_EQ(out.lines, (std::vector<std::string>{"disk full", "disk full again"}));
}

TEST(LogSummary, CountsStillHeldAreWrittenOnDestruction) {
    Written out;
    {
        LogSummary log(out.sink(), 60000, false);
        log.note("k", "one");
        log.note("k", "two");
    }
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_TRUE(out.lines[1].starts_with("k: 1 more in the last ")) << out.lines[1];
    EXPECT_TRUE(out.lines[1].ends_with("the last: two")) << out.lines[1];
}

TEST(LogSummary, ItsOwnThreadWritesTheCountWhenTheFloodStops) {
    Written out;
    LogSummary log(out.sink(), 50);
    log.note("k", "one");
    log.note("k", "two");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ends as soon as the second line is there; the five seconds only bound a failing run.
    while (out.copy().size() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(out.copy().size(), 2u);
    EXPECT_TRUE(out.copy()[1].starts_with("k: 1 more")) << out.copy()[1];
}

}  // namespace
}  // namespace dv
