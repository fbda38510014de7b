#pragma once
// Play without a pointer: a focus ring walks the controls of the screen in reading
// order (mirrored for right-to-left languages) and the keys tap them. A focused tap
// is an ordinary tap at the control's tap point; the alerts' buttons are pressed as
// a touch on them would.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/alerts.h"
#include "engine/application.h"
#include "engine/backend/keys.h"
#include "engine/backend/narrator.h"
#include "engine/backend/touch_router.h"
#include "engine/stage.h"
#include "engine/text_direction.h"

namespace dv {

// `targets` in reading order: lines from top to bottom (controls whose middles lie
// within 40 points of the line's first), each from left to right (right to left
// when `mirrored`); equal places keep their order.
std::vector<FocusTarget> inReadingOrder(std::vector<FocusTarget> targets, bool mirrored);

class KeyboardFocus {
public:
    KeyboardFocus(Application& app, TouchRouter& touches, Alerts& alerts,
                  const Stage& stage, Narrator& speech);

    // Told of every choice a key changes that the player keeps between runs: the
    // setting's key and its new value ("display.captions", "hover").
    using ChoiceListener = std::function<void(const std::string& key, const std::string& value)>;
    void onChoice(ChoiceListener listener) { onChoice_ = std::move(listener); }

    // Acts on a key; the caller then runs whatever the tap made due. F11 is the
    // window's and does nothing here.
    void press(Key key);
    // The pointer was used: the ring hides until the next key.
    void pointerUsed() { shown_ = false; }

    // The controls of the screen now, in the order the arrows walk them.
    std::vector<FocusTarget> targets() const;
    // The control the ring is on, while keys are in use and it is still there.
    std::optional<FocusTarget> focused() const;
    bool ringShown() const { return focused().has_value(); }
    // Clears `overlay` and draws the ring and the caption into it; false (and the
    // overlay left empty) while no ring shows.
    bool compose(Stage& overlay) const;

private:
    void move(int step, const std::vector<FocusTarget>& targets);
    void activate(const std::vector<FocusTarget>& targets);
    void tapRole(FocusTarget::Role role, const std::vector<FocusTarget>& targets);
    void tap(const FocusTarget& target);
    std::optional<std::size_t> focusedIndex(const std::vector<FocusTarget>& targets) const;
    bool mirrored() const { return readsRightToLeft(stage_.textLanguage()); }

    Application& app_;
    TouchRouter& touches_;
    Alerts& alerts_;
    const Stage& stage_;
    Narrator& speech_;
    ChoiceListener onChoice_;
    bool shown_ = false;
    // The focused control, found again on every screen by its place and caption, or
    // by its caption alone where it moved and no other control bears it.
    std::optional<FocusTarget> current_;
};

}  // namespace dv
