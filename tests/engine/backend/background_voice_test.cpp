// Speech on its own thread: the game never waits for the speech service, only the
// newest text waits its turn, and a service stuck in a call is dropped.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "engine/backend/desktop/background_voice.h"

namespace dv {
namespace {

using std::chrono::milliseconds;

// A voice whose calls wait until the test lets them through.
struct Gate {
    // Guards all the fields below, which the test thread and the worker both use.
    std::mutex mutex;
    std::condition_variable changed;
    // Never set back to false: after let(), later calls pass straight through.
    bool open = false;
    // Counts calls begun, whereas spoken holds only those that got through the gate.
    int entered = 0;
    std::vector<std::string> spoken;

    void let() {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    // Returns false after ten seconds, so a call that never comes fails the test instead of
    // hanging it.
    bool waitEntered(int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return entered >= n; });
    }
};

class GatedVoice final : public Voice {
public:
    // Sharing ownership keeps the gate alive for a worker still stuck in a call after the test has
    // let go of it.
    explicit GatedVoice(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    void speak(const std::string& text, const std::string&) override {
        std::unique_lock lock(gate_->mutex);
        ++gate_->entered;
        // Tells waitEntered() that the worker is inside the call. The wait below then releases the
        // mutex, so the test can still take it to open the gate.
        gate_->changed.notify_all();
        gate_->changed.wait(lock, [this] { return gate_->open; });
        gate_->spoken.push_back(text);
    }

private:
    std::shared_ptr<Gate> gate_;
};

struct BackgroundVoiceTest : testing::Test {
    // Lines may be logged from the worker as well as from the test's own thread.
    std::mutex logMutex;
    std::vector<std::string> logged;
    Logger log{[this](std::string_view l) {
        const std::lock_guard lock(logMutex);
        logged.emplace_back(l);
    }};
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    BackgroundVoice::Make gated() {
        // Captures a copy of the pointer and not the fixture, so the maker can run on another
        // thread without depending on the fixture's lifetime.
        return [gate = gate](const Logger&) { return std::make_unique<GatedVoice>(gate); };
    }
};

TEST_F(BackgroundVoiceTest, OnlyTheNewestTextWaitsWhileOneIsBeingSpoken) {
    // An hour of patience, so that the held call is not taken for a stuck one.
    BackgroundVoice voice(gated(), log, std::chrono::hours(1));
    voice.speak("first", "en");
    // Needed before the next text: until "first" is in the voice it is itself the waiting text,
    // and "second" could replace it.
    ASSERT_TRUE(gate->waitEntered(1));
    voice.speak("second", "en");  // returns at once although the voice is held up
    voice.speak("third", "en");
    gate->let();
    ASSERT_TRUE(voice.settled(std::chrono::seconds(10)));
    EXPECT_EQ(gate->spoken, (std::vector<std::string>{"first", "third"}));
    EXPECT_TRUE(logged.empty());
}

TEST_F(BackgroundVoiceTest, AServiceStuckInACallIsDroppedWithOneLine) {
    const milliseconds patience(20);
    auto voice = std::make_unique<BackgroundVoice>(gated(), log, patience);
    voice->speak("never answered", "en");
    ASSERT_TRUE(gate->waitEntered(1));
    // Three times the patience, 60 ms, so the call is well overdue when the next text arrives.
    std::this_thread::sleep_for(patience * 3);
    voice->speak("dropped", "en");
    voice->speak("dropped too", "en");
    EXPECT_EQ(logged,
              (std::vector<std::string>{"speech: the speech service does not answer, speech dropped"}));
    // Closing the game does not wait for the stuck call either.
    voice.reset();
    // Opened only after the voice is gone; had closing waited for the call, the line above would
    // not have returned. The count of 1 shows that neither dropped text reached the voice.
    gate->let();
    EXPECT_EQ(gate->entered, 1);
}

TEST_F(BackgroundVoiceTest, TheVoiceIsMadeOnTheWorkerAndItsLinesReachTheLog) {
    std::thread::id madeOn;
    BackgroundVoice voice(
        [&](const Logger& workerLog) -> std::unique_ptr<Voice> {
            madeOn = std::this_thread::get_id();
            workerLog.line("speech: cannot reach the speech service (speech-dispatcher)");
            // With no voice to speak through, the text must still count as dealt with, or
            // settled() below would time out.
            return nullptr;
        },
        log);
    voice.speak("text", "en");
    ASSERT_TRUE(voice.settled(std::chrono::seconds(10)));
    // An unset thread id would differ as well; it is the logged line below that shows the maker
    // ran.
    EXPECT_NE(madeOn, std::this_thread::get_id());
    EXPECT_EQ(logged,
              (std::vector<std::string>{"speech: cannot reach the speech service (speech-dispatcher)"}));
}

}  // namespace
}  // namespace dv
