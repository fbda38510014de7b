/*
 * Passes text to a voice while speech is on, and drops it when there is no voice or nothing to
 * say. The language is asked for at each utterance, so a change applies from the next one.
 */
#include "engine/backend/narrator.h"

#include <algorithm>
#include <utility>

namespace dv {

void TranscriptVoice::speak(const std::string& text, const std::string&) {
    std::string line = text;
    // Line breaks become spaces so that each utterance stays on one line of the transcript.
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    out_ << "speak: " << line << '\n' << std::flush;
}

Narrator::Narrator(std::unique_ptr<Voice> voice, bool on, LanguageSource language,
                   const Logger& log)
    : voice_(std::move(voice)), on_(on), language_(std::move(language)), log_(log) {}

void Narrator::say(std::string_view text) {
    if (!on_ || !voice_ || text.empty()) return;
    voice_->speak(std::string(text), language_ ? language_() : std::string("en"));
}

void Narrator::toggle() {
    on_ = !on_;
    log_.line(on_ ? "speech: on" : "speech: off");
    if (on_ && !voice_) log_.line("speech: no speech service, nothing will be heard");
}

bool speechSettingOn(const std::string& value) {
    // The match is exact, so "True" or "ON" counts as off.
    return value == "true" || value == "1" || value == "on" || value == "yes";
}

std::string alertSpeech(const Alert& alert) {
    std::string out = spokenTogether({alert.title, alert.message});
    for (const std::string& b : alert.buttons) out = spokenTogether({out, b});
    return out;
}

}  // namespace dv
