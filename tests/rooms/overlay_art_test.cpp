// The generated overlays show something their view's picture does not: an overlay
// that matches the picture (or the overlay it is drawn over) would show a change
// of state that never appears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/alerts.h"
#include "engine/clock.h"
#include "engine/event_loop.h"
#include "engine/logger.h"
#include "engine/backend/sdl/screenshot.h"
#include "rooms/catalogue.h"

namespace dv {
namespace {

struct Patch {
    std::string file;
    Rect rect;
};

Rect rectOf(const rooms::Overlay& o) {
    return {o.cx - o.width / 2, o.cy - o.height / 2, o.cx + o.width / 2, o.cy + o.height / 2};
}

// Whether every test of `inner` is one of `outer`'s: then `outer` is never drawn
// without `inner` beneath it.
bool implies(const rooms::Condition& outer, const rooms::Condition& inner) {
    for (std::size_t i = 0; i < inner.count; ++i) {
        bool found = false;
        for (std::size_t j = 0; j < outer.count; ++j) {
            const rooms::Atom &a = inner.atoms[i], &b = outer.atoms[j];
            const bool sameItem = (a.item == nullptr && b.item == nullptr) ||
                                  (a.item && b.item && std::string(a.item) == b.item);
            found |= a.test == b.test && sameItem && a.flag == b.flag && a.value == b.value;
        }
        if (!found) return false;
    }
    return true;
}

struct OverlayArt : ::testing::Test {
    Logger log{[](std::string_view) {}};
    VirtualClock clock;
    EventLoop loop{clock};
    Alerts alerts{loop};
    Stage stage;
    sdl::SoftwareScreenshot shot{DUSTVALE_RESOURCE_DIR, &log};

    // The screen with the pictures drawn bottom to top, read inside rect.
    std::vector<int> pixels(const std::vector<Patch>& layers, const Rect& rect) {
        stage.clear();
        for (const Patch& p : layers) {
            stage.newImage(p.file, p.rect.x2 - p.rect.x1, p.rect.y2 - p.rect.y1,
                           (p.rect.x1 + p.rect.x2) / 2, (p.rect.y1 + p.rect.y2) / 2);
        }
        shot.render(stage, alerts);
        std::vector<int> out;
        for (int y = int(rect.y1); y < int(rect.y2); ++y) {
            for (int x = int(rect.x1); x < int(rect.x2); ++x) {
                const auto px = shot.pixel(x, y);
                out.insert(out.end(), {px.r, px.g, px.b});
            }
        }
        return out;
    }
};

// Pixels that differ by more than the noise of JPEG compression.
int changedPixels(const std::vector<int>& a, const std::vector<int>& b) {
    constexpr int kNoise = 48;
    int changed = 0;
    for (std::size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        const int d = std::max({std::abs(a[i] - b[i]), std::abs(a[i + 1] - b[i + 1]),
                                std::abs(a[i + 2] - b[i + 2])});
        changed += d > kNoise;
    }
    return changed;
}

TEST_F(OverlayArt, EveryOverlayDiffersFromWhatItIsDrawnOver) {
    ASSERT_TRUE(shot.ok());
    constexpr int kSmallestChange = 40;  // pixels: fewer are compression noise
    for (const rooms::ViewDef* view : rooms::allViews()) {
        const Patch picture{std::to_string(view->number) + ".jpg", {0, 0, kScreenWidth, kScreenHeight}};
        for (std::size_t k = 0; k < view->overlays.size(); ++k) {
            const rooms::Overlay& o = view->overlays[k];
            if (o.when.always()) continue;  // part of the picture in every state
            const Patch overlay{o.image, rectOf(o)};
            const std::vector<int> drawn = pixels({picture, overlay}, overlay.rect);
            EXPECT_GE(changedPixels(drawn, pixels({picture}, overlay.rect)), kSmallestChange)
                << o.image << " looks like its view's picture " << picture.file;
            // The overlays always drawn beneath this one.
            std::vector<Patch> beneath{picture};
            for (std::size_t j = 0; j < k; ++j) {
                if (implies(o.when, view->overlays[j].when)) {
                    beneath.push_back({view->overlays[j].image, rectOf(view->overlays[j])});
                }
            }
            if (beneath.size() == 1) continue;
            EXPECT_GE(changedPixels(drawn, pixels(beneath, overlay.rect)), kSmallestChange)
                << o.image << " looks like the overlays it is drawn over on view " << view->number;
        }
    }
}

}  // namespace
}  // namespace dv
