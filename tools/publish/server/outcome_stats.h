#pragma once
// The statistics of the outcome pages: Wilson score intervals for shares, normal
// intervals for means per player, and for the difference between two arms the
// pooled two-proportion z-test (shares) or Welch's z-test (means), two-sided, 95 %.
namespace dv::publish::server {

struct Interval {
    double low = 0, high = 0;
};

// Wilson score interval of `hits` out of `n` (0–1); {0, 0} for n = 0.
Interval wilson(long long hits, long long n);

struct Comparison {
    double difference = 0;  // second minus first
    Interval interval;      // 95 % interval of the difference
    double p = 1;           // two-sided p-value
    bool valid = false;     // false when either arm is empty
};

// Pooled two-proportion z-test of x2/n2 against x1/n1, with the unpooled (Wald)
// interval of the difference.
Comparison compareShares(long long x1, long long n1, long long x2, long long n2);

// A per-player count given as its sum and sum of squares over n players.
struct Moments {
    long long n = 0;
    double sum = 0, squares = 0;
    double mean() const { return n > 0 ? sum / static_cast<double>(n) : 0; }
    double variance() const;  // the sample variance; 0 below two players
};
Interval meanInterval(const Moments& m);
Comparison compareMeans(const Moments& first, const Moments& second);

}  // namespace dv::publish::server
