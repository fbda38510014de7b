#pragma once
// The platform's sound, speech and hand-offs on the browser's own facilities.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/backend/narrator.h"
#include "engine/event_loop.h"
#include "engine/logger.h"
#include "engine/recording_audio.h"
#include "engine/system_services.h"

namespace dv::web {

// Web Audio playback (the page starts its audio context on the first touch, as
// browsers require). Lengths and ends are timed as the headless runner times them,
// from the sounds' headers on the loop's clock, so a scene waits as long in the page
// as everywhere else.
class WebAudio final : public Audio {
public:
    WebAudio(EventLoop& loop, std::filesystem::path resourceDir)
        : timing_(loop, std::move(resourceDir)) {}
    std::int64_t durationMs(const std::string& file) override { return timing_.durationMs(file); }
    void play(const std::string& file) override;
    void playWithEnd(const std::string& file, std::function<void()> onEnd) override;

private:
    RecordingAudio timing_;
};

// Store and share pages in a new tab, mail through mailto:, text messages through
// sms: where the device has them. Only web and mail addresses are opened.
class BrowserSystemServices final : public SystemServices {
public:
    explicit BrowserSystemServices(const Logger& log) : log_(log) {}
    void openUrl(const std::string& url) override;
    void composeMail(const std::string& subject, const std::string& body,
                     const std::string& attachmentPath) override;
    void composeSms(const std::string& body) override;
    void showRatePage(const std::string& storeUrl) override;
    void showProductPage(const std::string& storeUrl) override;
    bool hasSmsComposer() const override;

private:
    void handOff(const char* kind, const std::string& address, const std::string& text);
    const Logger& log_;
};

// The browser's speech synthesis.
class BrowserVoice final : public Voice {
public:
    void speak(const std::string& text, const std::string& language) override;
};

// Whether a hand-off address may be opened: http, https and mailto only, so an
// address from a package or the server cannot run script in the page.
bool openableAddress(const std::string& url);

}  // namespace dv::web
