#pragma once
// The game's speech: switched on by the setting accessibility.speech or the F2 key,
// spoken in the language of the texts on the stage, each new text cutting off the
// one before.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/alerts.h"
#include "engine/logger.h"
#include "engine/speech.h"

namespace dv {

// Where spoken texts go.
class Voice {
public:
    virtual ~Voice() = default;
    // Stops whatever is being said and says `text` in `language`, a message-table
    // code ("en", "ar", "zhs"...).
    virtual void speak(const std::string& text, const std::string& language) = 0;
};

// The voice of a headless run: one "speak: <text>" line per text, so a test can
// follow what a player would hear.
class TranscriptVoice final : public Voice {
public:
    explicit TranscriptVoice(std::ostream& out) : out_(out) {}
    void speak(const std::string& text, const std::string& language) override;

private:
    std::ostream& out_;
};

class Narrator final : public Speech {
public:
    using LanguageSource = std::function<std::string()>;
    // `voice` may be null (no speech service): switching on then only logs.
    Narrator(std::unique_ptr<Voice> voice, bool on, LanguageSource language, const Logger& log);

    void say(std::string_view text) override;
    // The F2 key.
    void toggle();
    bool on() const { return on_; }

private:
    std::unique_ptr<Voice> voice_;
    bool on_;
    LanguageSource language_;
    const Logger& log_;
};

// The setting that switches speech on at start.
bool speechSettingOn(const std::string& value);

// An alert as one utterance: title, text and buttons in order, so its parts do not
// cut each other off.
std::string alertSpeech(const Alert& alert);

}  // namespace dv
