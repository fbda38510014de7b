// The speech service voice: each text cuts off the one before, the player's
// language where the service has a voice for it, English otherwise.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/backend/speech_dispatcher_voice.h"

namespace dv {
namespace {

class FakeConnection final : public SpeechConnection {
public:
    FakeConnection(std::vector<std::string>& calls, std::vector<std::string> voices)
        : calls_(calls), voices_(std::move(voices)) {}
    void cancel() override { calls_.push_back("cancel"); }
    void say(const std::string& text) override { calls_.push_back("say " + text); }
    void setLanguage(const std::string& code) override { calls_.push_back("language " + code); }
    std::vector<std::string> voiceLanguages() override { return voices_; }

private:
    std::vector<std::string>& calls_;
    std::vector<std::string> voices_;
};

struct VoiceTest : testing::Test {
    std::vector<std::string> calls, logged;
    int connections = 0;
    Logger log{[this](std::string_view l) { logged.emplace_back(l); }};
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
    EXPECT_EQ(calls, (std::vector<std::string>{"language en", "cancel", "say first", "cancel",
                                               "say second"}));
    EXPECT_EQ(connections, 1);
}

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
    EXPECT_EQ(calls.front(), std::string("language ") + GetParam().chosen);
    const std::string line =
        std::string("speech: no voice for ") + GetParam().table + ", speaking English";
    EXPECT_EQ(std::count(logged.begin(), logged.end(), line), GetParam().reported ? 1 : 0)
        << "reported once, not per text";
}

INSTANTIATE_TEST_SUITE_P(
    Tables, VoiceLanguage,
    testing::Values(LanguageCase{"ar", {"en", "ar"}, "ar", false},
                    LanguageCase{"ar", {"en", "de"}, "en", true},
                    LanguageCase{"pt", {"en", "pt-BR"}, "pt", false},
                    LanguageCase{"zhs", {"en", "cmn"}, "cmn", false},
                    LanguageCase{"ido", {"en", "id"}, "id", false},
                    LanguageCase{"en", {}, "en", false}),
    [](const testing::TestParamInfo<LanguageCase>& p) {
        return std::string(p.param.table) + "_" + p.param.chosen;
    });

TEST_F(VoiceTest, WithoutTheServiceTextsAreDroppedAndNoReconnectIsTried) {
    int tries = 0;
    SpeechDispatcherVoice voice([&tries]() -> std::unique_ptr<SpeechConnection> {
        ++tries;
        return nullptr;
    }, log);
    voice.speak("one", "en");
    voice.speak("two", "en");
    EXPECT_EQ(tries, 1);
}

}  // namespace
}  // namespace dv
