// What a view draws: its overlays in their order, the lit room, the shot screen,
// the end screen and the entry messages with a condition.
#include <functional>

#include "rooms_fixture.h"

namespace dv::test {
namespace {

using RoomsRenderTest = RoomsTest;

// The setup changes a freshly launched game before its view is drawn. The expected list is
// compared in order, so the right pictures in the wrong order fail as well.
struct OverlayCase {
    const char* name;
    int view;
    std::function<void(Shell&)> setup;
    std::vector<std::string> expected;  // bottom to top
};

void found(Shell& s, const char* key) { s.items[key].found = true; }

TEST_F(RoomsRenderTest, OverlaysFollowTheStateAndLaterOnesCoverEarlierOnes) {
    const std::vector<OverlayCase> cases = {
        {"hall side, nothing taken", 96, [](Shell&) {}, {"overview_37.jpg"}},
        {"hall side, all taken", 96,
         [](Shell& s) {
             for (const char* k : {"cigarunlit", "fireextinguisher", "pokercards", "pokerchips"})
                 found(s, k);
         },
         {"overview_34.jpg", "overview_37.jpg", "overview_88.jpg", "overview_97.jpg",
          "overview_98.jpg"}},
        {"poker table before the paper", 109, [](Shell&) {}, {"overview_38.jpg"}},
        {"poker table after the paper", 109, [](Shell& s) { s.flags.paperPulled = true; }, {}},
        {"darts won, knife there", 128, [](Shell& s) { s.flags.wonDarts = true; },
         {"overview_52.jpg"}},
        {"darts won, knife taken", 128,
         [](Shell& s) {
             s.flags.wonDarts = true;
             found(s, "knife");
             found(s, "dartboarddart");
         },
         {"overview_40.jpg", "overview_52.jpg", "overview_53.jpg"}},
        {"room safe open, dart taken", 177,
         [](Shell& s) {
             // The open safe and the taken dart each add a picture, but the second depends on the
             // first: the next case sets the dart flag alone and expects nothing.
             s.flags.pov3SafeUnlocked = true;
             s.flags.safeDartFound = true;
         },
         {"overview_42.jpg", "overview_44.jpg"}},
        {"safe dart taken but safe shut", 177, [](Shell& s) { s.flags.safeDartFound = true; }, {}},
        {"cabinet open, paper taken", 215,
         [](Shell& s) {
             s.flags.cabinetOpen = true;
             found(s, "paper");
         },
         {"overview_74.jpg", "overview_75.jpg"}},
        {"door unlocked over the paper", 113,
         [](Shell& s) {
             s.flags.paperPlaced = true;
             s.flags.doorUnlocked = true;
         },
         {"overview_81.jpg", "overview_83.jpg"}},
        {"piano closed", 144, [](Shell&) {}, {"overview_72.jpg"}},
        {"piano open, both inside", 144, [](Shell& s) { s.flags.pianoOpen = true; }, {}},
        {"piano open, shotgun taken", 144,
         [](Shell& s) {
             s.flags.pianoOpen = true;
             found(s, "shotgun");
         },
         {"overview_76.jpg"}},
        {"piano open, both taken", 144,
         [](Shell& s) {
             // With both items gone a single picture covers the inside, in place of the one for
             // the shotgun alone; the two are not stacked.
             s.flags.pianoOpen = true;
             found(s, "shotgun");
             found(s, "crowbar");
         },
         {"overview_73.jpg"}},
        {"jar broken, screwdriver there", 207, [](Shell& s) { s.flags.jarBroken = true; },
         {"overview_59.jpg"}},
        {"jar broken, screwdriver taken", 204,
         [](Shell& s) {
             s.flags.jarBroken = true;
             found(s, "screwdriver");
         },
         {"overview_61.jpg"}},
        {"open safe before the flour", 164, [](Shell&) {}, {"overview_71.jpg"}},
        {"open safe, money taken, tune found", 164,
         [](Shell& s) {
             found(s, "money");
             s.flags.pianoSequenceFound = true;
         },
         {"overview_70.jpg"}},
    };
    for (const OverlayCase& c : cases) {
        // A new game for each case keeps flags and found items from leaking into the next.
        GameHarness game;
        game.launchIntoGame();
        // The state has to be set before displayImages, which picks the overlays from it.
        c.setup(game.shell());
        game.shell().view = c.view;
        game.shell().displayImages();
        std::vector<std::string> files;
        for (const ObjectId id : game.stage().order()) {
            const auto& slots = game.shell().overlays;
            // The stage also holds the background and the controls, so ids outside the overlay
            // slots are passed over. The search starts at slot 1, leaving slot 0 out of the
            // comparison.
            if (std::find(slots.begin() + 1, slots.end(), id) == slots.end()) continue;
            // A slot without a file name draws no picture and is not counted.
            if (const DisplayObject* o = game.stage().get(id); o && !o->file.empty())
                files.push_back(o->file);
        }
        EXPECT_EQ(files, c.expected) << c.name;
    }
}

TEST_F(RoomsRenderTest, PatchOverlaysTakeTheirSizeAndCentre) {
    // The patch is drawn once the item has been found, so this comes before entering the view.
    found(shell(), "cigarunlit");
    enter(96);
    const DisplayObject* cigar = h.stage().get(shell().overlays[1]);
    ASSERT_NE(cigar, nullptr);
    EXPECT_EQ(cigar->file, "overview_34.jpg");
    EXPECT_FLOAT_EQ(cigar->width, 84);
    EXPECT_FLOAT_EQ(cigar->height, 246);
    // The position is the centre: 84 by 246 around 82, 493 covers x from 40 to 124 and y from 370
    // to 616.
    EXPECT_FLOAT_EQ(cigar->x, 82);
    EXPECT_FLOAT_EQ(cigar->y, 493);
}

TEST_F(RoomsRenderTest, TheLitRoomIsDrawnInPlaceOfTheDarkOneWithoutAMessage) {
    enter(173);
    EXPECT_EQ(shown(), text(421));
    flags().roomLit = true;
    // A waiting message is planted to show that the move to the lit room discards it, along with
    // the message of the dark one.
    shell().pendingMessage = "pending";
    enter(173);
    // Entering 173 with the light on ends in 174, so the view number itself changes and not just
    // the picture.
    EXPECT_EQ(shell().view, 174);
    EXPECT_EQ(h.backgroundFile(), "174.jpg");
    EXPECT_EQ(shown(), "");
    h.tap(400, 30);  // the wall of view 174
    // The silence concerns the entry alone; tapping the lit room still gives messages.
    EXPECT_EQ(shown(), text(423));
}

TEST_F(RoomsRenderTest, TheShotScreenPlaysItsShotOnEntryOnly) {
    enter(219);
    EXPECT_TRUE(flags().hidingInterface);
    EXPECT_TRUE(heard("core/gunshot_single.wav"));
    EXPECT_TRUE(h.showsText(text(338)));
    EXPECT_TRUE(h.showsText(text(342)));
    h.clearSounds();
    // A redraw without a change of view must not count as a new entry and fire the shot again.
    shell().displayImages();
    h.tap(20, 620);  // the audio toggle: sound goes off ...
    h.tap(20, 620);  // ... and on again, recomposing twice
    EXPECT_FALSE(heard("core/gunshot_single.wav"));
    tapSpot("try again");
    EXPECT_EQ(shell().view, 98);
    // Leaving through "try again" has to bring the interface back, or view 98 would be without its
    // controls.
    EXPECT_FALSE(flags().hidingInterface);
    h.clearSounds();
    // The shot is tied to the entry and not to the first time in a game, so coming back plays it
    // again.
    enter(219);
    EXPECT_TRUE(heard("core/gunshot_single.wav"));
}

TEST_F(RoomsRenderTest, TheEndScreenHidesTheInterfaceAndShowsItsLabels) {
    enter(220);
    EXPECT_TRUE(flags().hidingInterface);
    for (const int id : {346, 372, 347, 348, 345}) EXPECT_TRUE(h.showsText(text(id))) << id;
    // Both screens hide the interface and write their own labels, so going straight from one to
    // the other shows whether the old ones are removed.
    enter(219);  // labels of one screen do not linger on the other
    EXPECT_FALSE(h.showsText(text(372)));
}

TEST_F(RoomsRenderTest, TheOpenSafeTalksOnlyUntilTheTuneIsFound) {
    enter(164);
    EXPECT_EQ(shown(), text(288));
    // The flag is changed while the view is up, so the view has to be entered again for its
    // message to be chosen anew.
    flags().pianoSequenceFound = true;
    enter(164);
    EXPECT_EQ(shown(), "");
}

TEST_F(RoomsRenderTest, TheShootOutStartsOnEntryWithTheLoadedRevolverOncePerGame) {
    enter(196);
    // Entering without the loaded revolver starts nothing and leaves the scene available for a
    // later visit.
    EXPECT_FALSE(flags().sceneInProgress);
    item("revolverloaded").found = true;
    // A last scene of 1 says that scene 2 is still to come; starting it moves the number to 2,
    // which is what bars a second start.
    shell().lastScene = 1;
    enter(196);
    EXPECT_TRUE(shell().scene2.visible);
    EXPECT_EQ(shell().lastScene, 2);

    // A relaunch puts the scene back at its first line; it has been played all the same.
    GameHarness again;
    again.launchIntoGame();
    again.shell().items["revolverloaded"].found = true;
    // Everything else favours the scene here: the revolver is found and the view is right. The
    // stored 2 alone keeps it from starting.
    again.shell().lastScene = 2;
    again.shell().view = 196;
    again.shell().displayImages();
    EXPECT_FALSE(again.shell().scene2.visible);
    EXPECT_FALSE(again.shell().flags.sceneInProgress);
}

TEST_F(RoomsRenderTest, ControlsShownFollowTheView) {
    // Controls not in use stay on the stage below the background, so being in the order is not
    // enough: the search begins at the background.
    const auto raisedAbove = [&](ObjectId id) {
        const auto& order = h.stage().order();
        const auto bg = std::find(order.begin(), order.end(), shell().background);
        return std::find(bg, order.end(), id) != order.end();
    };
    enter(195);
    EXPECT_TRUE(raisedAbove(shell().objects.rightArrow));
    EXPECT_FALSE(raisedAbove(shell().objects.leftArrow));
    enter(128);
    EXPECT_TRUE(raisedAbove(shell().objects.backArrow));
    EXPECT_FALSE(raisedAbove(shell().objects.rightArrow));
    // Locked input leaves the arrows of the view in sight but takes the audio icon away.
    shell().inputLocked = true;
    enter(1);
    EXPECT_TRUE(raisedAbove(shell().objects.leftArrow));
    EXPECT_FALSE(raisedAbove(shell().objects.audioIcon));
}

TEST_F(RoomsRenderTest, TheFireBurnsInTheBarDuringTheFireOnly) {
    enter(1);
    // Nothing burns yet, and this silent entry makes the sound heard after the second one
    // attributable to the flag.
    EXPECT_FALSE(heard("core/fire.wav"));
    flags().fireTimerState = 1;
    enter(1);
    EXPECT_TRUE(heard("core/fire.wav"));
    const auto& order = h.stage().order();
    const auto bg = std::find(order.begin(), order.end(), shell().background);
    // The flame counts as visible only if it lies above the background, so the search starts there
    // and not at the bottom of the stage.
    EXPECT_NE(std::find(bg, order.end(), shell().objects.fire1), order.end());
}

}  // namespace
}  // namespace dv::test
