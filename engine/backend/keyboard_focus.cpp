/*
 * Lets the keyboard work the controls that a pointer would tap. Each key press takes a fresh list
 * of targets, from the top alert if there is one and otherwise from the application, sorted into
 * reading order. The focus is remembered as a copy of a target, not as an index, and is looked up
 * again in each new list, because controls can move or vanish between presses. Activation ends in
 * an alert button press or in a tap through the touch router. compose draws the ring from the same
 * lookup.
 */
#include "engine/backend/keyboard_focus.h"

#include <algorithm>

#include "engine/backend/help_overlay.h"

namespace dv {
namespace {

using Role = FocusTarget::Role;

// Controls whose middles are this close in height read as one line.
constexpr float kSameLine = 40;

// Targets in the alert's own button order, which tap relies on for numbering. The loop stops at
// the shorter of the two lists, and each tap point is the middle of its button.
std::vector<FocusTarget> alertTargets(const Alert& alert) {
    const Alerts::Layout layout = Alerts::layoutFor(alert);
    std::vector<FocusTarget> out;
    for (std::size_t i = 0; i < layout.buttons.size() && i < alert.buttons.size(); ++i) {
        const Rect& r = layout.buttons[i];
        out.push_back({r, {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2}, alert.buttons[i], Role::Plain});
    }
    return out;
}

}  // namespace

// Sorts by the height of the middles, cuts the result into lines and sorts each line across. Both
// sorts are stable, so ties keep their earlier order.
std::vector<FocusTarget> inReadingOrder(std::vector<FocusTarget> targets, bool mirrored) {
    const auto middleY = [](const FocusTarget& t) { return (t.rect.y1 + t.rect.y2) / 2; };
    std::stable_sort(targets.begin(), targets.end(),
                     [&](const FocusTarget& a, const FocusTarget& b) {
                         return middleY(a) < middleY(b);
                     });
    // Lines of controls whose middles lie close together, each read across.
    auto lineStart = targets.begin();
    while (lineStart != targets.end()) {
        const float top = middleY(*lineStart);
        // A line is measured from its first control, not from neighbour to neighbour. Middles at
        // 100, 130 and 145 give a line of 100 and 130, since 145 is past 140 and starts the next.
        // The first control always belongs to its own line, so the loop moves on each time.
        const auto lineEnd = std::find_if(lineStart, targets.end(), [&](const FocusTarget& t) {
            return middleY(t) > top + kSameLine;
        });
        std::stable_sort(lineStart, lineEnd, [mirrored](const FocusTarget& a, const FocusTarget& b) {
            // Mirrored lines run from the right, so right edges are compared instead of left ones.
            return mirrored ? a.rect.x2 > b.rect.x2 : a.rect.x1 < b.rect.x1;
        });
        lineStart = lineEnd;
    }
    return targets;
}

KeyboardFocus::KeyboardFocus(Application& app, TouchRouter& touches, Alerts& alerts,
                             const Stage& stage, Narrator& speech)
    : app_(app), touches_(touches), alerts_(alerts), stage_(stage), speech_(speech) {}

// While an alert is up its buttons are the only targets, so no key can focus a control beneath it.
std::vector<FocusTarget> KeyboardFocus::targets() const {
    if (const Alert* alert = alerts_.top()) return inReadingOrder(alertTargets(*alert), mirrored());
    return inReadingOrder(app_.focusTargets(), mirrored());
}

// Looks for the same place and caption first, then for the caption alone. Nothing is found while
// the ring is hidden; press sets shown_ before it asks, so a control still remembered counts
// again.
std::optional<std::size_t> KeyboardFocus::focusedIndex(
    const std::vector<FocusTarget>& targets) const {
    if (!shown_ || !current_) return std::nullopt;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].rect == current_->rect && targets[i].caption == current_->caption) return i;
    }
    // A control that moves (a gliding icon) keeps its name: the only one of that name
    // is the same control in its new place.
    std::optional<std::size_t> named;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].caption != current_->caption) continue;
        // Two controls share the name, so neither can be taken for the remembered one.
        if (named) return std::nullopt;
        named = i;
    }
    return named;
}

// Returns the target from the present list rather than the remembered copy, so the ring follows a
// control that moved.
std::optional<FocusTarget> KeyboardFocus::focused() const {
    const std::vector<FocusTarget> all = targets();
    const auto i = focusedIndex(all);
    if (!i) return std::nullopt;
    return all[*i];
}

void KeyboardFocus::press(Key key) {
    const std::vector<FocusTarget> all = targets();
    // Kept so that the caption and full-screen keys can put the ring back as it was; the other
    // keys leave it shown.
    const bool wasShown = shown_;
    shown_ = true;
    // Mirroring swaps only Left and Right. Up and Down step back and forward through the reading
    // order either way.
    const int forward = mirrored() ? -1 : 1;
    switch (key) {
        case Key::Up:
            return move(-1, all);
        case Key::Down:
            return move(1, all);
        case Key::Left:
            return move(-forward, all);
        case Key::Right:
            return move(forward, all);
        case Key::Activate:
            return activate(all);
        case Key::Back:
            // With an alert up, Back presses its last button, as buttons count from 1. An alert
            // without buttons swallows the key, so it never reaches the application's own Back
            // control.
            if (const auto buttons = alerts_.topButtonCount()) {
                if (*buttons > 0) alerts_.press(*buttons);
                return;
            }
            return tapRole(Role::Back, all);
        // Alert buttons all have the Plain role, so this key and the hints key do nothing while an
        // alert is up.
        case Key::Inventory:
            return tapRole(Role::Inventory, all);
        case Key::Hints:
            return tapRole(Role::Hints, all);
        case Key::Captions:
            shown_ = wasShown;
            app_.cycleCaptionMode();
            if (onChoice_) onChoice_("display.captions", captionModeName(app_.captionMode()));
            return;
        case Key::Speech:
            speech_.toggle();
            if (onChoice_) onChoice_("accessibility.speech", speech_.on() ? "true" : "false");
            // Tested after the toggle: only switching speech on is announced.
            if (speech_.on()) {
                // One utterance: the focused control's name must not cut off the
                // confirmation.
                const auto i = focusedIndex(all);
                speech_.say(spokenTogether({app_.speechOnNotice(), i ? all[*i].caption : ""}));
            }
            return;
        case Key::FullScreen:
            shown_ = wasShown;
            return;
    }
}

void KeyboardFocus::move(int step, const std::vector<FocusTarget>& all) {
    if (all.empty()) return;
    const auto i = focusedIndex(all);
    const int n = static_cast<int>(all.size());
    // Wraps at both ends; adding n keeps the sum from going negative. With 4 targets, stepping
    // back from 0 gives (0 - 1 + 4) % 4 = 3. Without a focus, a forward step starts at the first
    // target and a backward one at the last.
    const int next = i ? (static_cast<int>(*i) + step + n) % n : (step > 0 ? 0 : n - 1);
    current_ = all[static_cast<std::size_t>(next)];
    speech_.say(current_->caption);
}

void KeyboardFocus::activate(const std::vector<FocusTarget>& all) {
    if (const auto i = focusedIndex(all)) return tap(all[*i]);
    // Where a tap anywhere goes on, no aiming is needed.
    if (all.size() == 1) return tap(all.front());
    // Otherwise the first press only shows where the focus is: no tap goes astray.
    move(1, all);
}

// Takes the first target of the role in reading order; with none, the key does nothing.
void KeyboardFocus::tapRole(Role role, const std::vector<FocusTarget>& all) {
    const auto it = std::find_if(all.begin(), all.end(),
                                 [role](const FocusTarget& t) { return t.role == role; });
    if (it != all.end()) tap(*it);
}

void KeyboardFocus::tap(const FocusTarget& target) {
    current_ = target;
    if (const Alert* alert = alerts_.top()) {
        // The button list is built again because the caller's list is in reading order, where a
        // position need not be the button's number. A target that is no longer among the buttons
        // presses nothing, and the tap does not fall through to the stage.
        const std::vector<FocusTarget> buttons = alertTargets(*alert);
        const auto it = std::find(buttons.begin(), buttons.end(), target);
        if (it != buttons.end()) alerts_.press(static_cast<int>(it - buttons.begin()) + 1);
        return;
    }
    touches_.tap(target.tap.x, target.tap.y);
}

// Clears the overlay before anything else, so a false result leaves it empty.
bool KeyboardFocus::compose(Stage& overlay) const {
    overlay.clear();
    if (!shown_) return false;  // spares asking for the screen's controls every frame
    const auto t = focused();
    // Captions and alert buttons are in the language of the game's texts.
    if (t) composeFocusRing(overlay, t->rect, t->tap, t->caption, stage_.textLanguage(),
                             keepClearOf(stage_, app_));
    return t.has_value();
}

}  // namespace dv
