#include "engine/backend/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>

#include "engine/recording_audio.h"

namespace dv::sdl {

// Finished channels, filled by the mixer's thread and drained on the loop's.
struct MixerAudio::Shared {
    std::mutex mutex;
    std::vector<int> finished;
    MixerAudio* owner = nullptr;  // loop thread only
};

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkSize = 1024;
constexpr int kInitialChannels = 16;
constexpr int kMoreChannels = 8;

// SDL_mixer's end callback carries no user pointer, so the one open mixer is found
// here. Guarded because the callback runs on the mixer's thread.
std::mutex gActiveMutex;
MixerAudio::Shared* gActive = nullptr;

void channelFinished(int channel) {
    const std::lock_guard<std::mutex> lock(gActiveMutex);
    if (!gActive) return;
    const std::lock_guard<std::mutex> queueLock(gActive->mutex);
    gActive->finished.push_back(channel);
}

int bytesPerSample(Uint16 format) { return SDL_AUDIO_BITSIZE(format) / 8; }

// Length without a device: a WAV's own header, otherwise an estimate.
std::int64_t lengthFromFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return 0;
    std::string head(64 * 1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (const auto ms = wavDurationMs(head)) return *ms;
    return RecordingAudio::kDefaultMs;
}

}  // namespace

MixerAudio::MixerAudio(EventLoop& loop, std::filesystem::path resourceDir, const Logger* log)
    : loop_(loop), resourceDir_(std::move(resourceDir)), log_(log),
      shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
    audioSubsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (audioSubsystem_ &&
        Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, kChunkSize) == 0) {
        int freq = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&freq, &format, &channels);
        bytesPerSecond_ = freq * channels * bytesPerSample(format);
        deviceOpen_ = bytesPerSecond_ > 0;
    }
    if (!deviceOpen_) {
        if (log_) log_->line(std::string("AUDIO: no sound device, playing silently: ") + SDL_GetError());
        // Closed again: SDL's audio subsystem would otherwise keep a thread probing
        // for sound cards every second while the game plays silently.
        if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioSubsystem_ = false;
        return;
    }
    channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)));
    {
        const std::lock_guard<std::mutex> lock(gActiveMutex);
        gActive = shared_.get();
    }
    Mix_ChannelFinished(channelFinished);
    // The poller may outlive this object inside the loop; it checks the owner first.
    loop_.addPoller([shared = shared_] {
        if (!shared->owner) return false;
        shared->owner->deliverEnds();
        return true;
    });
}

MixerAudio::~MixerAudio() {
    shared_->owner = nullptr;
    if (deviceOpen_) {
        Mix_ChannelFinished(nullptr);
        {
            const std::lock_guard<std::mutex> lock(gActiveMutex);
            if (gActive == shared_.get()) gActive = nullptr;
        }
        Mix_HaltChannel(-1);
        for (auto& [file, sound] : sounds_) {
            if (sound.chunk) Mix_FreeChunk(sound.chunk);
        }
        Mix_CloseAudio();
    }
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const MixerAudio::Sound& MixerAudio::load(const std::string& file) {
    if (const auto it = sounds_.find(file); it != sounds_.end()) return it->second;
    Sound sound;
    const std::filesystem::path path = resourceDir_ / file;
    if (deviceOpen_) {
        sound.chunk = Mix_LoadWAV(path.string().c_str());
        if (sound.chunk) {
            sound.ms = static_cast<std::int64_t>(sound.chunk->alen) * 1000 / bytesPerSecond_;
        } else if (log_) {
            log_->line("AUDIO: cannot load " + file + ": " + Mix_GetError());
        }
    } else {
        sound.ms = lengthFromFile(path);
    }
    return sounds_.emplace(file, sound).first->second;
}

std::int64_t MixerAudio::durationMs(const std::string& file) { return load(file).ms; }

int MixerAudio::freeChannel() {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        if (!channels_[i].busy) return static_cast<int>(i);
    }
    const int before = static_cast<int>(channels_.size());
    channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(before + kMoreChannels)));
    return static_cast<int>(channels_.size()) > before ? before : -1;
}

bool MixerAudio::start(const std::string& file, std::function<void()> onEnd) {
    const Sound& sound = load(file);
    if (!sound.chunk) return false;
    // Only a channel whose last end was delivered is used, so a finish reported by the
    // mixer always belongs to the sound this object started there.
    const int ch = freeChannel();
    if (ch < 0) return false;
    if (Mix_PlayChannel(ch, sound.chunk, 0) != ch) {
        if (log_) log_->line("AUDIO: cannot play " + file + ": " + Mix_GetError());
        return false;
    }
    channels_[static_cast<std::size_t>(ch)] = Channel{true, std::move(onEnd)};
    return true;
}

void MixerAudio::play(const std::string& file) {
    if (deviceOpen_) start(file, nullptr);
}

void MixerAudio::playWithEnd(const std::string& file, std::function<void()> onEnd) {
    if (deviceOpen_) {
        if (start(file, onEnd)) return;
        if (onEnd) loop_.post(std::move(onEnd));
        return;
    }
    // Silent: the end comes when the sound would have ended.
    const std::int64_t ms = load(file).ms;
    if (onEnd) loop_.after(ms, std::move(onEnd));
}

void MixerAudio::deliverEnds() {
    std::vector<int> finished;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        finished.swap(shared_->finished);
    }
    std::vector<std::function<void()>> ends;
    for (const int ch : finished) {
        if (ch < 0 || ch >= static_cast<int>(channels_.size())) continue;
        Channel& c = channels_[static_cast<std::size_t>(ch)];
        if (c.onEnd) ends.push_back(std::move(c.onEnd));
        c = Channel{};
    }
    // After the bookkeeping: an end may start the next sound.
    for (auto& end : ends) end();
}

}  // namespace dv::sdl
