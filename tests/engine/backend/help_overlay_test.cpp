#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/help_overlay.h"

namespace dv {
namespace {

const std::vector<HoverTarget> kTargets = {
    {Rect{824, 520, 1024, 640}, "inventory", "", ""},
    {Rect{100, 100, 300, 200}, "hammer", "", ""},
    {Rect{0, 0, 1024, 640}, "moose", "", ""},
};

std::vector<std::string> textsOf(const Stage& s) {
    std::vector<std::string> out;
    for (const ObjectId id : s.order()) {
        if (const DisplayObject* o = s.get(id); o && o->kind == ObjectKind::Text) out.push_back(o->text);
    }
    return out;
}

TEST(HelpOverlay, CaptionNamesTheFirstSpotUnderThePointerAndStaysOnScreen) {
    struct Case {
        float x, y;
        std::string label;
    };
    const std::vector<Case> cases = {
        {150, 150, "hammer"},    // the earlier of two overlapping spots
        {1024, 640, "inventory"},  // bottom-right corner: the caption turns back in
        {0, 0, "moose"},
        {500, 635, "moose"},
    };
    for (const Case& c : cases) {
        Stage overlay;
        const auto hovered = composeHelp(overlay, kTargets, HelpState{false, c.x, c.y});
        ASSERT_TRUE(hovered);
        EXPECT_EQ(kTargets[*hovered].label, c.label);
        EXPECT_EQ(textsOf(overlay), std::vector<std::string>{c.label});
        for (const ObjectId id : overlay.order()) {
            const Rect b = overlay.bounds(*overlay.get(id));
            EXPECT_GE(b.x1, 0) << c.label;
            EXPECT_GE(b.y1, 0) << c.label;
            EXPECT_LE(b.x2, kScreenWidth) << c.label;
            EXPECT_LE(b.y2, kScreenHeight) << c.label;
        }
    }
}

TEST(HelpOverlay, DrawsNothingWithoutPointerOrTab) {
    Stage overlay;
    overlay.newRect(1, 1, 1, 1, Color{});
    EXPECT_FALSE(composeHelp(overlay, kTargets, HelpState{}));
    EXPECT_EQ(overlay.size(), 0u) << "the last frame's help is cleared";
    EXPECT_FALSE(composeHelp(overlay, {}, HelpState{false, 10.0f, 10.0f})) << "no spots";
    EXPECT_EQ(overlay.size(), 0u);
}

TEST(HelpOverlay, TabOutlinesEverySpotWithItsName) {
    Stage overlay;
    EXPECT_FALSE(composeHelp(overlay, kTargets, HelpState{true, std::nullopt, 0}));
    EXPECT_EQ(textsOf(overlay), (std::vector<std::string>{"inventory", "hammer", "moose"}));
    // Each outline is four bars along the spot's edges.
    int hammerEdges = 0;
    for (const ObjectId id : overlay.order()) {
        const DisplayObject* o = overlay.get(id);
        if (o->kind != ObjectKind::Rect) continue;
        const Rect b = overlay.bounds(*o);
        const bool inside = b.x1 >= 100 && b.x2 <= 300 && b.y1 >= 100 && b.y2 <= 200;
        const bool onEdge = b.x1 == 100 || b.x2 == 300 || b.y1 == 100 || b.y2 == 200;
        hammerEdges += inside && onEdge;
    }
    EXPECT_EQ(hammerEdges, 4);
}

}  // namespace
}  // namespace dv
