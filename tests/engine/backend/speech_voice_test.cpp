// The speech service voice: each text cuts off the one before, the player's
// language where the service has a voice for it, English otherwise.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/backend/desktop/speech_dispatcher_voice.h"

namespace dv {
namespace {

class FakeConnection final : public SpeechConnection {
public:
    // `calls` is held by reference and belongs to the fixture, so the record outlives the
    // connection, which the voice under test owns and may drop.
    FakeConnection(std::vector<std::string>& calls, std::vector<std::string> voices)
        : calls_(calls), voices_(std::move(voices)) {}
    bool cancel() override { return record("cancel"); }
    bool say(const std::string& text) override { return record("say " + text); }
    bool setLanguage(const std::string& code) override { return record("language " + code); }
    // Asking for the voices is not recorded, so the expected lists of calls hold just cancel, say
    // and language.
    std::vector<std::string> voiceLanguages() override { return voices_; }

    // Every call from this one on fails, as on a connection the service closed.
    int failFrom = -1;

private:
    // The call is recorded before it is judged, so a failing one shows up in the list as well.
    // Calls count from 1: with failFrom at 4, three succeed and the fourth returns false.
    bool record(std::string call) {
        calls_.push_back(std::move(call));
        return failFrom < 0 || static_cast<int>(calls_.size()) < failFrom;
    }
    std::vector<std::string>& calls_;
    std::vector<std::string> voices_;
};

struct VoiceTest : testing::Test {
    std::vector<std::string> calls, logged;
    int connections = 0;
    Logger log{[this](std::string_view l) { logged.emplace_back(l); }};
    // Makes a voice whose connections offer the given languages. The factory keeps its own copy of
    // the list and counts how often it is asked, which shows whether the voice reconnects.
    SpeechDispatcherVoice voiceWith(std::vector<std::string> voices) {
        return SpeechDispatcherVoice(
            [this, voices] {
                ++connections;
                return std::make_unique<FakeConnection>(calls, voices);
            },
            log);
    }
};

TEST_F(VoiceTest, EachNewTextCutsOffTheOneBeingSpoken) {
    auto voice = voiceWith({"en-GB"});
    voice.speak("first", "en");
    voice.speak("second", "en");
    // The language is sent once, since the second text has the same one, while a cancel goes
    // before both texts, even the first, when nothing is being spoken yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"language en", "cancel", "say first", "cancel",
                                               "say second"}));
    EXPECT_EQ(connections, 1);
}

// `table` is the language handed to speak(), `chosen` the code the service should receive, and
// `reported` whether falling back to English is logged.
struct LanguageCase {
    const char* table;
    std::vector<std::string> voices;
    const char* chosen;
    bool reported;
};
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.table << " among";
    for (const std::string& voice : c.voices) *os << " " << voice;
}

class VoiceLanguage : public VoiceTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(VoiceLanguage, SpeaksThePlayersLanguageWhereAVoiceExists) {
    auto voice = voiceWith(GetParam().voices);
    voice.speak("one", GetParam().table);
    voice.speak("two", GetParam().table);
    // The language has to be the first call, ahead of the text it applies to.
    EXPECT_EQ(calls.front(), std::string("language ") + GetParam().chosen);
    const std::string line =
        std::string("speech: no voice for ") + GetParam().table + ", speaking English";
    EXPECT_EQ(std::count(logged.begin(), logged.end(), line), GetParam().reported ? 1 : 0)
        << "reported once, not per text";
}

// pt is satisfied by a voice for pt-BR but sent as pt. zhs and ido go by other codes at the
// service, cmn and id. English with no voices listed is still sent as en and not reported, as
// there is nothing to fall back from.
INSTANTIATE_TEST_SUITE_P(
    Tables, VoiceLanguage,
    testing::Values(LanguageCase{"ar", {"en", "ar"}, "ar", false},
                    LanguageCase{"ar", {"en", "de"}, "en", true},
                    LanguageCase{"pt", {"en", "pt-BR"}, "pt", false},
                    LanguageCase{"zhs", {"en", "cmn"}, "cmn", false},
                    LanguageCase{"ido", {"en", "id"}, "id", false},
                    LanguageCase{"en", {}, "en", false}),
    [](const testing::TestParamInfo<LanguageCase>& p) {
        // Test names must be unique, and ar occurs twice in the table, so the chosen code is
        // added: ar_ar and ar_en.
        return std::string(p.param.table) + "_" + p.param.chosen;
    });

TEST_F(VoiceTest, WithoutTheServiceTextsAreDroppedAndNoReconnectIsTried) {
    int tries = 0;
    SpeechDispatcherVoice voice([&tries]() -> std::unique_ptr<SpeechConnection> {
        ++tries;
        // A null connection means the service cannot be reached. The voice has to remember that,
        // or each text would try to connect again.
        return nullptr;
    }, log);
    voice.speak("one", "en");
    voice.speak("two", "en");
    EXPECT_EQ(tries, 1);
}

TEST_F(VoiceTest, AServiceThatFailsACallIsDroppedWithOneLine) {
    FakeConnection* fake = nullptr;
    SpeechDispatcherVoice voice(
        [&]() -> std::unique_ptr<SpeechConnection> {
            ++connections;
            auto c = std::make_unique<FakeConnection>(calls, std::vector<std::string>{"en"});
            // The voice owns the connection and this pointer just borrows it, so it may be used
            // only until the voice drops the connection.
            fake = c.get();
            return c;
        },
        log);
    voice.speak("heard", "en");
    // The first text made three calls, language, cancel and say, so failFrom becomes 4 and the
    // very next call fails, the cancel ahead of "lost".
    fake->failFrom = static_cast<int>(calls.size()) + 1;
    voice.speak("lost", "en");
    const std::size_t callsWhenDropped = calls.size();
    voice.speak("never sent", "en");
    voice.speak("nor this", "ar");
    EXPECT_EQ(calls.size(), callsWhenDropped) << "a dropped service gets no more calls";
    EXPECT_EQ(connections, 1);
    // Compares the whole log: one line for the lost service, and none about a missing Arabic
    // voice, because the last text is dropped before a language is chosen.
    EXPECT_EQ(logged, (std::vector<std::string>{"speech: the speech service went away, speech dropped"}));
}

}  // namespace
}  // namespace dv
