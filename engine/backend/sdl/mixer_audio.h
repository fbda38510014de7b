#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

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

    struct Shared;  // state reached from the mixer thread

private:
    struct Sound {
        Mix_Chunk* chunk = nullptr;
        std::int64_t ms = 0;
        bool loaded = false;
    };
    Sound& load(const std::string& file);
    int start(const std::string& file);  // channel, or -1

    EventLoop& loop_;
    std::filesystem::path resourceDir_;
    const Logger* log_;
    bool deviceOpen_ = false;
    int freq_ = 0;
    std::uint16_t format_ = 0;
    int channels_ = 0;
    std::map<std::string, Sound> sounds_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace dv::sdl
