#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"

namespace dv {

class EventLoop;

// Modal alerts drawn by the engine above the stage. While one is up it takes every
// touch; timers and animations go on. The callback gets the 1-based button number
// and runs on a later loop turn.
struct Alert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    std::function<void(int)> onButton;
};

class Alerts {
public:
    explicit Alerts(EventLoop& loop) : loop_(loop) {}

    void show(Alert alert);  // stacks on top of any alert already up
    // Called with every alert as it comes up (the speech reads it out).
    void setOnShow(std::function<void(const Alert&)> onShow) { onShow_ = std::move(onShow); }
    bool isUp() const { return !stack_.empty(); }
    const Alert* top() const { return stack_.empty() ? nullptr : &stack_.back(); }
    std::size_t count() const { return stack_.size(); }
    // Buttons of the alert on top, or nullopt when none is up.
    std::optional<int> topButtonCount() const {
        if (stack_.empty()) return std::nullopt;
        return static_cast<int>(stack_.back().buttons.size());
    }

    // Presses button n (1-based) of the top alert; false if none or out of range.
    bool press(int n);
    // Touch while an alert is up: presses the button under the point, if any.
    // Always returns true when an alert is up (the layer is modal).
    bool handleTouch(float x, float y);

    // Layout shared by every renderer so hit-testing and drawing agree.
    struct Layout {
        Rect panel;
        Rect titleBox;
        Rect messageBox;
        std::vector<Rect> buttons;
    };
    static Layout layoutFor(const Alert& alert);

private:
    EventLoop& loop_;
    std::vector<Alert> stack_;
    std::function<void(const Alert&)> onShow_;
};

}  // namespace dv
