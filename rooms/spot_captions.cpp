#include "rooms/spot_captions.h"

#include <algorithm>
#include <string>

namespace dv::rooms {
namespace {

constexpr float kPadX = 9, kPadY = 4;

float area(const Rect& r) { return std::max(0.0f, r.x2 - r.x1) * std::max(0.0f, r.y2 - r.y1); }

// Share of the smaller rectangle that the other covers.
float overlapShare(const Rect& a, const Rect& b) {
    const float w = std::min(a.x2, b.x2) - std::max(a.x1, b.x1);
    const float h = std::min(a.y2, b.y2) - std::max(a.y1, b.y1);
    if (w <= 0 || h <= 0) return 0;
    return w * h / std::max(1.0f, std::min(area(a), area(b)));
}

bool touching(const Rect& a, const Rect& b) {
    constexpr float kSlack = 12;
    return overlapShare({a.x1 - kSlack, a.y1 - kSlack, a.x2 + kSlack, a.y2 + kSlack}, b) > 0;
}

bool sharedControl(std::string_view label) {
    return label == "back" || label == "audio" || label == "left arrow" || label == "right arrow";
}

struct Group {
    std::string_view label;
    std::vector<std::size_t> rows;
    std::vector<Rect> rects;
};

// Rows of one label over nearly the same rectangle are one spot in its states;
// spots of one label that touch are the pieces of one thing.
std::vector<Group> groupsOf(const ViewDef& view) {
    std::vector<Group> groups;
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        const Hotspot& row = view.rows[i];
        if (sharedControl(row.label) || captionMessage(row.label) == 0) continue;
        const auto joined = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            return g.label == row.label &&
                   std::any_of(g.rects.begin(), g.rects.end(),
                               [&](const Rect& r) { return touching(r, row.rect); });
        });
        if (joined != groups.end()) {
            joined->rows.push_back(i);
            joined->rects.push_back(row.rect);
        } else {
            groups.push_back({row.label, {i}, {row.rect}});
        }
    }
    return groups;
}

bool clashes(const Rect& plate, const std::vector<Rect>& taken) {
    return std::any_of(taken.begin(), taken.end(),
                       [&](const Rect& t) { return overlapShare(plate, t) > 0; });
}

Rect plateAt(float cx, float cy, float w, float h) {
    cx = std::clamp(cx, w / 2 + 4, kScreenWidth - w / 2 - 4);
    cy = std::clamp(cy, h / 2 + 4, kScreenHeight - h / 2 - 4);
    return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

// Inside the spot at its foot, at its head, in its middle, then just outside it;
// centred first, then towards either side; then anywhere over any of its pieces. When every
// place is taken the first one is used.
Rect placePlate(const Rect& s, const std::vector<Rect>& pieces, float w, float h,
                const std::vector<Rect>& taken) {
    const float cx = (s.x1 + s.x2) / 2, cy = (s.y1 + s.y2) / 2;
    const float ys[] = {s.y2 - h / 2 - 4, s.y1 + h / 2 + 4, cy, s.y2 + h / 2 + 2, s.y1 - h / 2 - 2,
                        cy + h * 1.2f, cy - h * 1.2f};
    const float xs[] = {cx, s.x1 + w / 2 + 4, s.x2 - w / 2 - 4, cx - w, cx + w};
    for (const float x : xs) {
        for (const float y : ys) {
            const Rect p = plateAt(x, y, w, h);
            if (!clashes(p, taken)) return p;
        }
    }
    constexpr float kStep = 8;
    for (const Rect& r : pieces) {
        for (float y = r.y1 - h; y <= r.y2 + h; y += kStep) {
            for (float x = r.x1 - w / 2; x <= r.x2 + w / 2; x += kStep) {
                const Rect p = plateAt(x, y, w, h);
                if (!clashes(p, taken)) return p;
            }
        }
    }
    return plateAt(cx, ys[0], w, h);
}

}  // namespace

std::vector<Rect> screenControls() {
    return {
        {84, 0, 940, 100},     // message board
        {0, 355, 130, 485},    // left arrow
        {894, 355, 1024, 485},  // right arrow
        {695, 510, 825, 640},  // back button
        {0, 533, 125, 640},    // audio icon
        {820, 515, 1024, 640},  // held-item box
        {125, 568, 717, 640},  // countdown strip
    };
}

std::vector<CaptionPlace> layoutCaptions(const ViewDef& view, const CaptionMeasure& measure) {
    std::vector<CaptionPlace> places;
    if (view.area == Area::Special) return places;
    std::vector<Rect> taken = screenControls();
    for (const TextLayer& t : view.texts) {
        if (t.placement == Placement::Wrapped) taken.push_back(wrappedBox(view, t));
    }
    taken.insert(taken.end(), view.marks.begin(), view.marks.end());
    for (const Group& g : groupsOf(view)) {
        // Named on the largest piece: inside at its foot, at its head, in its middle,
        // then just outside.
        const Rect s = *std::max_element(g.rects.begin(), g.rects.end(),
                                         [](const Rect& a, const Rect& b) { return area(a) < area(b); });
        const float maxText = std::clamp(s.x2 - s.x1 + 40, 90.0f, 300.0f) - 2 * kPadX;
        float tw = 0, th = 0;
        measure(g.label, maxText, tw, th);
        const float w = std::min(tw, maxText) + 2 * kPadX, h = th + 2 * kPadY;
        const Rect plate = placePlate(s, g.rects, w, h, taken);
        taken.push_back(plate);
        places.push_back({g.label, g.rows, plate, maxText});
    }
    return places;
}

}  // namespace dv::rooms
