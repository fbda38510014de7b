#include "engine/backend/desktop/speech_dispatcher_voice.h"

#include <libspeechd.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <utility>

#include "engine/text_case.h"

namespace dv {
namespace {

bool voiceSpeaks(const std::string& voiceLanguage, const std::string& code) {
    const std::string v = asciiLower(voiceLanguage);
    return v == code || v.rfind(code + "-", 0) == 0 || v.rfind(code + "_", 0) == 0;
}

class LibSpeechdConnection final : public SpeechConnection {
public:
    explicit LibSpeechdConnection(SPDConnection* c) : c_(c) {}
    ~LibSpeechdConnection() override { spd_close(c_); }
    LibSpeechdConnection(const LibSpeechdConnection&) = delete;
    LibSpeechdConnection& operator=(const LibSpeechdConnection&) = delete;

    bool cancel() override { return spd_cancel(c_) == 0; }
    bool say(const std::string& text) override { return spd_say(c_, SPD_TEXT, text.c_str()) >= 0; }
    bool setLanguage(const std::string& code) override {
        return spd_set_language(c_, code.c_str()) == 0;
    }
    std::vector<std::string> voiceLanguages() override {
        std::vector<std::string> out;
        SPDVoice** voices = spd_list_synthesis_voices(c_);
        if (voices == nullptr) return out;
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
        triedToConnect_ = true;
        connection_ = connect_ ? connect_() : nullptr;
        if (connection_) voices_ = connection_->voiceLanguages();
    }
    return connection_ != nullptr;
}

bool SpeechDispatcherVoice::useLanguage(const std::string& language) {
    if (language == language_) return true;
    language_ = language;
    for (const std::string& code : speechLanguageCodes(language)) {
        const bool found = std::any_of(voices_.begin(), voices_.end(),
                                       [&](const std::string& v) { return voiceSpeaks(v, code); });
        if (found) return connection_->setLanguage(code);
    }
    if (reported_.insert(language).second && language != "en") {
        log_.line("speech: no voice for " + language + ", speaking English");
    }
    return connection_->setLanguage("en");
}

void SpeechDispatcherVoice::drop() {
    log_.line("speech: the speech service went away, speech dropped");
    connection_.reset();
}

void SpeechDispatcherVoice::speak(const std::string& text, const std::string& language) {
    if (!connected()) return;
    if (!useLanguage(language) || !connection_->cancel() || !connection_->say(text)) drop();
}

std::unique_ptr<SpeechConnection> connectSpeechDispatcher(const Logger& log,
                                                          std::chrono::milliseconds patience) {
    SPDConnection* c = spd_open("dustvale", "main", nullptr, SPD_MODE_SINGLE);
    if (c == nullptr) {
        log.line("speech: cannot reach the speech service (speech-dispatcher)");
        return nullptr;
    }
    // The library waits for every reply; a service that stops answering must turn
    // that wait into a failed call, not a thread stuck for good.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience);
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(seconds.count());
    limit.tv_usec = static_cast<suseconds_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(patience - seconds).count());
    setsockopt(c->socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(c->socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return std::make_unique<LibSpeechdConnection>(c);
}

}  // namespace dv
