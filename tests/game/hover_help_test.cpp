// The spots the window's desktop help shows: exactly what a tap would reach, and
// only while taps reach the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/help_overlay.h"
#include "rooms/catalogue.h"
#include "rooms/dispatcher.h"
#include "support/game_harness.h"

namespace dv::test {
namespace {

// Keeps the order of the targets, so comparing the result also checks which spot comes first.
std::vector<std::string> labels(const std::vector<HoverTarget>& targets) {
    std::vector<std::string> out;
    for (const HoverTarget& t : targets) out.push_back(t.label);
    return out;
}

// targets() asks the game afresh on each call, so a test can change the state and see the effect
// without composing the screen again.
struct HoverHelp : ::testing::Test {
    GameHarness h;
    std::vector<HoverTarget> targets() { return h.game().hoverTargets(); }
    // Jumps to a view by setting its number and composing it, without playing the way there.
    void enter(int view) {
        h.shell().view = view;
        h.shell().displayImages();
    }
};

TEST_F(HoverHelp, ListsNothingWhileSomethingElseTakesTheTaps) {
    h.launch();
    EXPECT_TRUE(targets().empty()) << "intro";
    h.skipIntro();
    ASSERT_FALSE(targets().empty()) << "in a view";

    // The setters capture nothing, which lets the lambdas below convert to plain function
    // pointers.
    struct Case {
        const char* name;
        void (*set)(Shell&, bool);
    };
    const std::vector<Case> cases = {
        {"inventory", [](Shell& s, bool on) { s.inventoryShown = on; }},
        {"hint screen", [](Shell& s, bool on) { s.hintShown = on; }},
        {"cut-scene", [](Shell& s, bool on) { s.flags.sceneInProgress = on; }},
        {"locked input", [](Shell& s, bool on) { s.inputLocked = on; }},
    };
    // Each condition is switched off again before the next one is set. Otherwise an earlier one
    // would keep the list empty and hide a later one that has no effect.
    for (const Case& c : cases) {
        c.set(h.shell(), true);
        EXPECT_TRUE(targets().empty()) << c.name;
        c.set(h.shell(), false);
    }
    // The alert comes last because it is not taken down again.
    h.alerts().show(Alert{"Warning", "Sure?", {"OK"}, nullptr});
    EXPECT_TRUE(targets().empty()) << "alert";
}

TEST_F(HoverHelp, FollowsTheRowsWhoseConditionsHold) {
    h.launchIntoGame();
    enter(1);
    const std::vector<std::string> calm = {
        "inventory", "left arrow", "right arrow", "audio",  "poster",  "mirror",
        "window",    "bar counter", "left wall", "cupboard", "tables", "lamp"};
    EXPECT_EQ(labels(targets()), calm);

    // Only the timer state changes, with no new composition. The rows for the left wall, cupboard
    // and tables drop out, and the fire row appears before the lamp.
    h.shell().flags.fireTimerState = 1;
    const std::vector<std::string> burning = {"inventory", "left arrow", "right arrow", "audio",
                                              "poster",    "mirror",     "window",      "bar counter",
                                              "fire",      "lamp"};
    EXPECT_EQ(labels(targets()), burning) << "the fire hides the walls and shows itself";

    // The first entry was the held-item box; with the interface hidden the list begins at the left
    // arrow.
    h.shell().flags.hidingInterface = true;
    EXPECT_EQ(labels(targets()).front(), "left arrow") << "no held-item box without the interface";
}

// Compares two independent answers at grid points 8 units apart: the label found through the hover
// list, and the one worked out from the tap rules. Both edges of the screen are included.
TEST_F(HoverHelp, TheSpotUnderThePointerIsTheOneATapReaches) {
    h.launchIntoGame();
    for (const int view : {1, 134}) {
        enter(view);
        const rooms::ViewDef* def = rooms::findView(view);
        ASSERT_NE(def, nullptr);
        const rooms::ControlRows controls = rooms::controlRows(*def);
        const std::vector<HoverTarget> list = targets();
        for (float y = 0; y <= kScreenHeight; y += 8) {
            for (float x = 0; x <= kScreenWidth; x += 8) {
                std::string want;
                // The held-item box is tested before the rows because it wins over them. Its
                // corner lies on the grid (824 = 103 * 8, 520 = 65 * 8), so the inclusive edge is
                // checked as well.
                if (x >= 824 && y >= 520) {
                    want = "inventory";
                } else if (const rooms::Hotspot* row =
                               rooms::matchRow(h.shell(), *def, controls, x, y)) {
                    want = row->label;
                }
                // No target under the pointer gives an empty label, which must agree with no row
                // matching the tap.
                const auto hovered = hoveredTarget(list, x, y);
                const std::string got = hovered ? list[*hovered].label : "";
                ASSERT_EQ(got, want) << "view " << view << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(HoverHelp, AskingChangesNothing) {
    h.launchIntoGame();
    enter(134);
    const std::string before = h.print();
    const auto save = h.readSaveFile();
    h.clearSounds();
    // The results are dropped on purpose: only side effects matter here, and repeated calls would
    // let a small change add up. The printed state, the save file and the sounds must stay as they
    // were.
    for (int i = 0; i < 5; ++i) targets();
    EXPECT_EQ(h.print(), before);
    EXPECT_EQ(h.readSaveFile(), save);
    EXPECT_TRUE(h.sounds().empty());
}

}  // namespace
}  // namespace dv::test
