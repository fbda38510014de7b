/*
 * Hides every object of the stage but one, renders a single frame in software and scans the
 * picture for lit pixels.
 */
#include "support/object_ink.h"

#include <algorithm>

#include "engine/alerts.h"
#include "engine/clock.h"
#include "engine/event_loop.h"

namespace dv::test {

std::optional<Rect> inkOfObject(Stage& stage, ObjectId id, sdl::SoftwareScreenshot& shot) {
    for (const ObjectId other : stage.order()) stage.get(other)->visible = other == id;
    DisplayObject* o = stage.get(id);
    if (!o) return std::nullopt;
    o->color = Color{255, 255, 255};
    VirtualClock clock;
    EventLoop loop{clock};
    Alerts none{loop};
    shot.render(stage, none);
    // The box starts inside out, so the first lit pixel sets all four sides: a lone one at (5, 7)
    // gives 5, 7, 5, 7. With none, x2 stays at -1, below x1.
    Rect ink{1e9f, 1e9f, -1, -1};
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (shot.pixel(x, y).g < 60) continue;
            ink = {std::min(ink.x1, float(x)), std::min(ink.y1, float(y)), std::max(ink.x2, float(x)),
                   std::max(ink.y2, float(y))};
        }
    }
    if (ink.x2 < ink.x1) return std::nullopt;
    return ink;
}

}  // namespace dv::test
