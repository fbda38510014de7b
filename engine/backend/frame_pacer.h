#pragma once
#include <cstdint>

namespace dv {

// Spaces presented frames at least one display refresh apart. Presenting is not
// trusted to wait for the refresh (vsync may be off, ignored or unsupported), so the
// loop asks here when the next frame may go out and sleeps until then itself.
class FramePacer {
public:
    explicit FramePacer(int refreshHz) { setRefresh(refreshHz); }

    // Unknown rates (0 or less) count as 60 Hz.
    void setRefresh(int refreshHz) {
        const std::int64_t hz = refreshHz > 0 ? refreshHz : 60;
        intervalUs_ = (1'000'000 + hz - 1) / hz;  // rounded up: never faster than the display
    }
    std::int64_t intervalUs() const { return intervalUs_; }

    bool ready(std::int64_t nowUs) const { return !any_ || nowUs >= nextFrameUs(); }
    // Earliest moment the next frame may be presented.
    std::int64_t nextFrameUs() const { return any_ ? lastUs_ + intervalUs_ : 0; }
    void presented(std::int64_t nowUs) {
        lastUs_ = nowUs;
        any_ = true;
    }

private:
    std::int64_t intervalUs_ = 16'667;
    std::int64_t lastUs_ = 0;
    bool any_ = false;
};

}  // namespace dv
