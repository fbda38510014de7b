/*
 * Checks the device's clock, its random numbers, the reading of locale tags and the stored device
 * id. The virtual clock depends only on a start time and the elapsed milliseconds, and the random
 * numbers only on the seed, so runs can be repeated exactly. The id tests work in temporary
 * folders and call persistentDeviceId() repeatedly, since what one call stores decides what the
 * next returns.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <set>
#include <string>

#include "engine/device.h"
#include "engine/files.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

TEST(Device, VirtualClockIsStartPlusWholeElapsedSeconds) {
    // The start is the last second of 2025 in UTC, so one elapsed second is enough to turn the
    // year.
    Device d({}, 1767225599, 1, false);
    EXPECT_EQ(d.nowSeconds(), 1767225599);
    EXPECT_EQ(d.calendarYear(), 2025);
    // Milliseconds are cut off, not rounded: 999 ms still adds 0 seconds.
    d.setElapsedMs(999);
    EXPECT_EQ(d.nowSeconds(), 1767225599);
    d.setElapsedMs(1000);
    EXPECT_EQ(d.nowSeconds(), 1767225600);
    EXPECT_EQ(d.calendarYear(), 2026);  // the year turns in UTC
}

TEST(Device, CalendarYearInUtc) {
    struct Case {
        std::int64_t seconds;
        int year;
    };
    // Besides the epoch, these cover the leap day of 2000, the first second that no longer fits a
    // signed 32-bit value, and a time before 1970, where -1 is still in 1969.
    const Case cases[] = {{0, 1970}, {951825600, 2000}, {2147483648, 2038}, {-1, 1969}};
    for (const Case& c : cases) EXPECT_EQ(Device({}, c.seconds, 1, false).calendarYear(), c.year) << c.seconds;
}

TEST(Device, RealClockFollowsWallTime) {
    Device d({}, 0, 1, true);
    // If it counted, this would shift the clock by 5000 seconds, far beyond the 2 allowed below.
    d.setElapsedMs(5'000'000);  // ignored with real time
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_LE(std::abs(d.nowSeconds() - now), 2);
}

TEST(Device, SeedReplaysTheSameNumbers) {
    Device a({}, 0, 42, false), b({}, 0, 42, false), c({}, 0, 43, false);
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        const int x = a.randomInt(1, 900000);
        EXPECT_EQ(x, b.randomInt(1, 900000));
        differs |= x != c.randomInt(1, 900000);
        const double r = a.random();
        EXPECT_EQ(r, b.random());
        // The result is unused, but the draw keeps c in step with a and b, so that any difference
        // comes from the seed alone.
        c.random();
    }
    EXPECT_TRUE(differs);
}

TEST(Device, RandomNumbersStayInRange) {
    Device d({}, 0, 7, false);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const double r = d.random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        const int n = d.randomInt(-2, 3);
        ASSERT_GE(n, -2);
        ASSERT_LE(n, 3);
        seen.insert(n);
    }
    // The range from -2 to 3 holds six values, and seeing all six in 2000 draws shows that both
    // bounds are inclusive.
    EXPECT_EQ(seen.size(), 6u);  // both ends are reachable
    EXPECT_EQ(d.randomInt(5, 5), 5);
    int negative = 0;
    for (int i = 0; i < 100; ++i) negative += d.randomInt(INT_MIN, INT_MAX) < 0;  // span > INT_MAX
    // About 50 of the 100 draws should be negative. The wide limits catch a range that collapsed
    // to one sign, and the fixed seed keeps the outcome the same on each run.
    EXPECT_GT(negative, 20);
    EXPECT_LT(negative, 80);
}

TEST(LocaleTag, SplitsLanguageScriptAndRegion) {
    struct Case {
        const char* tag;
        const char* language;
        const char* country;
    };
    const Case cases[] = {
        {"en", "en", ""},                   // no region: the country is unknown
        {"de_DE.UTF-8", "de", "DE"},
        {"fr_CA", "fr", "CA"},
        {"fil", "fil", ""},
        {"fil_PH", "fil", "PH"},
        {"zh-Hant", "zh-Hant", ""},
        {"zh-Hans-CN", "zh-Hans", "CN"},
        {"zh_TW", "zh-Hant", "TW"},         // the region implies the script
        {"zh_HK.UTF-8", "zh-Hant", "HK"},
        {"zh_CN", "zh-Hans", "CN"},
        {"zh", "zh", ""},
        {"pt-br", "pt", "BR"},
        {"sr_RS@latin", "sr", "RS"},
        {"es-419", "es", "419"},
        {"C", "en", "US"},                  // not a language: nothing changes
        {"POSIX", "en", "US"},
        {"", "en", "US"},
        {"C.UTF-8", "en", "US"},
    };
    for (const Case& c : cases) {
        // A fresh object for each tag, so that a tag which changes nothing shows the defaults en
        // and US and not the previous case's values.
        DeviceInfo info;
        applyLocaleTag(info, c.tag);
        EXPECT_EQ(info.interfaceLanguage, c.language) << c.tag;
        EXPECT_EQ(info.localeLanguage, c.language) << c.tag;
        EXPECT_EQ(info.localeCountry, c.country) << c.tag;
    }
}

struct DeviceIdFixture : ::testing::Test {
    test::TempDir dir;
    // Exactly 32 lowercase hexadecimal digits; an uppercase letter or a trailing newline fails.
    static bool isHexId(const std::string& id) {
        return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
    }
};

TEST_F(DeviceIdFixture, CreatedOnceThenStable) {
    const std::string first = persistentDeviceId(dir / "docs");
    EXPECT_TRUE(isHexId(first)) << first;
    EXPECT_EQ(persistentDeviceId(dir / "docs"), first);
    EXPECT_NE(persistentDeviceId(dir / "other"), first);
}

TEST_F(DeviceIdFixture, SeedMakesItReproducibleButAStoredIdWins) {
    const std::string seeded = persistentDeviceId(dir / "a", 5);
    EXPECT_EQ(persistentDeviceId(dir / "b", 5), seeded);
    // The stored id wins over the new seed: folder a keeps what seed 5 gave it.
    EXPECT_EQ(persistentDeviceId(dir / "a", 6), seeded);
}

TEST_F(DeviceIdFixture, DamagedFileIsReplacedAndUnwritableDirStillGivesAnId) {
    ASSERT_TRUE(Files::writeAtomic(dir / "device_id.txt", "not an id\n"));
    const std::string id = persistentDeviceId(dir.path());
    EXPECT_TRUE(isHexId(id));
    // The same id again shows that the replacement was written to the file and not just returned.
    EXPECT_EQ(persistentDeviceId(dir.path()), id);

    // A file stands where the folder should be, so the id cannot be stored, yet the caller still
    // gets a valid one.
    ASSERT_TRUE(Files::writeAtomic(dir / "plainfile", ""));
    EXPECT_TRUE(isHexId(persistentDeviceId(dir / "plainfile")));
}

TEST_F(DeviceIdFixture, TemporaryLeftByAKilledCopyIsRemoved) {
    ASSERT_TRUE(Files::writeAtomic(dir / ".device_id.txt.4242.9f3e.tmp", "half"));
    ASSERT_TRUE(Files::writeAtomic(dir / ".other.txt.4242.9f3e.tmp", "not ours"));
    persistentDeviceId(dir.path());
    // Only temporaries named after the id's own file are cleared away; another file's temporary in
    // the same folder stays.
    EXPECT_EQ(Files::list(dir.path()),
              (std::vector<std::string>{".other.txt.4242.9f3e.tmp", "device_id.txt"}));
}

}  // namespace
}  // namespace dv
