#pragma once
#include <functional>
#include <string>

#include "engine/system_services.h"

namespace dv {

// The headless stand-in for the desktop's hand-offs: nothing is opened, each
// request becomes one line ("hand-off: open <address>", "hand-off: mail <subject> |
// <attachment>", "hand-off: sms <text>", "hand-off: rate <address>", "hand-off:
// product <address>"). Like the desktop it has no text-message composer.
class HandOffPrinter final : public SystemServices {
public:
    using Sink = std::function<void(const std::string& line)>;
    explicit HandOffPrinter(Sink sink) : sink_(std::move(sink)) {}

    void openUrl(const std::string& url) override { put("open " + url); }
    void composeMail(const std::string& subject, const std::string&,
                     const std::string& attachmentPath) override {
        put("mail " + subject + " | " + attachmentPath);
    }
    void composeSms(const std::string& body) override { put("sms " + body); }
    void showRatePage(const std::string& url) override { put("rate " + url); }
    void showProductPage(const std::string& url) override { put("product " + url); }
    bool hasSmsComposer() const override { return false; }

    // Line breaks inside a request are written as \n and \r, so one request is
    // always one line.
    static std::string oneLine(const std::string& text);

private:
    void put(const std::string& request) { sink_("hand-off: " + oneLine(request)); }
    Sink sink_;
};

}  // namespace dv
