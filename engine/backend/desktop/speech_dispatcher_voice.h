#pragma once
// The window's voice: the desktop's speech service (speech-dispatcher).
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/backend/narrator.h"
#include "engine/logger.h"

namespace dv {

// The few calls the voice makes of a speech service connection. Each returns false
// when the service did not take it (gone, or not answering in time).
class SpeechConnection {
public:
    virtual ~SpeechConnection() = default;
    virtual bool cancel() = 0;
    virtual bool say(const std::string& text) = 0;
    virtual bool setLanguage(const std::string& code) = 0;
    // Language codes of the voices the service offers ("en", "en-GB", "ar"...).
    virtual std::vector<std::string> voiceLanguages() = 0;
};

// Speaks in the player's language where the service has a voice for it, in English
// otherwise (logged once per language). A new text cancels the one being spoken. A
// service that fails a call is dropped for the run with one log line. Every call may
// wait on the service: run it behind a BackgroundVoice.
class SpeechDispatcherVoice final : public Voice {
public:
    using Connect = std::function<std::unique_ptr<SpeechConnection>()>;
    // The connection is made on the first text, so a run with speech off never
    // starts the service.
    SpeechDispatcherVoice(Connect connect, const Logger& log);

    void speak(const std::string& text, const std::string& language) override;

private:
    bool connected();
    bool useLanguage(const std::string& language);
    void drop();

    Connect connect_;
    const Logger& log_;
    std::unique_ptr<SpeechConnection> connection_;
    bool triedToConnect_ = false;
    std::string language_;  // message-table code in use
    std::vector<std::string> voices_;
    std::set<std::string> reported_;  // languages already logged as missing
};

// The speech-dispatcher connection; nullptr (logged) when the service cannot be
// reached. Once open, no call waits on the service longer than `patience`.
std::unique_ptr<SpeechConnection> connectSpeechDispatcher(const Logger& log,
                                                          std::chrono::milliseconds patience);

// Codes a speech service may give the voices of a message-table language, best first.
std::vector<std::string> speechLanguageCodes(const std::string& tableLanguage);

}  // namespace dv
