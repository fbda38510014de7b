#pragma once
// Sharing the game (Facebook, e-mail, text message), rating it and the store page
// of the series' next part. Every channel that opens tells the publisher's server.
#include <string>

namespace dv {

class Shell;

// The share addresses, from the settings.
struct SharePages {
    std::string landingPage;       // the publisher's page for this game
    std::string facebookShareUrl;  // the share endpoint carrying the landing page
};
SharePages sharePages(const Shell& shell);

// The e-mail body: the share text and the landing page, each followed by two line
// breaks written "\n\r".
std::string shareMailBody(const std::string& shareText, const std::string& landingPage);

// Installs shareApp, shareOnFacebook, rateApp and showNextPartStorePage in the
// game's service calls.
void wireSharing(Shell& shell);

void shareApp(Shell& shell);
void shareOnFacebook(Shell& shell);
void shareByEmail(Shell& shell);
void shareBySms(Shell& shell);
void rateApp(Shell& shell);
void showNextPartStorePage(Shell& shell);

}  // namespace dv
