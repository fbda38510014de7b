/*
 * Keeps open alerts on a stack where only the newest takes input. handleTouch() finds the touched
 * button in the rectangles from layoutFor() and passes its number to press(), which closes the
 * alert and queues its callback. The layout is worked out afresh from the alert each time, so
 * nothing needs updating when the stack changes.
 */
#include "engine/alerts.h"

#include <utility>

#include "engine/event_loop.h"

namespace dv {
namespace {
constexpr float kPanelWidth = 600;
constexpr float kPadding = 24;
constexpr float kTitleHeight = 40;
constexpr float kMessageHeight = 120;
constexpr float kButtonHeight = 56;
constexpr float kButtonGap = 12;
}  // namespace

void Alerts::show(Alert alert) {
    stack_.push_back(std::move(alert));
    if (onShow_) onShow_(stack_.back());
}

bool Alerts::press(int n) {
    // Buttons count from 1. A number out of range returns false and leaves the alert open.
    if (stack_.empty() || n < 1 || n > static_cast<int>(stack_.back().buttons.size())) {
        return false;
    }
    // Moved out first, because pop_back() destroys the alert that holds it.
    auto callback = std::move(stack_.back().onButton);
    stack_.pop_back();
    // The callback runs on a later turn, as a native dialog's would; it may open
    // another alert, which then stacks normally.
    if (callback) loop_.post([callback = std::move(callback), n] { callback(n); });
    return true;
}

bool Alerts::handleTouch(float x, float y) {
    if (stack_.empty()) return false;
    const Layout layout = layoutFor(stack_.back());
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        if (layout.buttons[i].contains(x, y)) {
            press(static_cast<int>(i) + 1);
            break;
        }
    }
    // A touch that misses the buttons is still taken, so it neither closes the alert nor reaches
    // what lies below.
    return true;
}

Alerts::Layout Alerts::layoutFor(const Alert& alert) {
    Layout l;
    // An alert without buttons still reserves the height of one row.
    const std::size_t n = alert.buttons.empty() ? 1 : alert.buttons.size();
    // Two or three buttons sit side by side; more are stacked.
    const bool stacked = n > 3;
    // Four stacked buttons take 4 * 68 - 12 = 260, as the last has no gap after it; the panel is
    // then 492 high, against 288 with a single row.
    const float buttonsHeight =
        stacked ? static_cast<float>(n) * (kButtonHeight + kButtonGap) - kButtonGap
                : kButtonHeight;
    const float height = kPadding + kTitleHeight + kMessageHeight + buttonsHeight + 2 * kPadding;
    const float left = (kScreenWidth - kPanelWidth) / 2;
    const float top = (kScreenHeight - height) / 2;
    l.panel = Rect{left, top, left + kPanelWidth, top + height};
    l.titleBox = Rect{left + kPadding, top + kPadding, left + kPanelWidth - kPadding,
                      top + kPadding + kTitleHeight};
    l.messageBox = Rect{l.titleBox.x1, l.titleBox.y2, l.titleBox.x2, l.titleBox.y2 + kMessageHeight};
    const float inner = kPanelWidth - 2 * kPadding;
    float y = l.messageBox.y2 + kPadding;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        if (stacked) {
            l.buttons.push_back(Rect{l.titleBox.x1, y, l.titleBox.x2, y + kButtonHeight});
            y += kButtonHeight + kButtonGap;
        } else {
            // Buttons share the inner width of 552 after the gaps: two are 270 wide, three are
            // 176.
            const float w = (inner - kButtonGap * static_cast<float>(n - 1)) / static_cast<float>(n);
            const float x = l.titleBox.x1 + static_cast<float>(i) * (w + kButtonGap);
            l.buttons.push_back(Rect{x, y, x + w, y + kButtonHeight});
        }
    }
    return l;
}

}  // namespace dv
