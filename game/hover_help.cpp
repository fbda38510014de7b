#include "game/hover_help.h"

#include "game/inventory.h"
#include "game/shell.h"
#include "rooms/active_spots.h"
#include "rooms/caption_layer.h"
#include "rooms/rooms.h"

namespace dv {
namespace {

// Follows the order of the touch dispatcher: any of these takes a tap before the view.
bool tapsReachTheView(const Shell& shell) {
    const ServiceCalls& services = shell.context.services;
    if (shell.platform.alerts.top() != nullptr) return false;
    if (services.isCarouselDisplayedOnScreen()) return false;
    if (shell.context.useNews && services.isNewsDisplayedOnScreen()) return false;
    return !shell.introRunning && !shell.flags.sceneInProgress && !shell.inputLocked &&
           !shell.hintShown && !shell.inventoryShown && rooms::isView(shell.view);
}

}  // namespace

std::optional<std::vector<HoverTarget>> serviceScreenControls(const Shell& shell) {
    const ServiceCalls& services = shell.context.services;
    if (services.isCarouselDisplayedOnScreen() && shell.platform.alerts.top() == nullptr)
        return services.carouselHoverTargets();
    // An interstitial takes every tap; only its close button acts.
    if (!services.interstitialOnScreen().empty()) {
        // Captioned "Close" in the player's language, as the carousel's exit is.
        return std::vector<HoverTarget>{{Rect{924, 0, kScreenWidth, 100}, "close the ad",
                                         shell.getMessage(1111), shell.currentLanguage}};
    }
    // The news pop-up's pieces take their own taps.
    if (shell.platform.alerts.top() == nullptr && services.isNewsDisplayedOnScreen())
        return services.newsControls();
    return std::nullopt;
}

std::vector<Rect> pictureWriting(const Shell& shell) {
    if (serviceScreenControls(shell) || !tapsReachTheView(shell)) return {};
    return rooms::viewMarks(shell);
}

std::vector<HoverTarget> hoverTargets(const Shell& shell) {
    if (auto controls = serviceScreenControls(shell)) return std::move(*controls);
    std::vector<HoverTarget> targets;
    if (!tapsReachTheView(shell)) return targets;
    const auto target = [&shell](const Rect& rect, std::string_view label) {
        return HoverTarget{rect, std::string(label), rooms::captionText(shell, label),
                           shell.currentLanguage};
    };
    if (!shell.flags.hidingInterface) targets.push_back(target(kHeldItemBox, "inventory"));
    for (const rooms::ActiveSpot& spot : rooms::activeSpots(shell)) {
        targets.push_back(target(spot.rect, spot.label));
    }
    return targets;
}

}  // namespace dv
