#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/event_loop.h"

namespace dv {

// Audio that makes no sound: it records every request in order and reports ends
// through the loop after the sound's length. WAV lengths come from the file's own
// header; other files last a fixed second unless a length is registered.
class RecordingAudio final : public Audio {
public:
    static constexpr std::int64_t kDefaultMs = 1000;

    RecordingAudio(EventLoop& loop, std::filesystem::path resourceDir);

    std::int64_t durationMs(const std::string& file) override;
    void play(const std::string& file) override;
    void playWithEnd(const std::string& file, std::function<void()> onEnd) override;

    void registerDuration(const std::string& file, std::int64_t ms) { registered_[file] = ms; }

    struct Play {
        std::string file;
        std::int64_t atMs = 0;  // loop time of the request
        bool withEnd = false;
    };
    const std::vector<Play>& plays() const { return plays_; }
    std::vector<std::string> files() const;  // the played files in order
    void clearPlays() { plays_.clear(); }

private:
    EventLoop& loop_;
    std::filesystem::path resourceDir_;
    std::map<std::string, std::int64_t> registered_;
    std::map<std::string, std::int64_t> known_;
    std::vector<Play> plays_;
};

// Length in milliseconds of PCM data described by a RIFF/WAVE file's header, or
// nullopt when the bytes are not a readable WAV.
std::optional<std::int64_t> wavDurationMs(const std::string& bytes);

}  // namespace dv
