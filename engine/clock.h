#pragma once
#include <cstdint>

namespace dv {

// Milliseconds on a monotonic time line. The loop never reads wall time directly,
// so a virtual clock makes every timed behaviour deterministic in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;
};

class VirtualClock final : public Clock {
public:
    std::int64_t nowMs() const override { return now_; }
    void set(std::int64_t ms) { now_ = ms; }
private:
    std::int64_t now_ = 0;
};

class RealClock final : public Clock {
public:
    RealClock();
    std::int64_t nowMs() const override;
private:
    std::int64_t origin_;
};

}  // namespace dv
