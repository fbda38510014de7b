#include "engine/backend/narrator.h"

#include <algorithm>
#include <utility>

namespace dv {
namespace {

// Ends a spoken part so the voice pauses before the next one.
bool endsASentence(std::string_view s) {
    for (std::string_view mark : {".", "!", "?", ":", "\xE2\x80\xA6", "\xD8\x9F", "\xE3\x80\x82",
                                  "\xEF\xBC\x81", "\xEF\xBC\x9F"}) {
        if (s.size() >= mark.size() && s.substr(s.size() - mark.size()) == mark) return true;
    }
    return false;
}

}  // namespace

void TranscriptVoice::speak(const std::string& text, const std::string&) {
    std::string line = text;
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
    return value == "true" || value == "1" || value == "on" || value == "yes";
}

std::string alertSpeech(const Alert& alert) {
    std::string out;
    const auto add = [&out](const std::string& part) {
        if (part.empty()) return;
        if (!out.empty()) out += endsASentence(out) ? " " : ". ";
        out += part;
    };
    add(alert.title);
    add(alert.message);
    for (const std::string& b : alert.buttons) add(b);
    return out;
}

}  // namespace dv
