#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace dv {

// Sound playback. Files are resource-relative names ("core/click_x.wav").
class Audio {
public:
    virtual ~Audio() = default;
    // Length of the sound in milliseconds, 0 when it cannot be loaded.
    virtual std::int64_t durationMs(const std::string& file) = 0;
    virtual void play(const std::string& file) = 0;
    // onEnd arrives through the event loop once playback has finished (or at once,
    // on a later turn, when the file cannot be played).
    virtual void playWithEnd(const std::string& file, std::function<void()> onEnd) = 0;
};

}  // namespace dv
