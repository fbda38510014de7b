#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/event_loop.h"
#include "engine/logger.h"

struct Mix_Chunk;

namespace dv::sdl {

// Sound through SDL2_mixer: chunks decoded once per file and kept, each play on a
// free channel. End notifications come from the mixer's thread and are handed to
// the loop through a poller. Without an audio device every call still works: the
// end arrives by timer after the file's length.
class MixerAudio final : public Audio {
public:
    MixerAudio(EventLoop& loop, std::filesystem::path resourceDir, const Logger* log = nullptr);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    bool deviceOpen() const { return deviceOpen_; }

    std::int64_t durationMs(const std::string& file) override;
    void play(const std::string& file) override;
    void playWithEnd(const std::string& file, std::function<void()> onEnd) override;

    struct Shared;  // what the mixer's thread may touch

private:
    struct Sound {
        Mix_Chunk* chunk = nullptr;
        std::int64_t ms = 0;
    };
    struct Channel {
        bool busy = false;  // playing, or its end not yet handed to the loop
        std::function<void()> onEnd;
    };
    const Sound& load(const std::string& file);
    // Starts file on a channel whose previous end has been handled; false on failure.
    bool start(const std::string& file, std::function<void()> onEnd);
    int freeChannel();
    void deliverEnds();

    EventLoop& loop_;
    std::filesystem::path resourceDir_;
    const Logger* log_;
    bool audioSubsystem_ = false;
    bool deviceOpen_ = false;
    int bytesPerSecond_ = 0;
    std::map<std::string, Sound> sounds_;
    std::vector<Channel> channels_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace dv::sdl
