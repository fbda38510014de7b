#include "engine/backend/help_overlay.h"

#include <algorithm>
#include <functional>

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

bool overlaps(const Rect& a, const Rect& b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// Where a plate of size w x h may go, best first: top-left corners.
using Places = std::vector<Point>;

// Beside the pointer (or a tap point): below and right of it, else turned back in
// where the screen ends, then the other corners around it.
Places besidePoint(float px, float py, float w, float h) {
    const float right = px + kOffsetX, below = py + kOffsetY;
    const float left = px - kOffsetX / 2 - w, above = py - kOffsetY / 2 - h;
    const float x = right + w > kScreenWidth ? left : right;
    const float y = below + h > kScreenHeight ? above : below;
    return {{x, y}, {x == right ? left : right, y}, {x, y == below ? above : below},
            {x == right ? left : right, y == below ? above : below}};
}

// Inside the corners of a spot's outline, top-left first, then just outside it.
Places besideOutline(const Rect& r, float w, float h) {
    const float left = r.x1 + kLine, top = r.y1 + kLine;
    const float right = r.x2 - kLine - w, bottom = r.y2 - kLine - h;
    return {{left, top},        {left, bottom},        {right, top},
            {right, bottom},    {r.x1, r.y1 - h - 2},  {r.x1, r.y2 + 2},
            {r.x2 + 2, r.y1},   {r.x1 - w - 2, r.y1}};
}

// A name on a dark plate at the first of `places` that is clear of `keepClear`
// (the first place when none is), kept on the screen, in the face of its language
// (empty: the default face). Returns where it went.
Rect plate(Stage& s, const std::string& name, const std::string& language, float size,
           const std::function<Places(float, float)>& placesFor, const std::vector<Rect>& keepClear) {
    s.setTextLanguage(language);
    const ObjectId text = s.newText(name, 0, 0, size, false, TextAlign::Left);
    DisplayObject* t = s.get(text);
    t->color = kCaptionText;
    const Rect b = s.bounds(*t);
    const float w = (b.x2 - b.x1) + 2 * kPad, h = (b.y2 - b.y1) + 2 * kPad;
    const auto onScreen = [w, h](Point p) {
        const float left = std::clamp(p.x, 0.0f, std::max(0.0f, kScreenWidth - w));
        const float top = std::clamp(p.y, 0.0f, std::max(0.0f, kScreenHeight - h));
        return Rect{left, top, left + w, top + h};
    };
    const Places places = placesFor(w, h);
    Rect r = onScreen(places.front());
    for (const Point p : places) {
        const Rect candidate = onScreen(p);
        if (std::none_of(keepClear.begin(), keepClear.end(),
                         [&](const Rect& k) { return overlaps(candidate, k); })) {
            r = candidate;
            break;
        }
    }
    const ObjectId back = s.newRoundedRect((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2, w, h, 6, kCaptionBack);
    s.get(back)->alpha = 0.85f;
    s.toFront(text);
    t = s.get(text);
    t->x = r.x1 + kPad;
    t->y = (r.y1 + r.y2) / 2;
    return r;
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
        // Each tag keeps clear of the game's texts and marks and of the tags before it.
        std::vector<Rect> taken = state.keepClear;
        for (const HoverTarget& t : targets) {
            if (shownName(t).empty()) continue;
            taken.push_back(plate(overlay, shownName(t), shownLanguage(t), kOutlineLabelSize,
                                  [&t](float w, float h) { return besideOutline(t.rect, w, h); },
                                  taken));
        }
    }
    if (!state.pointerX) return std::nullopt;
    const float x = *state.pointerX, y = state.pointerY;
    const auto hovered = hoveredTarget(targets, x, y);
    if (hovered && state.pointerCaption && !shownName(targets[*hovered]).empty()) {
        const HoverTarget& t = targets[*hovered];
        plate(overlay, shownName(t), shownLanguage(t), kCaptionSize,
              [x, y](float w, float h) { return besidePoint(x, y, w, h); }, state.keepClear);
    }
    return hovered;
}

void composeFocusRing(Stage& overlay, const Rect& rect, Point tap, const std::string& caption,
                      const std::string& language, const std::vector<Rect>& keepClear) {
    // Kept inside the screen so a ring round the whole screen still shows.
    const Rect r{std::max(rect.x1, 0.0f), std::max(rect.y1, 0.0f),
                 std::min(rect.x2, static_cast<float>(kScreenWidth)),
                 std::min(rect.y2, static_cast<float>(kScreenHeight))};
    outline(overlay, r, kRingLine + 2, kRingEdge);
    outline(overlay, Rect{r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1}, kRingLine, kRing);
    if (!caption.empty()) {
        plate(overlay, caption, language, kCaptionSize,
              [tap](float w, float h) { return besidePoint(tap.x, tap.y, w, h); }, keepClear);
    }
}

std::vector<Rect> shownTexts(const Stage& stage) {
    std::vector<Rect> out;
    const std::vector<ObjectId>& order = stage.order();
    for (std::size_t i = 0; i < order.size(); ++i) {
        const DisplayObject* o = stage.get(order[i]);
        if (!o || o->kind != ObjectKind::Text || !o->visible || o->alpha <= 0 || o->text.empty())
            continue;
        const Rect r = stage.bounds(*o);
        // A text lowered beneath an opaque picture or panel is out of sight.
        const bool covered = std::any_of(order.begin() + long(i) + 1, order.end(), [&](ObjectId id) {
            const DisplayObject* above = stage.get(id);
            if (!above || !above->visible || above->alpha < 1 || above->kind == ObjectKind::Text)
                return false;
            const Rect a = stage.bounds(*above);
            return a.x1 <= r.x1 && a.y1 <= r.y1 && a.x2 >= r.x2 && a.y2 >= r.y2;
        });
        if (!covered) out.push_back(r);
    }
    return out;
}

std::vector<Rect> keepClearOf(const Stage& stage, const Application& app) {
    // A caption's plate reaches this far past its text.
    constexpr float kPlateX = 10, kPlateY = 5;
    std::vector<Rect> out = shownTexts(stage);
    for (Rect& r : out) r = Rect{r.x1 - kPlateX, r.y1 - kPlateY, r.x2 + kPlateX, r.y2 + kPlateY};
    const std::vector<Rect> writing = app.pictureWriting();
    out.insert(out.end(), writing.begin(), writing.end());
    return out;
}

}  // namespace dv
