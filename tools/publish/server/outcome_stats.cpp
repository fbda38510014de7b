/*
 * Turns counts and per-player moments into 95 % intervals and two-sided p-values, with normal
 * approximations rather than exact tests. The functions share no state, so they can be called in
 * any order. A comparison with an empty arm comes back as the default one, whose `valid` is false,
 * and callers must check that before showing its numbers.
 */
#include "tools/publish/server/outcome_stats.h"

#include <algorithm>
#include <cmath>

namespace dv::publish::server {

namespace {

constexpr double kZ95 = 1.959963984540054;

// Both tails of the normal curve at once: z = 1.96 or -1.96 gives about 0.05.
double twoSidedP(double z) { return std::erfc(std::fabs(z) / std::sqrt(2.0)); }

}  // namespace

Interval wilson(long long hits, long long n) {
    if (n <= 0) return {};
    const double nn = static_cast<double>(n), p = static_cast<double>(hits) / nn, z2 = kZ95 * kZ95;
    // The centre is pulled towards one half, so extreme shares keep a real width: 0 of 10 gives 0
    // to about 0.28.
    const double centre = (p + z2 / (2 * nn)) / (1 + z2 / nn);
    const double half = kZ95 * std::sqrt(p * (1 - p) / nn + z2 / (4 * nn * nn)) / (1 + z2 / nn);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

Comparison compareShares(long long x1, long long n1, long long x2, long long n2) {
    Comparison c;
    if (n1 <= 0 || n2 <= 0) return c;
    const double a = static_cast<double>(n1), b = static_cast<double>(n2);
    const double p1 = static_cast<double>(x1) / a, p2 = static_cast<double>(x2) / b;
    c.valid = true;
    c.difference = p2 - p1;
    const double spread = kZ95 * std::sqrt(p1 * (1 - p1) / a + p2 * (1 - p2) / b);
    c.interval = {c.difference - spread, c.difference + spread};
    const double pooled = static_cast<double>(x1 + x2) / (a + b);
    const double se = std::sqrt(pooled * (1 - pooled) * (1 / a + 1 / b));
    // The error is zero when both arms are all misses or all hits; the shares are then equal,
    // hence p = 1.
    c.p = se > 0 ? twoSidedP(c.difference / se) : 1.0;
    return c;
}

double Moments::variance() const {
    if (n < 2) return 0;
    const double nn = static_cast<double>(n);
    // Rounding can push the difference just below zero, and its square root would then be NaN.
    return std::max(0.0, (squares - sum * sum / nn) / (nn - 1));
}

Interval meanInterval(const Moments& m) {
    if (m.n <= 0) return {};
    const double half = kZ95 * std::sqrt(m.variance() / static_cast<double>(m.n));
    return {std::max(0.0, m.mean() - half), m.mean() + half};
}

Comparison compareMeans(const Moments& first, const Moments& second) {
    Comparison c;
    if (first.n <= 0 || second.n <= 0) return c;
    c.valid = true;
    c.difference = second.mean() - first.mean();
    const double se = std::sqrt(first.variance() / static_cast<double>(first.n) +
                                second.variance() / static_cast<double>(second.n));
    c.interval = {c.difference - kZ95 * se, c.difference + kZ95 * se};
    // Without any spread the test cannot divide: equal means give 1, different ones 0.
    c.p = se > 0 ? twoSidedP(c.difference / se) : (c.difference == 0 ? 1.0 : 0.0);
    return c;
}

}  // namespace dv::publish::server
