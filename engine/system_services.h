#pragma once
#include <string>
#include <vector>

namespace dv {

// Hand-offs to the desktop: browser, mail, messages, store pages. The desktop
// implementation runs xdg-open / xdg-email with an argument vector (never a shell);
// the recording one keeps the requests for tests and the headless runner.
class SystemServices {
public:
    virtual ~SystemServices() = default;
    virtual void openUrl(const std::string& url) = 0;
    virtual void composeMail(const std::string& subject, const std::string& body,
                             const std::string& attachmentPath) = 0;
    virtual void composeSms(const std::string& body) = 0;
    virtual void showRatePage(const std::string& storeUrl) = 0;
    virtual void showProductPage(const std::string& storeUrl) = 0;
    // False where composeSms can only leave the text on the clipboard.
    virtual bool hasSmsComposer() const { return true; }
};

class RecordingSystemServices final : public SystemServices {
public:
    void openUrl(const std::string& url) override { requests.push_back("url " + url); }
    void composeMail(const std::string& subject, const std::string& body,
                     const std::string& attachmentPath) override {
        requests.push_back("mail " + subject + "|" + body + "|" + attachmentPath);
    }
    void composeSms(const std::string& body) override { requests.push_back("sms " + body); }
    void showRatePage(const std::string& u) override { requests.push_back("rate " + u); }
    void showProductPage(const std::string& u) override { requests.push_back("product " + u); }
    bool hasSmsComposer() const override { return smsComposer; }
    std::vector<std::string> requests;
    bool smsComposer = true;
};

}  // namespace dv
