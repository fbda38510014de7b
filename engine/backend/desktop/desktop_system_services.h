#pragma once
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "engine/logger.h"
#include "engine/system_services.h"

namespace dv {

// Hand-offs to the desktop through xdg-open and xdg-email, started with an argument
// vector (never a shell). Children are reaped without waiting on them. The desktop
// has no text-message composer: a message goes to the clipboard instead.
class DesktopSystemServices final : public SystemServices {
public:
    using Clipboard = std::function<void(const std::string& text)>;
    explicit DesktopSystemServices(const Logger* log = nullptr, Clipboard clipboard = {});
    ~DesktopSystemServices() override;

    void openUrl(const std::string& url) override;
    void composeMail(const std::string& subject, const std::string& body,
                     const std::string& attachmentPath) override;
    void composeSms(const std::string& body) override;
    void showRatePage(const std::string& storeUrl) override;
    void showProductPage(const std::string& storeUrl) override;
    bool hasSmsComposer() const override { return false; }

    // Collects children that have ended; returns how many are still running.
    std::size_t reap();

    // The argument vectors handed to the desktop (exposed for tests).
    static std::vector<std::string> openCommand(const std::string& url);
    static std::vector<std::string> mailCommand(const std::string& subject,
                                                const std::string& body,
                                                const std::string& attachmentPath);

private:
    bool spawn(const std::vector<std::string>& argv);
    const Logger* log_;
    Clipboard clipboard_;
    std::vector<pid_t> children_;
};

}  // namespace dv
