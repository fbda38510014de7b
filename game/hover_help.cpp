/*
 * Works out what a tap would reach at this moment. hoverTargets() and pictureWriting() both ask
 * serviceScreenControls() first, and turn to the current view only when it returns nullopt and
 * tapsReachTheView() agrees. Nothing is kept between calls, so each answer follows the shell's
 * state as it is now.
 */
#include "game/hover_help.h"

#include "game/inventory.h"
#include "game/screen.h"
#include "game/shell.h"
#include "rooms/active_spots.h"
#include "rooms/caption_layer.h"
#include "rooms/rooms.h"

namespace dv {
namespace {

// An alert covers whatever screen is on top.
bool tapsReachTheView(const Shell& shell) {
    return shell.platform.alerts.top() == nullptr && screenOnTop(shell) == Screen::View;
}

}  // namespace

std::optional<std::vector<HoverTarget>> serviceScreenControls(const Shell& shell) {
    const ServiceCalls& services = shell.context.services;
    const bool alertUp = shell.platform.alerts.top() != nullptr;
    switch (screenOnTop(shell)) {
        case Screen::Ad:
            // An interstitial takes every tap; only its close button acts. Captioned
            // "Close" in the player's language, as the carousel's exit is.
            return std::vector<HoverTarget>{{Rect{924, 0, kScreenWidth, 100}, "close the ad",
                                             shell.getMessage(1111), shell.currentLanguage}};
        case Screen::Carousel:
            // nullopt under an alert does not expose the view: tapsReachTheView() tests for the
            // alert again, so both callers end up with empty lists.
            if (alertUp) return std::nullopt;
            return services.carouselHoverTargets();
        case Screen::News:
            // The news pop-up's pieces take their own taps.
            if (alertUp) return std::nullopt;
            return services.newsControls();
        default: return std::nullopt;
    }
}

std::vector<Rect> pictureWriting(const Shell& shell) {
    // The test is for an engaged optional, so a service screen with an empty list still keeps the
    // view's marks away.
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
    // hidingInterface removes only this box; the view's spots are listed either way.
    if (!shell.flags.hidingInterface) targets.push_back(target(kHeldItemBox, "inventory"));
    for (const rooms::ActiveSpot& spot : rooms::activeSpots(shell)) {
        targets.push_back(target(spot.rect, spot.label));
    }
    return targets;
}

}  // namespace dv
