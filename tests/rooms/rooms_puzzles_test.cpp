// The puzzles that need code: the moose, the piano, the darts, the two safes and
// the balloons.
#include "rooms/puzzles.h"
#include "rooms_fixture.h"

namespace dv::test {
namespace {

// The message is replaced by a known text with two placeholders, so that a test can see both
// filled with the count: after 27 presses it reads "Count 27 of 27".
HarnessOptions withMooseText() {
    HarnessOptions options;
    options.messages[377] = "Count YYYY of YYYY";
    return options;
}

class MooseTest : public RoomsTest {
protected:
    MooseTest() : RoomsTest(withMooseText()) {}
    void press(int times) {
        for (int i = 0; i < times; ++i) tapSpot("moose");
    }
};

TEST_F(MooseTest, TwentyEightPressesInOneVisitOpenTheMoose) {
    // Presses count only after the paper is pulled; without this flag the counter would stay at 0.
    flags().paperPulled = true;
    enter(133);
    press(27);
    EXPECT_EQ(shell().view, 133);
    EXPECT_EQ(shown(), "Count 27 of 27");
    EXPECT_TRUE(heard("core/click_moose.wav"));
    press(1);
    EXPECT_EQ(shell().view, 134);
    EXPECT_TRUE(heard("core/openmoose.wav"));
    // The press that opens the moose is not added: the counter goes from 1 to 27 over the first 27
    // presses and stays there on the 28th.
    EXPECT_EQ(flags().mooseCounter, 27);
    // Leaving the open moose keeps the count: the next visit opens at once.
    h.tap(760, 575);
    EXPECT_EQ(shell().view, 131);
    tapSpot("moose");
    // The counter still stands at 27, so this single press is again the one that opens.
    press(1);
    EXPECT_EQ(shell().view, 134);
}

TEST_F(MooseTest, LeavingByTheBackButtonStartsTheCountAgain) {
    flags().paperPulled = true;
    enter(133);
    press(20);
    // The sounds of the 20 presses are dropped, so the check below concerns the leaving alone.
    h.clearSounds();
    h.tap(760, 575);
    EXPECT_EQ(shell().view, 131);
    // Going back from the closed moose in view 133 resets 20 to 0, whereas going back from the
    // open one in view 134 left 27 in place.
    EXPECT_EQ(flags().mooseCounter, 0);
    EXPECT_FALSE(heard("core/click_x.wav"));
    tapSpot("moose");
    press(1);
    EXPECT_EQ(shown(), "Count 1 of 1");
}

TEST_F(MooseTest, TheMooseDoesNotCountBeforeThePaperIsPulled) {
    enter(133);
    h.tap(470, 300);
    EXPECT_EQ(flags().mooseCounter, 0);
    EXPECT_TRUE(heard("core/error.wav"));
}

class PianoTest : public RoomsTest {
protected:
    void play(const std::vector<std::string>& notes) {
        for (const std::string& n : notes) tapSpot(n);
    }
};

TEST_F(PianoTest, TheTuneStartsOverOnAWrongKeyAndAfreshOnAC) {
    // The sequence is the number of correct notes in a row once the last note has been played; the
    // full tune is C, D sharp, E, F sharp, G.
    struct Case {
        std::vector<std::string> notes;
        int sequence;
    };
    // C, D sharp, E counts 1, 2, 3, and the F that follows drops it to 0. A C is never a plain
    // mistake: C, C, D sharp counts 1, 1, 2, because the second C begins the tune again.
    const std::vector<Case> cases = {
        {{"C"}, 1},
        {{"C", "D sharp", "E"}, 3},
        {{"C", "D sharp", "E", "F"}, 0},
        {{"C", "D sharp", "E", "F sharp", "C"}, 1},
        {{"C", "C", "D sharp"}, 2},
        {{"D sharp"}, 0},
        {{"C", "E"}, 0},
        {{"C", "D sharp", "broken keys"}, 0},
        {{"C", "C sharp"}, 0},
        {{"C", "B"}, 0},
        {{"C", "D"}, 0},
        {{"C", "D sharp", "G"}, 0},
    };
    for (const Case& c : cases) {
        // The cases share one game, so the notes left from the case before have to be cleared.
        flags().pianoSequence = 0;
        enter(118);
        play(c.notes);
        EXPECT_EQ(flags().pianoSequence, c.sequence) << c.notes.size() << " notes ending " << c.notes.back();
        EXPECT_FALSE(flags().pianoOpen);
    }
}

TEST_F(PianoTest, TheFullTuneOpensThePianoOnceAndSurvivesLeaving) {
    enter(118);
    // The repeated C restarts at 1, so these four notes leave the sequence at 3.
    play({"C", "C", "D sharp", "E"});
    h.tap(760, 575);  // away and back
    EXPECT_EQ(shell().view, 117);
    enter(118);
    h.clearSounds();
    // The count of 3 outlasts the trip to view 117, so these two notes bring it to 5 and open the
    // piano.
    play({"F sharp", "G"});
    EXPECT_TRUE(flags().pianoOpen);
    EXPECT_EQ(shell().view, 144);
    EXPECT_TRUE(heard("core/g.wav"));
    EXPECT_TRUE(heard("core/pianoopen.wav"));

    enter(118);
    h.clearSounds();
    // Playing the tune again still counts up to 5, but with the piano already open the view does
    // not change and the opening sound stays out.
    play({"C", "D sharp", "E", "F sharp", "G"});
    EXPECT_EQ(flags().pianoSequence, 5);
    EXPECT_EQ(shell().view, 118);
    EXPECT_FALSE(heard("core/pianoopen.wav"));
}

TEST_F(PianoTest, TheInsideGivesTheShotgunThenTheCrowbar) {
    enter(144);
    // The flag is still unset, so entering view 144 directly shows the closed piano and a tap
    // gives its message.
    h.tap(500, 200);
    EXPECT_EQ(shown(), text(404));
    flags().pianoOpen = true;
    enter(144);
    tapSpot("shotgun");
    EXPECT_EQ(shell().handHolding, "shotgun");
    // Taking an item zooms it, and the zoom has to be put away before the next spot can be tapped.
    closeZoom();
    tapSpot("crowbar");
    EXPECT_EQ(shell().handHolding, "crowbar");
    closeZoom();
    h.clearSounds();
    // With both items taken this point answers with the error sound, no longer with the message of
    // the closed piano.
    h.tap(500, 200);
    EXPECT_TRUE(heard("core/error.wav"));
}

// ---- darts

class DartsTest : public RoomsTest {
protected:
    // Setting found is enough for throwing; the darts need not be in the hand or the inventory.
    void readyToThrow() {
        item("threedarts").found = true;
        enter(128);
    }
    // The object has to be on the stage even when the dart is out of sight, since the pointer is
    // dereferenced unchecked. Use dartShown to ask whether it can be seen.
    const DisplayObject& dart(int i) { return *h.stage().get(shell().roomObjects.darts[i]); }
    // Objects ordered below the background are hidden by it, so the search starts at the
    // background. If the background is missing from the order, the answer is false.
    bool dartShown(int i) {
        const auto& order = h.stage().order();
        const auto bg = std::find(order.begin(), order.end(), shell().background);
        return std::find(bg, order.end(), shell().roomObjects.darts[i]) != order.end();
    }
};

// The bounds are inclusive: a dart at 469, 318 is a hit and one at 468, 318 is not.
bool inHitArea(const DisplayObject& d) {
    return d.x >= 469 && d.x <= 495 && d.y >= 318 && d.y <= 343;
}
// A miss must avoid the centre's whole column and whole row, not just the centre. A dart at 400,
// 330 fails because of its y, while 400, 200 passes; the edges 450, 500, 315 and 350 are allowed.
bool inMissArea(const DisplayObject& d) {
    return d.x >= 340 && d.x <= 610 && d.y >= 180 && d.y <= 420 && !(d.x > 450 && d.x < 500) &&
           !(d.y > 315 && d.y < 350);
}

TEST_F(DartsTest, HitsLandInTheCentreAndMissesNeverInItsColumnOrRow) {
    readyToThrow();
    int throws = 0;
    // Whether a throw hits is left to chance, so the number of throws is open. The limit of 200
    // turns endless misses into a failed assertion instead of a hang.
    while (flags().dartsThrown < 3 && throws < 200) {
        // The number of hits is also the index of the dart now being thrown. A miss leaves it
        // unchanged, so the next throw moves the same dart again.
        const int before = flags().dartsThrown;
        tapSpot("dartboard");
        ++throws;
        EXPECT_TRUE(heard("core/dart.wav"));
        if (flags().dartsThrown > before) {
            EXPECT_TRUE(inHitArea(dart(before))) << dart(before).x << "," << dart(before).y;
        } else {
            EXPECT_EQ(shown(), text(292));
            EXPECT_TRUE(inMissArea(dart(before))) << dart(before).x << "," << dart(before).y;
        }
    }
    ASSERT_EQ(flags().dartsThrown, 3);
    EXPECT_TRUE(flags().dart1Thrown && flags().dart2Thrown && flags().dart3Thrown);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(inHitArea(dart(i)));
    EXPECT_EQ(shown(), text(293));
    // The third hit shows its message at once, but the win itself comes later, so it must not be
    // set before the wait.
    EXPECT_FALSE(flags().wonDarts);
    h.wait(1000);
    EXPECT_TRUE(flags().wonDarts);
    EXPECT_TRUE(heard("core/trapdartdoor.wav"));
    EXPECT_EQ(shown(), text(293));
    // Winning takes the darts off the board, and the knife can then be picked up.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(dartShown(i));
    tapSpot("knife");
    EXPECT_EQ(shell().handHolding, "knife");
}

TEST_F(DartsTest, ManySeedsKeepMissesOutOfTheCentre) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        HarnessOptions options;
        options.seed = seed;
        // The seed is fixed when a harness is built, so each seed needs a game of its own in place
        // of the fixture's.
        GameHarness game(options);
        game.launchIntoGame();
        game.shell().items["threedarts"].found = true;
        game.shell().view = 128;
        game.shell().displayImages();
        for (int i = 0; i < 6; ++i) {
            const int before = game.shell().flags.dartsThrown;
            // After three hits the index would be 3, one past the last of the three darts.
            if (before >= 3) break;
            game.tap(480, 100);
            const DisplayObject& d = *game.stage().get(game.shell().roomObjects.darts[before]);
            if (game.shell().flags.dartsThrown > before) {
                EXPECT_TRUE(inHitArea(d)) << seed;
            } else {
                EXPECT_TRUE(inMissArea(d)) << seed << ": " << d.x << "," << d.y;
            }
        }
    }
}

TEST_F(DartsTest, ThrowsWhileTheWinIsPendingChangeNoImageAndTheWinComesOnce) {
    readyToThrow();
    // Two hits are written in, so a single further hit is enough to make the win pending.
    flags().dartsThrown = 2;
    flags().dart1Thrown = flags().dart2Thrown = true;
    while (flags().dartsThrown < 3) tapSpot("dartboard");
    // The helper returns a reference to the live object, so the position is copied before the
    // extra throws could move it.
    const float x = dart(2).x, y = dart(2).y;
    for (int i = 0; i < 5; ++i) h.tap(480, 100);
    EXPECT_EQ(dart(2).x, x);
    EXPECT_EQ(dart(2).y, y);
    EXPECT_FALSE(flags().wonDarts);
    h.clearSounds();
    h.wait(1000);
    EXPECT_TRUE(flags().wonDarts);
    // The longer wait gives a second win time to arrive if one of the extra throws had queued it;
    // the count below would then exceed 1.
    h.wait(5000);
    const auto sounds = h.sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "core/trapdartdoor.wav"), 1);
}

TEST_F(DartsTest, WithoutTheFullSetTheBoardOnlyTalksButTheStuckDartComesOff) {
    enter(128);
    h.tap(400, 500);
    EXPECT_EQ(shown(), text(326));
    tapSpot("stuck dart");
    // The find is recorded on the item of this one place, while the hand receives the general
    // "singledart", since what is held depends on how many darts have been found.
    EXPECT_TRUE(item("dartboarddart").found);
    EXPECT_EQ(shell().handHolding, "singledart");
}

TEST_F(DartsTest, DartsRestoredFromASaveStandOnTheBoard) {
    // The dart flags tell which darts stand on the board, and dartsThrown how many of them are
    // hits. Dart 0 is below the count of 1 and goes to the centre; dart 1 is not and goes to the
    // miss area.
    flags().dart1Thrown = flags().dart2Thrown = true;
    flags().dartsThrown = 1;  // one hit, then a miss
    item("threedarts").found = true;
    enter(128);
    EXPECT_TRUE(dartShown(0) && dartShown(1));
    EXPECT_FALSE(dartShown(2));
    EXPECT_TRUE(inHitArea(dart(0)));
    EXPECT_TRUE(inMissArea(dart(1)));
}

TEST_F(DartsTest, ASaveWithThreeHitsAndNoWinCompletesItWhenTheBoardIsDrawn) {
    flags().dart1Thrown = flags().dart2Thrown = flags().dart3Thrown = true;
    flags().dartsThrown = 3;
    item("threedarts").found = true;
    enter(128);
    // No wait is needed here: drawing the board with three hits and no win completes it on the
    // spot.
    EXPECT_TRUE(flags().wonDarts);
    EXPECT_TRUE(heard("core/trapdartdoor.wav"));
    EXPECT_EQ(shown(), text(293));
    EXPECT_EQ(overlayPictures(), std::vector<std::string>{"overview_52.jpg"});
    h.clearSounds();
    // The win is now recorded, so drawing the board again must not repeat it.
    enter(128);
    EXPECT_FALSE(heard("core/trapdartdoor.wav"));
}

TEST_F(DartsTest, EachFindAddsOneDartInAnyOrder) {
    struct Find {
        int view;
        const char* label;
    };
    const std::vector<std::vector<Find>> orders = {
        {{124, "dart"}, {128, "stuck dart"}, {177, "dart"}},
        {{177, "dart"}, {124, "dart"}, {128, "stuck dart"}},
    };
    for (const auto& order : orders) {
        // What has been found stays found, so each order has to begin with a new game.
        GameHarness game;
        game.launchIntoGame();
        // The dart in view 177 lies inside the safe and can be reached only once that is open.
        game.shell().flags.pov3SafeUnlocked = true;
        // The item follows the number of finds, not the place: the first gives "singledart"
        // whether it comes from view 124 or view 177.
        const char* expected[] = {"singledart", "twodarts", "threedarts"};
        for (std::size_t i = 0; i < order.size(); ++i) {
            game.shell().view = order[i].view;
            game.shell().displayImages();
            const auto p = pointForLabel(game.shell(), order[i].label);
            ASSERT_TRUE(p);
            game.tap(p->x, p->y);
            EXPECT_EQ(game.shell().handHolding, expected[i]);
            EXPECT_EQ(game.shell().zoomedItem, expected[i]);
            game.tap(512, 300);
        }
        EXPECT_TRUE(game.shell().flags.safeDartFound);
        EXPECT_TRUE(game.shell().items["threedarts"].presentInInventory);
        // Each larger set replaces the smaller one, so just one dart item is left in the
        // inventory.
        EXPECT_FALSE(game.shell().items["twodarts"].presentInInventory);
        EXPECT_FALSE(game.shell().items["singledart"].presentInInventory);
    }
}

TEST_F(DartsTest, TheBalloonsGiveBackTwoDarts) {
    item("singledart").found = true;
    item("twodarts").found = true;
    hold("threedarts");
    // This is the state after collecting all three darts: the smaller sets have been found but are
    // no longer carried.
    item("twodarts").presentInInventory = false;
    enter(191);
    h.tap(600, 100);  // row 2 needs the balloons popped: nothing there yet
    EXPECT_TRUE(heard("core/error.wav"));
    tapSpot("balloons");
    EXPECT_TRUE(flags().balloonsPopped);
    EXPECT_TRUE(heard("core/balloon_pop.wav"));
    EXPECT_EQ(shell().handHolding, "twodarts");
    EXPECT_EQ(shell().zoomedItem, "twodarts");
    EXPECT_TRUE(item("twodarts").presentInInventory);
    EXPECT_FALSE(item("threedarts").presentInInventory);
    // The two darts take over the grid place of the three, so the inventory shows no gap and no
    // second dart item.
    EXPECT_EQ(item("twodarts").inventoryposition, item("threedarts").inventoryposition);
    closeZoom();
    tapSpot("burst balloons");
    EXPECT_EQ(shown(), text(463));
}

// ---- safes

class SafesTest : public RoomsTest {
protected:
    // The digits are read from the labels on the stage, so this checks what the player sees and
    // not merely the stored numbers.
    std::string digits(const std::array<ObjectId, 4>& labels) {
        std::string s;
        for (const ObjectId id : labels) s += h.stage().get(id)->text;
        return s;
    }
    std::array<ObjectId, 4> kitchenDials() {
        const auto& k = shell().roomObjects.kitchenDigits;
        return {k[0], k[1], k[2], k[3]};
    }
    void turn(const std::string& dial, int times) {
        for (int i = 0; i < times; ++i) tapSpot(dial);
    }
};

TEST_F(SafesTest, ADialWrapsFromNineToZeroAndTheOthersStayPut) {
    enter(178);
    // Each tap adds one, so ten taps run from 1 to 9 and end at 0.
    turn("dial 1", 10);
    EXPECT_EQ(flags().pov3SafeNum1, 0);
    EXPECT_EQ(flags().pov3SafeNum2, 0);
    turn("dial 2", 3);
    EXPECT_EQ(digits(shell().roomObjects.roomDigits), "0300");
    EXPECT_TRUE(heard("core/buttonclick.wav"));
}

TEST_F(SafesTest, TheRoomSafeOpensTheMomentItsCombinationIsSet) {
    enter(177);
    tapSpot("safe dials");
    EXPECT_EQ(shell().view, 178);
    turn("dial 1", 5);
    turn("dial 2", 2);
    turn("dial 3", 2);
    turn("dial 4", 4);
    EXPECT_EQ(shell().view, 178);
    // At 5 2 2 4 the safe is one step short, and the handle reports it locked without opening it.
    tapSpot("safe handle");
    EXPECT_EQ(shown(), text(279));
    EXPECT_TRUE(heard("core/safelocked.wav"));
    h.clearSounds();
    // The last dial goes from 4 to 5 and completes 5 2 2 5, which opens the safe without touching
    // the handle.
    turn("dial 4", 1);
    EXPECT_TRUE(flags().pov3SafeUnlocked);
    EXPECT_EQ(shell().view, 177);
    EXPECT_EQ(overlayPictures(), std::vector<std::string>{"overview_42.jpg"});
    const auto sounds = h.sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "core/safeopen.wav"), 1);
    tapSpot("dart");
    EXPECT_EQ(shell().handHolding, "singledart");
}

TEST_F(SafesTest, TheKitchenSafeTakesEitherCombinationAndKeepsItsStuckDigits) {
    struct Case {
        std::array<int, 4> turns;
        bool opens;
    };
    // 1 2 2 5 and 2 5 1 2 are accepted. 5 2 2 5, which opens the room safe, is refused here, and 1
    // 2 2 4 is one step short.
    const std::vector<Case> cases = {
        {{1, 2, 2, 5}, true}, {{2, 5, 1, 2}, true}, {{5, 2, 2, 5}, false}, {{1, 2, 2, 4}, false}};
    for (const Case& c : cases) {
        // The lock and the four dials carry over between cases, so both are put back before the
        // view is entered.
        flags().pov2SafeUnlocked = false;
        flags().pov2SafeNum1 = flags().pov2SafeNum2 = flags().pov2SafeNum3 = flags().pov2SafeNum4 = 0;
        enter(163);
        EXPECT_EQ(shown(), text(287));
        // Turning from the left keeps 5 2 2 5 from opening by accident: when dial 1 passes 1 the
        // others are still at 0.
        for (int d = 0; d < 4; ++d) turn("dial " + std::to_string(d + 1), c.turns[d]);
        EXPECT_EQ(flags().pov2SafeUnlocked, c.opens);
        EXPECT_EQ(shell().view, c.opens ? 164 : 163);
        const auto& k = shell().roomObjects.kitchenDigits;
        // Places 4 and 5 of the digits belong to no dial and keep their 7 and 5 whatever is
        // turned.
        EXPECT_EQ(h.stage().get(k[4])->text, "7");
        EXPECT_EQ(h.stage().get(k[5])->text, "5");
    }
    enter(163);
    tapSpot("stuck digits");
    EXPECT_EQ(shown(), text(474));
}

TEST_F(SafesTest, PassingThroughAnAcceptedCombinationOpensTheSafe) {
    // Set from the right, the last turn completes 1 2 2 5 on the way to anything.
    enter(163);
    // The dials read 0 0 0 5, then 0 0 2 5, then 0 2 2 5, and the single turn of dial 1 makes 1 2
    // 2 5.
    turn("dial 4", 5);
    turn("dial 3", 2);
    turn("dial 2", 2);
    turn("dial 1", 1);
    EXPECT_TRUE(flags().pov2SafeUnlocked);
    EXPECT_EQ(shell().view, 164);
}

TEST_F(SafesTest, DialsDrawnFromASavedStateShowTheirDigitsAndOpenWhenAccepted) {
    flags().pov3SafeNum1 = 5;
    flags().pov3SafeNum2 = 2;
    flags().pov3SafeNum3 = 2;
    flags().pov3SafeNum4 = 4;
    enter(178);
    EXPECT_EQ(digits(shell().roomObjects.roomDigits), "5224");
    // With 5 2 2 5 stored, drawing the view is enough to open the safe; no dial has to be turned.
    flags().pov3SafeNum4 = 5;
    enter(178);
    EXPECT_TRUE(flags().pov3SafeUnlocked);
    EXPECT_EQ(shell().view, 177);
    // The move to view 177 happens within the same entry, so its picture is already on the stage.
    EXPECT_EQ(h.stage().get(shell().background)->file, "177.jpg");
}

}  // namespace
}  // namespace dv::test
