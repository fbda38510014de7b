#include "rooms/active_spots.h"

#include "rooms/world.h"
#include "rooms/catalogue.h"
#include "rooms/state_access.h"

namespace dv::rooms {
namespace {

template <typename Visit>
void forEachActiveRow(const World& shell, const ViewDef& view, const ControlRows& controls,
                      Visit visit) {
    for (int i = 0; i < controls.count; ++i) visit(controls.rows[i]);
    for (const Hotspot& row : view.rows) {
        if (holds(shell, row.when)) visit(row);
    }
}

}  // namespace

std::vector<Rect> viewMarks(const World& shell) {
    const ViewDef* view = findView(shell.view);
    if (!view) return {};
    return {view->marks.begin(), view->marks.end()};
}

std::vector<ActiveSpot> activeSpots(const World& shell) {
    std::vector<ActiveSpot> spots;
    const ViewDef* view = findView(shell.view);
    if (!view) return spots;
    forEachActiveRow(shell, *view, controlRows(*view),
                     [&spots](const Hotspot& row) { spots.push_back({row.rect, row.label}); });
    return spots;
}

std::optional<Point> tapPoint(const World& shell, const ViewDef& view,
                              const ControlRows& controls, const Hotspot& row) {
    const Rect r = row.rect;
    const bool boxTakesTaps = !shell.flags.hidingInterface;
    const float cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
    std::optional<Point> best;
    float bestDistance = 0;
    for (float x = r.x1; x <= r.x2; x += 2) {
        for (float y = r.y1; y <= r.y2; y += 2) {
            const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (best && d >= bestDistance) continue;
            if (boxTakesTaps && kHeldItemBox.contains(x, y)) continue;
            if (matchRow(shell, view, controls, x, y) != &row) continue;
            best = Point{x, y};
            bestDistance = d;
        }
    }
    return best;
}

std::vector<ReachableSpot> reachableSpots(const World& shell) {
    std::vector<ReachableSpot> spots;
    const ViewDef* view = findView(shell.view);
    if (!view) return spots;
    const ControlRows controls = controlRows(*view);
    forEachActiveRow(shell, *view, controls, [&](const Hotspot& row) {
        if (const auto p = tapPoint(shell, *view, controls, row)) {
            spots.push_back({row.rect, row.label, *p});
        }
    });
    return spots;
}

}  // namespace dv::rooms
