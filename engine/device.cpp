#include "engine/device.h"

#include <chrono>
#include <ctime>

namespace dv {

Device::Device(DeviceInfo info, std::int64_t startSeconds, std::uint64_t seed, bool realTime)
    : info_(std::move(info)), startSeconds_(startSeconds), realTime_(realTime), rng_(seed) {}

std::int64_t Device::nowSeconds() const {
    if (realTime_) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::seconds>(now).count();
    }
    // Floor division keeps a negative elapsed time (never expected) from rounding up.
    const std::int64_t elapsed = elapsedMs_ >= 0 ? elapsedMs_ / 1000 : -((999 - elapsedMs_) / 1000);
    return startSeconds_ + elapsed;
}

int Device::calendarYear() const {
    const std::time_t t = static_cast<std::time_t>(nowSeconds());
    std::tm utc{};
    if (::gmtime_r(&t, &utc) == nullptr) return 1970;
    return utc.tm_year + 1900;
}

// Both draws are written out rather than taken from <random>'s distributions, whose
// results differ between standard libraries: a seed must replay the same game anywhere.
double Device::random() {
    return static_cast<double>(rng_() >> 11) * 0x1.0p-53;
}

int Device::randomInt(int lo, int hi) {
    if (hi <= lo) return lo;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    // Rejects the top partial block so every value is equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw = rng_();
    while (draw >= limit) draw = rng_();
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(draw % span));
}

}  // namespace dv
