/*
 * Passes the engine's sounds, speech and hand-offs to the page through the dvjs_ functions. A
 * sound goes two ways: the page plays it, while a RecordingAudio on the engine's loop times it.
 * Store and web addresses must pass openableAddress before handOff logs them and calls the page;
 * mail and text messages go straight to handOff.
 */
#include "engine/backend/web/browser_services.h"

#include "engine/backend/hand_off_printer.h"
#include "engine/backend/web/js_bridge.h"
#include "engine/text_case.h"

namespace dv::web {

void WebAudio::play(const std::string& file) {
    dvjs_play_sound(file.c_str());
}

void WebAudio::playWithEnd(const std::string& file, std::function<void()> onEnd) {
    // onEnd goes to the timing object alone; the page is never asked when a sound ends.
    timing_.playWithEnd(file, std::move(onEnd));
    dvjs_play_sound(file.c_str());
    // Only the timing is kept; the recorded list would grow for the whole game.
    timing_.clearPlays();
}

bool openableAddress(const std::string& url) {
    const std::string lower = asciiLower(url.substr(0, 8));
    return lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0 ||
           lower.rfind("mailto:", 0) == 0;
}

void BrowserSystemServices::handOff(const char* kind, const std::string& address,
                                    const std::string& text) {
    log_.line("hand-off: " + HandOffPrinter::oneLine(std::string(kind) + " " + address));
    dvjs_hand_off(kind, address.c_str(), text.c_str());
}

void BrowserSystemServices::openUrl(const std::string& url) {
    if (!openableAddress(url)) {
        log_.line("hand-off: not opening " + HandOffPrinter::oneLine(url) + " (not a web address)");
        return;
    }
    handOff("open", url, "");
}

void BrowserSystemServices::composeMail(const std::string& subject, const std::string& body,
                                        const std::string& attachmentPath) {
    // A mailto: address cannot carry a file; the picture stays in the documents.
    if (!attachmentPath.empty()) log_.line("hand-off: mail without its attachment " + attachmentPath);
    // The subject travels in the address slot, so it is also what the log line shows.
    handOff("mail", subject, body);
}

void BrowserSystemServices::composeSms(const std::string& body) { handOff("sms", "", body); }

void BrowserSystemServices::showRatePage(const std::string& storeUrl) {
    // Unlike in openUrl, a refused address is dropped without a log line.
    if (openableAddress(storeUrl)) handOff("rate", storeUrl, "");
}

void BrowserSystemServices::showProductPage(const std::string& storeUrl) {
    if (openableAddress(storeUrl)) handOff("product", storeUrl, "");
}

bool BrowserSystemServices::hasSmsComposer() const { return dvjs_has_sms() != 0; }

void BrowserVoice::speak(const std::string& text, const std::string& language) {
    dvjs_speak(text.c_str(), language.c_str());
}

}  // namespace dv::web
