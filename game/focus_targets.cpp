/*
 * Builds the list of places the focus can go, each with its rectangle, tap point, caption and
 * role. The list is made afresh from the shell's state on each call and nothing is stored, so it
 * has to be asked for again after the screen changes. Controls named by a service's screen take
 * precedence; otherwise the screen on top picks the helper that fills the list. A target is useful
 * only while a real tap at its point does the same thing, so changes to the touch areas have to be
 * matched here.
 */
#include "game/focus_targets.h"

#include <algorithm>
#include <optional>
#include <string>

#include "game/hints.h"
#include "game/hover_help.h"
#include "game/inventory.h"
#include "game/shell.h"
#include "rooms/active_spots.h"
#include "rooms/caption_layer.h"
#include "rooms/rooms.h"

namespace dv {
namespace {

using Role = FocusTarget::Role;

constexpr Rect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};
constexpr Point kScreenMiddle{512, 300};

Point middle(const Rect& r) { return {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2}; }

// The tap point is the middle of the rectangle, so this suits controls whose middle nothing else
// covers.
FocusTarget button(const Rect& r, std::string caption, Role role = Role::Plain) {
    return {r, middle(r), std::move(caption), role};
}

void addHintScreen(const Shell& shell, std::vector<FocusTarget>& out) {
    out.push_back(button(kHintBackButton, rooms::captionText(shell, "back"), Role::Back));
    // An unknown key gives no entry, and then, as for a hint without a successor, the back button
    // stands alone. The caption depends on whether the next step is the solution (252) or another
    // hint (251).
    const HintEntry* hint = findHint(shell.currentHintKey);
    if (hint && !hint->nexthint.empty()) {
        out.push_back(button(kNextHintButton, shell.getMessage(hint->isNextSol ? 252 : 251)));
    }
}

void addGrid(const Shell& shell, std::vector<FocusTarget>& out) {
    for (const Item& item : shell.items) {
        // Both conditions are needed: an item that was found but is no longer in the inventory
        // gets no target.
        if (!item.found || !item.presentInInventory) continue;
        const Rect cell = gridCell(item.inventoryposition);
        if (cell.y1 >= kScreenHeight) continue;  // kept off the grid
        out.push_back(button(cell, shell.getMessage(item.messageid)));
    }
    out.push_back(button(kGridBackButton, rooms::captionText(shell, "back"), Role::Back));
    out.push_back(button(kRestartButton, shell.getMessage(243)));
    out.push_back(button(kHintsButton, shell.getMessage(244), Role::Hints));
    // Only the part above the hints button takes taps.
    const Rect share{kShareButton.x1, kShareButton.y1, kShareButton.x2, kHintsButton.y1 - 1};
    out.push_back(button(share, shell.getMessage(347)));
}

void addView(const Shell& shell, std::vector<FocusTarget>& out) {
    if (!shell.flags.hidingInterface) {
        out.push_back(button(kHeldItemBox, rooms::captionText(shell, "inventory"), Role::Inventory));
    }
    for (const rooms::ReachableSpot& spot : rooms::reachableSpots(shell)) {
        // The role is decided from the spot's untranslated label; the caption is translated and
        // would not compare equal in other languages.
        const std::string_view label = spot.label;
        out.push_back({spot.rect, spot.tap, rooms::captionText(shell, label),
                       label == "back" ? Role::Back : Role::Plain});
    }
}

// The services' screens name their own controls; each is tapped at the point
// nearest its middle that no control tried before it covers.
std::vector<FocusTarget> serviceTargets(const std::vector<HoverTarget>& controls) {
    std::vector<FocusTarget> out;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const HoverTarget& c = controls[i];
        // Looks just at the controls listed before this one, since an earlier control takes the
        // tap where two overlap. The first control is therefore never covered.
        const auto covered = [&](float x, float y) {
            return std::any_of(controls.begin(), controls.begin() + long(i),
                               [&](const HoverTarget& e) { return e.rect.contains(x, y); });
        };
        const Point centre = middle(c.rect);
        std::optional<Point> best;
        float bestDistance = 0;
        // Samples the rectangle every 4 points from its upper left corner. Across a width from 0
        // to 10 it tries 0, 4 and 8 and takes 4, the nearest to the middle at 5.
        for (float x = c.rect.x1; x <= c.rect.x2; x += 4) {
            for (float y = c.rect.y1; y <= c.rect.y2; y += 4) {
                const float d = (x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y);
                // Squared distances are enough for comparing. The cheap distance test comes first,
                // so the controls are searched just for points that would be an improvement; on a
                // tie the point found first stays.
                if ((best && d >= bestDistance) || covered(x, y)) continue;
                best = Point{x, y};
                bestDistance = d;
            }
        }
        // No sampled point is free, so a tap could not reach this control and it gets no target.
        if (!best) continue;
        // True when the label begins with "close", whatever follows.
        const bool closes = c.label.rfind("close", 0) == 0;
        out.push_back({c.rect, *best, c.caption.empty() ? c.label : c.caption,
                       closes ? Role::Back : Role::Plain});
    }
    return out;
}

FocusTarget continueTarget(const Shell& shell) {
    return {kWholeScreen, kScreenMiddle, shell.getMessage(248), Role::Plain};
}

}  // namespace

std::vector<FocusTarget> focusTargets(const Shell& shell) {
    // A result that is present but empty also ends here, with no targets, and the screens below
    // are not considered.
    if (const auto controls = serviceScreenControls(shell)) return serviceTargets(*controls);
    std::vector<FocusTarget> out;
    switch (screenOnTop(shell)) {
        case Screen::Ad:
        case Screen::Carousel:
        case Screen::News:
        case Screen::Locked:
        case Screen::Blank: break;
        case Screen::Intro:
            // Earlier steps belong to the loading, when a tap does not go on.
            if (shell.introStep >= 3) out.push_back(continueTarget(shell));
            break;
        case Screen::Scene:
            // While a scripted step holds the scene there is nothing to focus, just as a tap would
            // not advance it.
            if (shell.flags.canAdvanceScene) out.push_back(continueTarget(shell));
            break;
        case Screen::Hint: addHintScreen(shell, out); break;
        case Screen::Zoom:
            // A tap anywhere closes it; named "Close" in the player's language.
            out.push_back({kWholeScreen, kScreenMiddle, shell.getMessage(1111), Role::Back});
            break;
        case Screen::Inventory: addGrid(shell, out); break;
        case Screen::View: addView(shell, out); break;
    }
    return out;
}

}  // namespace dv
