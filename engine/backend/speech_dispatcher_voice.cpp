/*
 * Speaks text through speech-dispatcher, connecting at the first request instead of at
 * construction. A request makes sure of the connection, settles on a voice language, cuts off the
 * current speech and then says the new text. The languages of the installed voices are read once,
 * on connecting, and each later choice of language is made from that list.
 */
#include "engine/backend/speech_dispatcher_voice.h"

#include <libspeechd.h>

#include <algorithm>
#include <utility>

#include "engine/text_case.h"

namespace dv {
namespace {

// Accepts the bare code or the code with a region after it: "en" matches "en", "en-GB" and "EN_us"
// but not "eng". Only the voice's side is lowered here, so the code must come in lower case.
bool voiceSpeaks(const std::string& voiceLanguage, const std::string& code) {
    const std::string v = asciiLower(voiceLanguage);
    return v == code || v.rfind(code + "-", 0) == 0 || v.rfind(code + "_", 0) == 0;
}

class LibSpeechdConnection final : public SpeechConnection {
public:
    // Takes over an open connection, which the destructor closes.
    explicit LibSpeechdConnection(SPDConnection* c) : c_(c) {}
    ~LibSpeechdConnection() override { spd_close(c_); }
    LibSpeechdConnection(const LibSpeechdConnection&) = delete;
    LibSpeechdConnection& operator=(const LibSpeechdConnection&) = delete;

    void cancel() override { spd_cancel(c_); }
    void say(const std::string& text) override { spd_say(c_, SPD_TEXT, text.c_str()); }
    void setLanguage(const std::string& code) override { spd_set_language(c_, code.c_str()); }
    std::vector<std::string> voiceLanguages() override {
        std::vector<std::string> out;
        SPDVoice** voices = spd_list_synthesis_voices(c_);
        if (voices == nullptr) return out;
        // The list ends with a null pointer; the names are copied out before it is freed.
        for (SPDVoice** v = voices; *v != nullptr; ++v) {
            if ((*v)->language != nullptr) out.emplace_back((*v)->language);
        }
        free_spd_voices(voices);
        return out;
    }

private:
    SPDConnection* c_;
};

}  // namespace

// The codes come in order of preference, and the first one that some voice speaks wins: "zhs"
// tries "zh", then "cmn".
std::vector<std::string> speechLanguageCodes(const std::string& tableLanguage) {
    if (tableLanguage == "zhs" || tableLanguage == "zht") return {"zh", "cmn"};
    if (tableLanguage == "ido") return {"id"};
    if (tableLanguage == "tl") return {"tl", "fil"};
    return {asciiLower(tableLanguage)};
}

SpeechDispatcherVoice::SpeechDispatcherVoice(Connect connect, const Logger& log)
    : connect_(std::move(connect)), log_(log) {}

bool SpeechDispatcherVoice::connected() {
    if (!triedToConnect_) {
        // Set before the attempt, so a service that could not be reached is not tried again and
        // later requests stay silent.
        triedToConnect_ = true;
        connection_ = connect_ ? connect_() : nullptr;
        if (connection_) voices_ = connection_->voiceLanguages();
    }
    return connection_ != nullptr;
}

void SpeechDispatcherVoice::useLanguage(const std::string& language) {
    if (language == language_) return;
    // Remembered even when English stands in, so repeating the same language skips the search.
    language_ = language;
    for (const std::string& code : speechLanguageCodes(language)) {
        const bool found = std::any_of(voices_.begin(), voices_.end(),
                                       [&](const std::string& v) { return voiceSpeaks(v, code); });
        if (found) {
            connection_->setLanguage(code);
            return;
        }
    }
    // The insert succeeds once per language, which keeps the log to one line for each missing
    // voice.
    if (reported_.insert(language).second && language != "en") {
        log_.line("speech: no voice for " + language + ", speaking English");
    }
    connection_->setLanguage("en");
}

void SpeechDispatcherVoice::speak(const std::string& text, const std::string& language) {
    if (!connected()) return;
    useLanguage(language);
    // Without the cancel, the new text could queue behind the old one.
    connection_->cancel();
    connection_->say(text);
}

std::unique_ptr<SpeechConnection> connectSpeechDispatcher(const Logger& log) {
    SPDConnection* c = spd_open("dustvale", "main", nullptr, SPD_MODE_SINGLE);
    if (c == nullptr) {
        log.line("speech: cannot reach the speech service (speech-dispatcher)");
        return nullptr;
    }
    return std::make_unique<LibSpeechdConnection>(c);
}

}  // namespace dv
