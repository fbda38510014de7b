// The storage's lines stay few however long a fault lasts and however many
// commits fail: one line when a fault begins, one per interval with what it cost,
// one when it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/publish/server/storage_log.h"

namespace dv {
namespace {

using publish::server::StorageFault;
using publish::server::StorageLog;

struct Fixture {
    long long clock = 1000;
    std::vector<std::string> lines;
    StorageLog log{[this](const std::string& l) { lines.push_back(l); }, [this] { return clock; }, 60};
    bool wrote(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

TEST(StorageLog, AFaultIsOneLineWhileItLastsThenACountPerIntervalAndOneLineAtItsEnd) {
    Fixture f;
    for (int i = 0; i < 50; ++i) {
        f.log.faultSeen(StorageFault::ReadOnly, "attempt to write a readonly database");
        f.log.answeredEmpty();
    }
    f.log.tick();  // the interval has not ended
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_EQ(f.lines[0], "database is read-only, answering reports empty until it can be written again: "
                          "attempt to write a readonly database");
    f.clock += 61;
    f.log.tick();
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[1], "storage still read-only: 50 reports answered empty in the last 61 s");
    f.log.answeredEmpty();
    f.clock += 4;
    f.log.faultEnded();
    f.log.faultEnded();  // nothing under way any more
    ASSERT_EQ(f.lines.size(), 3u);
    EXPECT_EQ(f.lines[2], "database reachable again; storing reports (read-only for 65 s, 51 reports answered empty)");
}

TEST(StorageLog, AnotherKindOfFaultIsNamedAndFailedCommitsAreCountedPerInterval) {
    Fixture f;
    f.log.faultSeen(StorageFault::Full, "disk I/O error");
    f.log.faultSeen(StorageFault::Deleted, "the database file is no longer there");
    for (int i = 0; i < 7; ++i) f.log.commitFailed("disk I/O error");
    ASSERT_EQ(f.lines.size(), 3u);
    EXPECT_EQ(f.lines[0], "disk full, answering reports empty until there is room: disk I/O error");
    EXPECT_EQ(f.lines[1], "database file was deleted, answering reports empty until it is restored: "
                          "the database file is no longer there");
    EXPECT_EQ(f.lines[2], "cannot store reports: disk I/O error");
    f.clock += 60;
    f.log.tick();
    EXPECT_TRUE(f.wrote("cannot store reports: 6 more in the last 60 s; the last: cannot store reports: disk I/O error"));
    // A steady flood gives one line an interval.
    const std::size_t before = f.lines.size();
    f.log.commitFailed("disk I/O error");
    EXPECT_EQ(f.lines.size(), before);
    f.clock += 60;
    f.log.tick();
    EXPECT_TRUE(f.wrote("cannot store reports: 1 more in the last 60 s; the last: cannot store reports: disk I/O error"));
}

}  // namespace
}  // namespace dv
