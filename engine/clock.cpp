/*
 * Counts milliseconds from the RealClock's construction on the steady clock, so changes to the
 * system time don't move it.
 */
#include "engine/clock.h"

#include <chrono>

namespace dv {
namespace {
std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

RealClock::RealClock() : origin_(steadyMs()) {}

std::int64_t RealClock::nowMs() const { return steadyMs() - origin_; }

}  // namespace dv
