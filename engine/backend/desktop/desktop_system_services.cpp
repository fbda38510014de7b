#include "engine/backend/desktop/desktop_system_services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/text_case.h"

extern char** environ;

namespace dv {
namespace {

// Only web pages and the Windows store's own links are handed to the desktop: a
// file: address or a bare path given to xdg-open could open, or run, something on
// this machine.
bool isWebAddress(const std::string& url) {
    const std::string l = asciiLower(url.substr(0, 17));
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0 ||
           l.rfind("ms-windows-store:", 0) == 0;
}

}  // namespace

DesktopSystemServices::DesktopSystemServices(const Logger* log, Clipboard clipboard)
    : log_(log), clipboard_(std::move(clipboard)) {}

DesktopSystemServices::~DesktopSystemServices() { reap(); }

std::vector<std::string> DesktopSystemServices::openCommand(const std::string& url) {
    return {"xdg-open", url};
}

std::vector<std::string> DesktopSystemServices::mailCommand(const std::string& subject,
                                                            const std::string& body,
                                                            const std::string& attachmentPath) {
    std::vector<std::string> argv{"xdg-email", "--utf8", "--subject", subject, "--body", body};
    if (!attachmentPath.empty()) {
        argv.push_back("--attach");
        argv.push_back(attachmentPath);
    }
    return argv;
}

bool DesktopSystemServices::spawn(const std::vector<std::string>& args) {
    reap();
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        if (log_) log_->line("DESKTOP: cannot run " + args[0] + ": " + std::strerror(err));
        return false;
    }
    children_.push_back(pid);
    return true;
}

std::size_t DesktopSystemServices::reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
    return children_.size();
}

void DesktopSystemServices::openUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        if (log_) log_->line("DESKTOP: not opening a non-web address: " + url);
        return;
    }
    spawn(openCommand(url));
}

void DesktopSystemServices::composeMail(const std::string& subject, const std::string& body,
                                        const std::string& attachmentPath) {
    spawn(mailCommand(subject, body, attachmentPath));
}

void DesktopSystemServices::composeSms(const std::string& body) {
    if (clipboard_) clipboard_(body);
}

void DesktopSystemServices::showRatePage(const std::string& storeUrl) { openUrl(storeUrl); }

void DesktopSystemServices::showProductPage(const std::string& storeUrl) { openUrl(storeUrl); }

}  // namespace dv
