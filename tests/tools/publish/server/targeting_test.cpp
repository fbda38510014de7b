// Who a target admits, how shares and start times are read, and the statistics the
// outcome pages print, against values worked out by hand.
#include <gtest/gtest.h>

#include "tools/publish/server/outcome_stats.h"
#include "tools/publish/server/targeting.h"

namespace dv {
namespace {

using namespace publish::server;

// Checks the pure functions behind targeting and the outcome pages, with no server or database:
// admits() decides on one audience at a given time, the parsers turn command texts into numbers
// and lists, and the statistics compare two groups. Targets start from the default, which admits
// everyone, and this helper changes just the fields a case is about.
Target with(void (*set)(Target&)) {
    Target t;
    set(t);
    return t;
}

TEST(Targeting, ListsStartTimeShareAndArmsEachNarrowWhoIsAdmitted) {
    const Audience fr{"qx.dv1", "device-1", "amazon", "FR", "fr", "6"};
    Target experiment;
    experiment.experiment = "ads";
    experiment.arms = 2;
    // The arm is computed, not written down, so the cases hold whichever arm the device draws; 1 -
    // arm then gives the other one.
    experiment.arm = experimentArm("qx.dv1", "ads", fr.device, kWholeShare, 2);
    Target otherArm = experiment;
    otherArm.arm = 1 - experiment.arm;
    Target wholeExperiment = experiment;
    // Arm -1 means any arm of the experiment.
    wholeExperiment.arm = -1;
    struct Case {
        const char* what;
        Target target;
        bool admitted;
    };
    const Case cases[] = {
        {"everyone", {}, true},
        {"its market", with([](Target& t) { t.markets = {"googleplay", "amazon"}; }), true},
        {"another market", with([](Target& t) { t.markets = {"googleplay"}; }), false},
        {"its country and language", with([](Target& t) { t.countries = {"FR"}, t.languages = {"fr", "de"}; }), true},
        {"another language", with([](Target& t) { t.languages = {"de"}; }), false},
        {"another build", with([](Target& t) { t.builds = {"7"}; }), false},
        {"started", with([](Target& t) { t.startsAt = 1000; }), true},
        {"not yet started", with([](Target& t) { t.startsAt = 1001; }), false},
        {"no share", with([](Target& t) { t.shareBp = 0; }), false},
        {"its arm", experiment, true},
        {"the other arm", otherArm, false},
        {"all of the experiment", wholeExperiment, true},
    };
    // The last argument is the current time: a start at 1000 is admitted, one at 1001 is not.
    for (const Case& c : cases) EXPECT_EQ(admits(c.target, fr, 4, 1000), c.admitted) << c.what;
}

TEST(Targeting, ShareAndStartTimeTextsAreReadStrictly) {
    // Shares are held in hundredths of a percent, so "12.5" is 1250 and more than two decimals
    // cannot be represented.
    EXPECT_EQ(parseShare("30"), 3000);
    EXPECT_EQ(parseShare("12.5"), 1250);
    EXPECT_EQ(parseShare("0.25"), 25);
    EXPECT_EQ(parseShare("100"), kWholeShare);
    for (const char* bad : {"", "101", "-5", "1.234", "ten", "5%", "1e2"}) EXPECT_FALSE(parseShare(bad)) << bad;
    EXPECT_EQ(shareText(1250), "12.5 %");
    EXPECT_EQ(parseStartTime("1798000000"), 1798000000);
    EXPECT_EQ(parseStartTime("2027-01-05T12:00"), 1799150400);
    EXPECT_EQ(parseStartTime("2027-01-05 12:00:30Z"), 1799150430);
    // Dates that do not exist are refused, not rolled over into the next month.
    for (const char* bad : {"2027-02-31T10:00", "2027-01-05", "tomorrow", "2027-13-01 00:00"})
        EXPECT_FALSE(parseStartTime(bad)) << bad;
    // Blanks are trimmed, and empty and repeated entries dropped.
    EXPECT_EQ(splitList(" en, fr,,en "), (std::vector<std::string>{"en", "fr"}));
}

TEST(OutcomeStatistics, IntervalsAndTestsGiveTheTextbookValues) {
    const Interval half = wilson(50, 100);
    EXPECT_NEAR(half.low, 0.4038, 1e-4);
    EXPECT_NEAR(half.high, 0.5962, 1e-4);
    const Interval none = wilson(0, 20);  // never below zero, and not empty at the edge
    EXPECT_EQ(none.low, 0);
    EXPECT_NEAR(none.high, 0.1611, 1e-4);

    // 40 of 100 against 60 of 100: pooled z = 2.828, p = 0.0047.
    const Comparison shares = compareShares(40, 100, 60, 100);
    // The difference is second minus first, 0.6 - 0.4. The test pools the groups, but the interval
    // uses the unpooled error, sqrt(2 * 0.24 / 100) = 0.069282.
    ASSERT_TRUE(shares.valid);
    EXPECT_NEAR(shares.difference, 0.2, 1e-9);
    EXPECT_NEAR(shares.p, 0.00468, 1e-5);
    EXPECT_NEAR(shares.interval.low, 0.2 - 1.96 * 0.069282, 1e-3);
    // A group of nobody has no share to compare.
    EXPECT_FALSE(compareShares(1, 10, 0, 0).valid);

    // Starts per player: {1, 2, 3} against {2, 3, 4}.
    const Moments a{3, 6, 14}, b{3, 9, 29};
    // Moments holds count, sum and sum of squares, so the variance is (14 - 36 / 3) / 2 = 1.
    EXPECT_NEAR(a.variance(), 1.0, 1e-9);
    const Comparison means = compareMeans(a, b);
    EXPECT_NEAR(means.difference, 1.0, 1e-9);
    EXPECT_NEAR(means.p, 0.2207, 1e-4);  // z = 1 / sqrt(2/3)
}

}  // namespace
}  // namespace dv
