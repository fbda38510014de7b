#pragma once
// Speech on a thread of its own, so a speech service that is slow, stuck or gone
// never holds up the game.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/backend/narrator.h"
#include "engine/logger.h"

namespace dv {

// How long one call of the speech service may take before the service counts as
// no longer answering. Its replies take milliseconds; starting it takes about a second.
inline constexpr std::chrono::milliseconds kSpeechPatience{3000};

// Hands each text to another voice on a worker thread and returns at once. Only the
// newest text waits its turn: a newer one replaces it, as it would cut it off anyway.
// A text that is still being handed over after `patience` means the service stopped
// answering: speech is then dropped for the run, with one log line, and the game
// never waits for the stuck call.
class BackgroundVoice final : public Voice {
public:
    // `make` builds the voice on the worker thread (connecting may block too); the
    // logger it gets forwards lines while this voice lives and speech is not dropped.
    using Make = std::function<std::unique_ptr<Voice>(const Logger&)>;
    BackgroundVoice(Make make, const Logger& log,
                    std::chrono::milliseconds patience = kSpeechPatience);
    ~BackgroundVoice() override;
    BackgroundVoice(const BackgroundVoice&) = delete;
    BackgroundVoice& operator=(const BackgroundVoice&) = delete;

    void speak(const std::string& text, const std::string& language) override;

    // True once every text handed over has been passed on (false after `within`).
    bool settled(std::chrono::milliseconds within) const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::chrono::milliseconds patience_;
    std::thread worker_;
};

}  // namespace dv
