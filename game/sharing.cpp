/*
 * Puts up the share choice, opens the chosen channel and opens the store pages. wireSharing
 * installs four entry points in the service calls; shareApp shows an alert whose callback runs one
 * of the three channel functions, each of which first hands its text or address to the system and
 * then calls callHome. Both store functions stop after a log line when there is no page for the
 * market. The callbacks hold the Shell by reference, so it must outlive them.
 */
#include "game/sharing.h"

#include "engine/encoding.h"
#include "engine/store_pages.h"
#include "game/shell.h"

namespace dv {
namespace {

constexpr const char* kAttachment = "core/screencapture.jpg";
constexpr const char* kTwoBreaks = "\n\r\n\r";

// The desktop has no text-message composer: the text goes to the clipboard and an
// alert says where it is.
void explainSmsOnClipboard(Shell& shell) {
    Alert alert;
    alert.title = shell.getMessage(335);
    alert.message = shell.getMessage(1119);
    alert.buttons = {shell.getMessage(246)};
    shell.platform.alerts.show(std::move(alert));
}

void showShareDialog(Shell& shell) {
    shell.log("== Sharing App via => Giving user option");
    Alert alert;
    alert.title = shell.getMessage(331);
    alert.message = shell.getMessage(332);
    alert.buttons = {shell.getMessage(333), shell.getMessage(334), shell.getMessage(335),
                     shell.getMessage(336)};
    // Buttons count from 1 in the order of alert.buttons, so message 334 is button 2 and starts
    // the e-mail. The fourth, message 336, falls to default and only logs; a new channel must take
    // the same position in the list and in the switch.
    alert.onButton = [&shell](int button) {
        switch (button) {
            case 1: shareOnFacebook(shell); break;
            case 2: shareByEmail(shell); break;
            case 3: shareBySms(shell); break;
            default: shell.log("USER CANCELS SHARE"); break;
        }
    };
    shell.platform.alerts.show(std::move(alert));
}

}  // namespace

SharePages sharePages(const Shell& shell) {
    const Settings& settings = shell.platform.settings;
    SharePages pages;
    pages.landingPage =
        settings.get("publisher.site_url", "") + settings.get("share.landing_path", "");
    // Encoding keeps a '?', '&' or '#' inside the landing page from being read as part of the
    // share address itself.
    pages.facebookShareUrl =
        settings.get("share.facebook_share_url", "") + "?u=" + percentEncode(pages.landingPage);
    return pages;
}

std::string shareMailBody(const std::string& shareText, const std::string& landingPage) {
    return shareText + kTwoBreaks + landingPage + kTwoBreaks;
}

void shareApp(Shell& shell) {
    shell.log("== Sharing App via");
    showShareDialog(shell);
}

void shareOnFacebook(Shell& shell) {
    shell.log("USER fabcebook SHARES");
    shell.platform.system.openUrl(sharePages(shell).facebookShareUrl);
    shell.callHome("game_shared", "facebook");
}

void shareByEmail(Shell& shell) {
    shell.log("USER EMAIL SHARES");
    const std::string body = shareMailBody(shell.getMessage(370), sharePages(shell).landingPage);
    shell.platform.system.composeMail(shell.getMessage(371), body,
                                      shell.platform.files.resource(kAttachment).string());
    shell.callHome("game_shared", "email");
}

void shareBySms(Shell& shell) {
    shell.log("USER SMS SHARES");
    SystemServices& system = shell.platform.system;
    // The share text ends by pointing at the game ("Try this escape game:"), so the
    // landing page follows it, as in the e-mail.
    system.composeSms(shell.getMessage(370) + " " + sharePages(shell).landingPage);
    // Comes after composeSms, so the text has already been handed over when the alert tells the
    // player about it.
    if (!system.hasSmsComposer()) explainSmsOnClipboard(shell);
    shell.callHome("game_shared", "sms");
}

void rateApp(Shell& shell) {
    shell.log("===RATE APP REQUESTed");
    const auto page = storeRatePage(shell.context.market, shell.context.gameStoreIdentity);
    if (!page) {
        shell.log("== No store page for this game on the market " + shell.context.market);
        // Leaves before callHome, so a rating is reported only when there was a page to show.
        return;
    }
    shell.platform.system.showRatePage(*page);
    shell.callHome("rate_game", "legacy");
}

void showNextPartStorePage(Shell& shell) {
    const auto page = storeProductPage(shell.context.market, shell.context.nextPartStoreIdentity);
    if (!page) {
        shell.log("== No store page for the next part on the market " + shell.context.market);
        return;
    }
    shell.platform.system.showProductPage(*page);
}

// E-mail and text message get no entry here; the dialog of shareApp leads to them.
void wireSharing(Shell& shell) {
    ServiceCalls& calls = shell.context.services;
    calls.shareApp = [&shell] { shareApp(shell); };
    calls.shareOnFacebook = [&shell] { shareOnFacebook(shell); };
    calls.rateApp = [&shell] { rateApp(shell); };
    calls.showNextPartStorePage = [&shell] { showNextPartStorePage(shell); };
}

}  // namespace dv
