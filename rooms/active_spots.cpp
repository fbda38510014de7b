#include "rooms/active_spots.h"

#include <algorithm>
#include <cmath>

#include "rooms/world.h"
#include "rooms/catalogue.h"
#include "rooms/state_access.h"

namespace dv::rooms {
namespace {

// Visits rows by reference, not by copy, because tapPoint() needs their addresses. Control rows
// skip the condition test, as controlRows() makes them all unconditional.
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

namespace {

// A block of points of the two-point grid from a row's top-left corner, by their
// indices along x and y (both ends in).
struct Cells {
    int x1, x2, y1, y2;
    bool empty() const { return x1 > x2 || y1 > y2; }
};

// The grid points of the row's rectangle `r` that lie in `over` (edges included, as a
// rectangle holds a tap on its edge).
Cells cellsIn(const Rect& r, const Rect& over) {
    const int nx = static_cast<int>(std::floor((r.x2 - r.x1) / 2));
    const int ny = static_cast<int>(std::floor((r.y2 - r.y1) / 2));
    return {std::max(0, static_cast<int>(std::ceil((over.x1 - r.x1) / 2))),
            std::min(nx, static_cast<int>(std::floor((over.x2 - r.x1) / 2))),
            std::max(0, static_cast<int>(std::ceil((over.y1 - r.y1) / 2))),
            std::min(ny, static_cast<int>(std::floor((over.y2 - r.y1) / 2)))};
}

// `pieces` less the block `cut`: each piece it overlaps leaves up to four around it.
void subtract(std::vector<Cells>& pieces, const Cells& cut) {
    std::vector<Cells> left;
    left.reserve(pieces.size() + 4);
    for (const Cells& p : pieces) {
        const Cells o{std::max(p.x1, cut.x1), std::min(p.x2, cut.x2), std::max(p.y1, cut.y1),
                      std::min(p.y2, cut.y2)};
        if (o.empty()) {
            left.push_back(p);
            continue;
        }
        for (const Cells& c : {Cells{p.x1, p.x2, p.y1, o.y1 - 1}, Cells{p.x1, p.x2, o.y2 + 1, p.y2},
                               Cells{p.x1, o.x1 - 1, o.y1, o.y2}, Cells{o.x2 + 1, p.x2, o.y1, o.y2}}) {
            if (!c.empty()) left.push_back(c);
        }
    }
    pieces = std::move(left);
}

// The index in [lo, hi] nearest `at`; of two as near, the lower (the scan's first).
int nearestIndex(int lo, int hi, float at) {
    const int below = std::clamp(static_cast<int>(std::floor(at)), lo, hi);
    const int above = std::clamp(below + 1, lo, hi);
    return std::abs(float(above) - at) < std::abs(float(below) - at) ? above : below;
}

}  // namespace

std::optional<Point> tapPoint(const World& shell, const ViewDef& view,
                              const ControlRows& controls, const Hotspot& row) {
    const Rect r = row.rect;
    // What takes a tap before this row: the held-item box while it takes taps, the
    // controls before it and, for a row of the view, every control and every earlier
    // row of the view whose condition holds.
    std::vector<Cells> pieces{cellsIn(r, r)};
    if (pieces.front().empty()) return std::nullopt;
    const auto cut = [&](const Rect& taken) {
        const Cells c = cellsIn(r, taken);
        if (!c.empty()) subtract(pieces, c);
    };
    if (!shell.flags.hidingInterface) cut(kHeldItemBox);
    bool found = false;
    for (int i = 0; i < controls.count && !found; ++i) {
        if (&controls.rows[i] == &row) found = true;
        else cut(controls.rows[i].rect);
    }
    for (const Hotspot& earlier : view.rows) {
        if (found || &earlier == &row) break;
        if (holds(shell, earlier.when)) cut(earlier.rect);
    }
    if (!found && !holds(shell, row.when)) return std::nullopt;
    // Nearest the centre; of points as near, the first in the order of a scan by
    // columns from the top-left corner.
    const float cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
    std::optional<Point> best;
    float bestDistance = 0;
    for (const Cells& p : pieces) {
        const float x = r.x1 + 2.0f * float(nearestIndex(p.x1, p.x2, (cx - r.x1) / 2));
        const float y = r.y1 + 2.0f * float(nearestIndex(p.y1, p.y2, (cy - r.y1) / 2));
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        const bool earlierInScan = best && (x < best->x || (x == best->x && y < best->y));
        if (!best || d < bestDistance || (d == bestDistance && earlierInScan)) {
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
