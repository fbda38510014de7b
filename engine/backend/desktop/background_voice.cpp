#include "engine/backend/desktop/background_voice.h"

#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace dv {

struct BackgroundVoice::Shared {
    struct Text {
        std::string text;
        std::string language;
    };
    using Clock = std::chrono::steady_clock;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::optional<Text> pending;
    bool busy = false;
    Clock::time_point busySince;
    bool dropped = false;
    bool stopping = false;
    const Logger* owner;  // null once the voice is gone

    explicit Shared(const Logger& log) : owner(&log) {}

    // Lines of the worker's voice reach the owner's log only while both still care.
    void forward(std::string_view line) const {
        const std::lock_guard lock(mutex);
        if (owner != nullptr && !dropped) owner->line(line);
    }

    void run(const Make& make) {
        const Logger log([this](std::string_view line) { forward(line); });
        std::unique_ptr<Voice> voice;
        bool made = false;
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || pending.has_value(); });
            if (stopping) return;
            const Text text = std::move(*pending);
            pending.reset();
            busy = true;
            busySince = Clock::now();
            lock.unlock();
            if (!made) {
                made = true;
                voice = make ? make(log) : nullptr;
            }
            if (voice) voice->speak(text.text, text.language);
            lock.lock();
            busy = false;
            changed.notify_all();
        }
    }
};

namespace {

// A service that went away turns the next write into SIGPIPE, which would end the
// game; on this thread it only makes the write fail, which the voice reads as the
// service being gone.
void keepBrokenPipesFromKilling() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

}  // namespace

BackgroundVoice::BackgroundVoice(Make make, const Logger& log, std::chrono::milliseconds patience)
    : shared_(std::make_shared<Shared>(log)), patience_(patience) {
    // The thread holds the shared state too, so it may outlive a voice whose service
    // never answers.
    worker_ = std::thread([shared = shared_, make = std::move(make)] {
        keepBrokenPipesFromKilling();
        shared->run(make);
    });
}

BackgroundVoice::~BackgroundVoice() {
    bool stuck = false;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->owner = nullptr;
        stuck = shared_->busy;
        shared_->changed.notify_all();
    }
    // A call in progress may never come back; closing the game must not wait for it.
    if (stuck) {
        worker_.detach();
    } else {
        worker_.join();
    }
}

void BackgroundVoice::speak(const std::string& text, const std::string& language) {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->dropped) return;
    if (shared_->busy && Shared::Clock::now() - shared_->busySince > patience_) {
        shared_->owner->line("speech: the speech service does not answer, speech dropped");
        shared_->dropped = true;
        shared_->pending.reset();
        return;
    }
    shared_->pending = Shared::Text{text, language};
    shared_->changed.notify_all();
}

bool BackgroundVoice::settled(std::chrono::milliseconds within) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, within, [this] {
        return shared_->dropped || (!shared_->busy && !shared_->pending);
    });
}

}  // namespace dv
