#include "engine/backend/help_overlay.h"

#include <algorithm>

namespace dv {
namespace {

constexpr Color kOutline{255, 214, 0};
constexpr Color kCaptionBack{24, 20, 16};
constexpr Color kCaptionText{255, 255, 255};
constexpr float kLine = 2;
constexpr float kCaptionSize = 20;
constexpr float kOutlineLabelSize = 14;
constexpr float kPad = 6;
// The caption sits below and right of the pointer, clear of the hand cursor.
constexpr float kOffsetX = 18, kOffsetY = 24;

// The focus ring: thick and light on a dark edge, so it shows on any picture.
constexpr Color kRing{0, 230, 255};
constexpr Color kRingEdge{0, 0, 0};
constexpr float kRingLine = 5;

void outline(Stage& s, const Rect& r, float line = kLine, Color color = kOutline) {
    const float w = r.x2 - r.x1, h = r.y2 - r.y1;
    const float cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
    s.newRect(cx, r.y1 + line / 2, w, line, color);
    s.newRect(cx, r.y2 - line / 2, w, line, color);
    s.newRect(r.x1 + line / 2, cy, line, h, color);
    s.newRect(r.x2 - line / 2, cy, line, h, color);
}

// What the player reads for a target: its caption, or its name when it has none.
const std::string& shownName(const HoverTarget& t) { return t.caption.empty() ? t.label : t.caption; }
std::string shownLanguage(const HoverTarget& t) { return t.caption.empty() ? std::string() : t.language; }

// A name on a dark plate whose top-left corner is near (x, y), kept on the screen,
// in the face of its language (empty: the default face).
void plate(Stage& s, const std::string& name, const std::string& language, float x, float y,
           float size, bool flipToFit, float pointerX, float pointerY) {
    s.setTextLanguage(language);
    const ObjectId text = s.newText(name, 0, 0, size, false, TextAlign::Left);
    DisplayObject* t = s.get(text);
    t->color = kCaptionText;
    const Rect b = s.bounds(*t);
    const float w = (b.x2 - b.x1) + 2 * kPad, h = (b.y2 - b.y1) + 2 * kPad;
    float left = x, top = y;
    if (flipToFit) {
        if (left + w > kScreenWidth) left = pointerX - kOffsetX / 2 - w;
        if (top + h > kScreenHeight) top = pointerY - kOffsetY / 2 - h;
    }
    left = std::clamp(left, 0.0f, std::max(0.0f, kScreenWidth - w));
    top = std::clamp(top, 0.0f, std::max(0.0f, kScreenHeight - h));
    const ObjectId back = s.newRoundedRect(left + w / 2, top + h / 2, w, h, 6, kCaptionBack);
    s.get(back)->alpha = 0.85f;
    s.toFront(text);
    t = s.get(text);
    t->x = left + kPad;
    t->y = top + h / 2;
}

}  // namespace

std::optional<std::size_t> hoveredTarget(const std::vector<HoverTarget>& targets, float x,
                                         float y) {
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].rect.contains(x, y)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> composeHelp(Stage& overlay, const std::vector<HoverTarget>& targets,
                                       const HelpState& state) {
    overlay.clear();
    if (state.outlines) {
        for (const HoverTarget& t : targets) outline(overlay, t.rect);
        for (const HoverTarget& t : targets) {
            if (!shownName(t).empty()) {
                plate(overlay, shownName(t), shownLanguage(t), t.rect.x1 + kLine, t.rect.y1 + kLine,
                      kOutlineLabelSize, false, 0, 0);
            }
        }
    }
    if (!state.pointerX) return std::nullopt;
    const float x = *state.pointerX, y = state.pointerY;
    const auto hovered = hoveredTarget(targets, x, y);
    if (hovered && state.pointerCaption && !shownName(targets[*hovered]).empty()) {
        const HoverTarget& t = targets[*hovered];
        plate(overlay, shownName(t), shownLanguage(t), x + kOffsetX, y + kOffsetY, kCaptionSize, true,
              x, y);
    }
    return hovered;
}

void composeFocusRing(Stage& overlay, const Rect& rect, Point tap, const std::string& caption,
                      const std::string& language) {
    // Kept inside the screen so a ring round the whole screen still shows.
    const Rect r{std::max(rect.x1, 0.0f), std::max(rect.y1, 0.0f),
                 std::min(rect.x2, static_cast<float>(kScreenWidth)),
                 std::min(rect.y2, static_cast<float>(kScreenHeight))};
    outline(overlay, r, kRingLine + 2, kRingEdge);
    outline(overlay, Rect{r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1}, kRingLine, kRing);
    if (!caption.empty()) {
        plate(overlay, caption, language, tap.x + kOffsetX, tap.y + kOffsetY, kCaptionSize, true, tap.x,
              tap.y);
    }
}

}  // namespace dv
