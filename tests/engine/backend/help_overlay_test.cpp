/*
 * Checks the help drawn over the game: the caption beside the pointer, the outlines and name tags
 * of all spots, the focus ring's caption, and the list of texts these labels must avoid. The
 * compose functions fill an overlay stage, and composeHelp also returns the index of the spot
 * under the pointer, if there is one. The tests then read the stage back, taking texts for the
 * names and rounded rectangles for the plates behind them, and compare boxes for overlap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/help_overlay.h"

namespace dv {
namespace {

// The order matters, because the first spot containing the pointer wins. The last one spans the
// whole screen, so it is found wherever no earlier spot lies.
const std::vector<HoverTarget> kTargets = {
    {Rect{824, 520, 1024, 640}, "inventory", "", ""},
    {Rect{100, 100, 300, 200}, "hammer", "", ""},
    {Rect{0, 0, 1024, 640}, "moose", "", ""},
};

std::vector<std::string> textsOf(const Stage& s) {
    std::vector<std::string> out;
    // Goes from back to front, so the tests can compare the names in the order they were added.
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
    // The point 1024, 640 lies exactly on the far corner of its spot, so far edges count as
    // inside. At 500, 635 only 5 points are left below, so the caption can't go beneath the
    // pointer.
    const std::vector<Case> cases = {
        {150, 150, "hammer"},    // the earlier of two overlapping spots
        {1024, 640, "inventory"},  // bottom-right corner: the caption turns back in
        {0, 0, "moose"},
        {500, 635, "moose"},
    };
    for (const Case& c : cases) {
        Stage overlay;
        const auto hovered = composeHelp(overlay, kTargets, HelpState{false, c.x, c.y, true, {}});
        // Must hold before hovered is used as an index.
        ASSERT_TRUE(hovered);
        EXPECT_EQ(kTargets[*hovered].label, c.label);
        EXPECT_EQ(textsOf(overlay), std::vector<std::string>{c.label});
        // Checks the plate as well as the text, since either could run off the screen.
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
    // Stands in for what an earlier frame left on the overlay.
    overlay.newRect(1, 1, 1, 1, Color{});
    EXPECT_FALSE(composeHelp(overlay, kTargets, HelpState{}));
    EXPECT_EQ(overlay.size(), 0u) << "the last frame's help is cleared";
    EXPECT_FALSE(composeHelp(overlay, {}, HelpState{false, 10.0f, 10.0f, true, {}})) << "no spots";
    EXPECT_EQ(overlay.size(), 0u);
}

TEST(HelpOverlay, TabOutlinesEverySpotWithItsName) {
    Stage overlay;
    // Without a pointer x nothing is hovered, so the result is empty even though every spot is
    // drawn.
    EXPECT_FALSE(composeHelp(overlay, kTargets, HelpState{true, std::nullopt, 0, true, {}}));
    EXPECT_EQ(textsOf(overlay), (std::vector<std::string>{"inventory", "hammer", "moose"}));
    // Each outline is four bars along the spot's edges.
    int hammerEdges = 0;
    for (const ObjectId id : overlay.order()) {
        const DisplayObject* o = overlay.get(id);
        if (o->kind != ObjectKind::Rect) continue;
        const Rect b = overlay.bounds(*o);
        // Only bars lying wholly within 100..300 by 100..200 can be the hammer's. The whole-screen
        // spot's bars run along the screen edges and fail this test.
        const bool inside = b.x1 >= 100 && b.x2 <= 300 && b.y1 >= 100 && b.y2 <= 200;
        const bool onEdge = b.x1 == 100 || b.x2 == 300 || b.y1 == 100 || b.y2 == 200;
        hammerEdges += inside && onEdge;
    }
    EXPECT_EQ(hammerEdges, 4);
}

std::vector<Rect> platesOf(const Stage& s) {
    std::vector<Rect> out;
    for (const ObjectId id : s.order()) {
        if (const DisplayObject* o = s.get(id); o && o->kind == ObjectKind::RoundedRect)
            out.push_back(s.bounds(*o));
    }
    return out;
}

bool overlap(const Rect& a, const Rect& b) {
    // The comparisons are strict, so boxes that only touch don't overlap: one ending at y 130 and
    // one starting there are apart.
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

TEST(HelpOverlay, TagsOfSpotsSharingACornerDoNotCoverEachOther) {
    // All three share the corner 100, 100, where each tag would go first, so at least two have to
    // move.
    const std::vector<HoverTarget> nested = {
        {Rect{100, 100, 400, 300}, "table", "", ""},
        {Rect{100, 100, 250, 200}, "glass", "", ""},
        {Rect{100, 100, 180, 150}, "coin", "", ""},
    };
    Stage overlay;
    composeHelp(overlay, nested, HelpState{true, std::nullopt, 0, true, {}});
    const std::vector<Rect> tags = platesOf(overlay);
    // Without the count, missing tags would pass the loop below unnoticed.
    ASSERT_EQ(tags.size(), 3u);
    for (std::size_t i = 0; i < tags.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(tags[i], tags[j])) << i << " on " << j;
}

TEST(HelpOverlay, TagsKeepOffTheGamesCaptionsAndThePicturesWriting) {
    struct Case {
        const char* what;
        Rect spot;
        std::vector<Rect> keepClear;
    };
    const std::vector<Case> cases = {
        // The spot's own caption plate sits in its top-left corner, where a tag goes first.
        {"its own caption plate", Rect{100, 100, 400, 300}, {Rect{100, 100, 220, 130}}},
        // A poster's WANTED across the top of the spot, and a caption at its foot.
        {"a poster's writing", Rect{200, 40, 950, 430}, {Rect{200, 40, 950, 132}, Rect{200, 400, 950, 430}}},
    };
    for (const Case& c : cases) {
        Stage overlay;
        HelpState state{true, std::nullopt, 0, true, {}};
        state.keepClear = c.keepClear;
        composeHelp(overlay, {HoverTarget{c.spot, "cupboard", "", ""}}, state);
        const std::vector<Rect> tags = platesOf(overlay);
        // The tag has to find another place; leaving it out doesn't count as keeping clear.
        ASSERT_EQ(tags.size(), 1u) << c.what;
        for (const Rect& k : c.keepClear) EXPECT_FALSE(overlap(tags.front(), k)) << c.what;
    }
}

TEST(HelpOverlay, CaptionsBesideThePointerKeepOffTheGamesOwnTexts) {
    struct Case {
        const char* what;
        float x, y;
        Rect text;  // a prompt or a caption plate where the caption would go
    };
    // At x 1000 a caption to the right would leave the screen, so it turns left, just where the
    // second text lies. Both adjustments have to work together.
    const std::vector<Case> cases = {
        {"below right", 150, 150, Rect{160, 170, 300, 200}},
        {"turned back in at the edge", 1000, 150, Rect{850, 170, 1000, 200}},
    };
    for (const Case& c : cases) {
        Stage overlay;
        HelpState state{false, c.x, c.y, true, {}};
        state.keepClear = {c.text};
        composeHelp(overlay, kTargets, state);
        const std::vector<Rect> plates = platesOf(overlay);
        ASSERT_EQ(plates.size(), 1u) << c.what;
        EXPECT_FALSE(overlap(plates.front(), c.text)) << c.what;
    }
    Stage ring;
    // The prompt begins 30 points below the ring's point at 512, 300, in the way of a caption
    // placed beneath it.
    const Rect prompt{300, 330, 724, 360};  // "(click anywhere to continue)"
    composeFocusRing(ring, Rect{0, 0, 1024, 640}, Point{512, 300}, "continue", "en", {prompt});
    ASSERT_EQ(platesOf(ring).size(), 1u);
    EXPECT_FALSE(overlap(platesOf(ring).front(), prompt)) << "the focus ring's caption";
}

TEST(HelpOverlay, TextsBeneathAnOpaquePictureAreNotShown) {
    Stage stage;
    const ObjectId hidden = stage.newText("under the backdrop", 200, 200, 20);
    stage.newImage("backdrop.png", 1024, 640, 512, 320);
    stage.newText("on top", 600, 400, 20);
    const std::vector<Rect> shown = shownTexts(stage);
    ASSERT_EQ(shown.size(), 1u);
    // The count alone would also pass if the wrong text had been kept; this shows that it isn't
    // the covered one.
    EXPECT_FALSE(overlap(shown.front(), stage.bounds(*stage.get(hidden))));
}

}  // namespace
}  // namespace dv
