// The whole game from a fresh launch to the end screen, played with taps on the
// rows of the room tables only; a second run relaunches from the save file between
// stages and goes on.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

#include "engine/backend/keyboard_focus.h"
#include "engine/files.h"
#include "game/inventory.h"
#include "rooms_fixture.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace dv::test {
namespace {

// Plays the whole game as an ordered list of named stages, whose lambdas tap spots, pick up items,
// play scenes and check the views and flags that result. A stage starts from the view, inventory
// and flags the previous one left, so stages cannot be reordered or run alone. run() plays them in
// order and can relaunch after chosen ones, checking that the view and held item survive.
// KeyWalkthrough overrides the input helpers, so the same stages run by keyboard, and then replays
// its journal of keys in the real program.
class Walkthrough : public RoomsTest {
protected:
    using RoomsTest::RoomsTest;

    // Opens the inventory from the held-item box and takes `key` into the hand.
    void select(const std::string& key) {
        if (shell().handHolding == key) return;
        openInventory();
        ASSERT_TRUE(shell().inventoryShown);
        takeFromGrid(key);
        ASSERT_EQ(shell().handHolding, key);
        // The item is in the hand while the inventory is still open; closing it returns to the
        // room, where the stage's next tap belongs.
        closeZoom();
        ASSERT_FALSE(shell().inventoryShown);
    }
    // How the player acts; the keys-only walkthrough below replaces the taps.
    virtual void openInventory() { tap(900, 590); }
    virtual void takeFromGrid(const std::string& key) {
        const int p = item(key).inventoryposition;
        // Six cells to a row, 160 apart across and 110 down, from a margin of 40. Position 8 is
        // column 2 of row 1: left is 360, top is 150, and the tap lands at 420, 185.
        const float left = 40 + 160.0f * float(p % 6), top = 40 + 110.0f * float(p / 6);
        tap(left + 60, top + 35);
    }
    virtual void advanceScene() { tap(512, 300); }
    // n counts the alert's buttons from 1.
    virtual void answerAlert(int n) { pressAlert(n); }
    // Taps the spot `times` times at one moment.
    virtual void tapRepeatedly(const std::string& label, int times) {
        // Looked up once, so all the taps land on one point even if the first of them change what
        // the label would find.
        const auto p = pointForLabel(shell(), label);
        ASSERT_TRUE(p) << label;
        for (int i = 0; i < times; ++i) tap(p->x, p->y);
    }
    void walk(std::initializer_list<const char*> labels) {
        for (const char* label : labels) {
            tapSpot(label);
            // A failed ASSERT inside tapSpot leaves only tapSpot. Without this check the walk
            // would go on tapping in the wrong view.
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    void pickUp(const char* label, const std::string& key) {
        tapSpot(label);
        // The key is what the zoom screen shows afterwards, which need not match the label: a
        // "dart" taken when one is already owned shows as "twodarts".
        EXPECT_EQ(shell().zoomedItem, key) << label;
        EXPECT_TRUE(item(key).found) << key;
        closeZoom();
    }
    // Steps through the scene on screen, pressing "continue" at its end and the
    // first button of any other alert.
    void playScene() {
        // The bound turns a scene that never finishes into a failure instead of an endless loop.
        for (int guard = 0; guard < 400; ++guard) {
            // Alerts come before the scene flag, so one that is up gets answered even if the scene
            // already counts as over.
            if (h.alerts().isUp()) {
                wait(6000);  // a recorded run on real sounds reaches the alert later
                answerAlert(h.alerts().top()->title == text(311) ? 2 : 1);
                wait(6000);
                // Starts over after an answer, because it may have ended the scene, moved it on or
                // raised another alert.
                continue;
            }
            if (!flags().sceneInProgress) return;
            if (flags().canAdvanceScene) {
                advanceScene();
            } else {
                wait(6000);  // long enough for any scripted step and its sound
            }
        }
        FAIL() << "the scene did not end";
    }
    void turn(const std::string& dial, int times) {
        for (int i = 0; i < times; ++i) tapSpot(dial);
    }

    // Takes no picture itself: it adds a script line to the journal, to be carried out when the
    // journal is run as a script. The key replay leaves these lines out.
    void shot(const std::string& name) {
        journal.push_back("shot build/shots/rooms-" + name + ".png");
    }

    struct Stage {
        // Also the key by which a test chooses where to relaunch, so the spelling must match
        // exactly; a name that fits no stage has no effect.
        const char* name;
        std::function<void()> play;
    };
    std::vector<Stage> stages();
    void run(const std::set<std::string>& relaunchAfter) {
        for (const Stage& stage : stages()) {
            // Puts the stage's name into every failure message raised while it plays.
            SCOPED_TRACE(stage.name);
            stage.play();
            if (::testing::Test::HasFatalFailure()) return;
            if (relaunchAfter.count(stage.name)) {
                // Both values are copied before the relaunch, since shell() speaks for the new run
                // afterwards.
                const int view = shell().view;
                const std::string hand = shell().handHolding;
                h.relaunch();
                h.skipIntro();
                ASSERT_EQ(shell().view, view);
                ASSERT_EQ(shell().handHolding, hand);
            }
        }
    }
};

// The lambdas capture this, so the list must not outlive the fixture. The order is the order of
// play: items and flags gained in one stage are used in later ones.
std::vector<Walkthrough::Stage> Walkthrough::stages() {
    return {
        {"opening",
         [this] {
             ASSERT_EQ(shell().view, 1);
             walk({"window"});
             ASSERT_EQ(shell().view, 98);
             tapSpot("street");
             EXPECT_TRUE(flags().sceneInProgress);
             EXPECT_EQ(shell().lastScene, 1);
             playScene();
             EXPECT_EQ(flags().gameTimer1State, 1);
             EXPECT_TRUE(shell().countdown.running);
             tapSpot("street");  // after the opening the window shows the shot
             EXPECT_EQ(shell().view, 219);
             EXPECT_TRUE(flags().hidingInterface);
             shot("shot-screen");
             walk({"try again", "back"});
             EXPECT_EQ(shell().view, 1);
         }},
        {"safe code and cigar",
         [this] {
             walk({"left wall", "drawer"});
             pickUp("safe code", "safecode");
             walk({"back", "back", "right arrow", "right arrow", "poker table", "cigar box"});
             pickUp("cigar", "cigarunlit");
             walk({"back", "cards and chips"});
             pickUp("poker chips", "pokerchips");
             pickUp("poker cards", "pokercards");
             walk({"back", "back"});
             ASSERT_EQ(shell().view, 96);
             // The unlit cigar is in the hand when the lamp is tapped, and the zoom screen then
             // shows the lit one.
             select("cigarunlit");
             tapSpot("lamp");
             EXPECT_EQ(shell().zoomedItem, "cigarlit");
             closeZoom();
             EXPECT_EQ(shown(), text(388));
         }},
        {"the room lit",
         [this] {
             walk({"left arrow", "stairs", "door"});
             ASSERT_EQ(shell().view, 173);
             EXPECT_EQ(shown(), text(421));
             tapSpot("lamp");
             // The light lasts: when the window stage comes through the same door later, it
             // arrives in 174 and not in the dark 173.
             EXPECT_TRUE(flags().roomLit);
             EXPECT_EQ(shell().view, 174);
             shot("room");
         }},
        {"room safe",
         [this] {
             walk({"safe", "safe dials"});
             ASSERT_EQ(shell().view, 178);
             // The full turns are 5, 2, 2 and 5. Dial 4 stops one short for the picture, and its
             // last turn unlocks the safe and changes the view to 177 without another tap.
             turn("dial 1", 5);
             turn("dial 2", 2);
             turn("dial 3", 2);
             turn("dial 4", 4);
             shot("room-safe");
             turn("dial 4", 1);
             EXPECT_TRUE(flags().pov3SafeUnlocked);
             ASSERT_EQ(shell().view, 177);
             pickUp("dart", "singledart");
         }},
        {"fireplace and dartboard darts",
         [this] {
             walk({"back", "left arrow", "stairs", "back", "left arrow", "left arrow"});
             ASSERT_EQ(shell().view, 122);
             tapSpot("fireplace");
             EXPECT_EQ(shown(), text(477));
             walk({"mantelpiece"});
             // The dart from the safe and this one show as a single item, which becomes
             // "threedarts" with the one stuck in the board.
             pickUp("dart", "twodarts");
             walk({"back", "back", "dartboard"});
             ASSERT_EQ(shell().view, 128);
             pickUp("stuck dart", "threedarts");
         }},
        {"darts game",
         [this] {
             // All at one moment: hits after the third raise the count only.
             tapRepeatedly("dartboard", 20);
             ASSERT_GE(flags().dartsThrown, 3);
             // No time has passed during the taps, so the win is still pending; it comes within
             // the second waited below.
             EXPECT_FALSE(flags().wonDarts);
             wait(1000);
             EXPECT_TRUE(flags().wonDarts);
             shot("darts-won");
             pickUp("knife", "knife");
         }},
        {"paper and moose",
         [this] {
             walk({"back", "right arrow", "right arrow", "right arrow", "poker table", "paper"});
             ASSERT_EQ(shell().view, 111);
             tapSpot("paper");
             EXPECT_TRUE(flags().paperPulled);
             EXPECT_EQ(shown(), text(429));
             walk({"back", "back", "left arrow", "moose"});
             ASSERT_EQ(shell().view, 133);
             // The taps run without a break because the view's "back" resets the counter. After 28
             // the view must have changed to 134.
             for (int i = 0; i < 28; ++i) tapSpot("moose");
             ASSERT_EQ(shell().view, 134);
             pickUp("hammer", "hammer");
         }},
        {"window handle",
         [this] {
             walk({"back", "left arrow", "left arrow", "fireplace", "chimney", "loose bricks"});
             ASSERT_EQ(shell().view, 149);
             pickUp("window handle", "windowhandle");
         }},
        {"window and revolver",
         [this] {
             walk({"back", "back", "right arrow", "right arrow", "stairs", "door"});
             ASSERT_EQ(shell().view, 174);
             walk({"window", "window catch"});
             EXPECT_TRUE(flags().windowHandlePlaced);
             // Placing the handle uses it up.
             EXPECT_FALSE(item("windowhandle").presentInInventory);
             walk({"open window", "far roof", "cartridge box"});
             ASSERT_EQ(shell().view, 199);
             // The cartridges are not kept as an item of their own: the zoom shows the loaded
             // revolver, and the empty one leaves the inventory.
             pickUp("cartridges", "revolverloaded");
             EXPECT_FALSE(item("revolverempty").presentInInventory);
             walk({"back"});
             shot("far-side");
         }},
        {"jar",
         [this] {
             walk({"right arrow", "jar", "jar"});
             EXPECT_TRUE(flags().jarBroken);
             EXPECT_TRUE(heard("core/gunshot_single.wav"));
             pickUp("screwdriver", "screwdriver");
         }},
        {"shoot-out",
         [this] {
             walk({"back", "left arrow", "passage"});
             EXPECT_EQ(shell().lastScene, 2);
             shot("passage-shoot-out");
             playScene();
             EXPECT_EQ(shell().view, 1);
             // The fire timer is set from here on, until the last stage expects it back at 0.
             EXPECT_EQ(flags().fireTimerState, 1);
             shot("hall-on-fire");
             // The bar's left side is on fire.
             tapSpot("fire");
             EXPECT_EQ(shown(), text(321));
         }},
        {"clock and balloons",
         [this] {
             select("screwdriver");
             walk({"right arrow", "stairs", "door", "left arrow", "clock", "clock"});
             EXPECT_TRUE(flags().clockUnscrewed);
             ASSERT_EQ(shell().view, 191);
             select("threedarts");
             // Popping the balloons costs a dart, so the three in the hand come back as two.
             pickUp("balloons", "twodarts");
             EXPECT_TRUE(flags().balloonsPopped);
         }},
        {"kitchen door",
         [this] {
             walk({"back", "back", "stairs", "back", "left arrow", "left arrow", "kitchen door"});
             ASSERT_EQ(shell().view, 129);
             // The darts were taken into the hand for the balloons, so the screwdriver has to be
             // chosen again.
             select("screwdriver");
             tapSpot("door handle");
             EXPECT_TRUE(flags().doorHandleRemoved);
             // A label means a spot in the current view only: the earlier "kitchen door" led to
             // 129, and this one, with the handle off, leads to 152.
             walk({"kitchen door"});
             EXPECT_EQ(shell().view, 152);
             shot("kitchen");
         }},
        {"kitchen safe and the tune",
         [this] {
             walk({"left arrow", "flour"});
             pickUp("flour", "flour");
             walk({"back", "safe", "safe"});
             ASSERT_EQ(shell().view, 163);
             // As in the room safe, the last turn is kept back for the picture. The full turns
             // here are 1, 2, 2 and 5.
             turn("dial 1", 1);
             turn("dial 2", 2);
             turn("dial 3", 2);
             turn("dial 4", 4);
             shot("kitchen-safe");
             turn("dial 4", 1);
             EXPECT_TRUE(flags().pov2SafeUnlocked);
             ASSERT_EQ(shell().view, 164);
             pickUp("money", "money");
             // Picking up the money came in between, so the flour is chosen again before the wall
             // is tapped.
             select("flour");
             tapSpot("safe wall");
             EXPECT_TRUE(flags().pianoSequenceFound);
             walk({"written tune"});
             EXPECT_EQ(shell().view, 217);
         }},
        {"piano",
         [this] {
             walk({"back", "back", "back", "left arrow", "hall door"});
             ASSERT_EQ(shell().view, 122);
             walk({"left arrow", "piano", "keyboard"});
             ASSERT_EQ(shell().view, 118);
             // The order of the notes matters, and the last one opens the piano and changes the
             // view to 144 by itself.
             walk({"C", "D sharp", "E", "F sharp", "G"});
             EXPECT_TRUE(flags().pianoOpen);
             ASSERT_EQ(shell().view, 144);
             pickUp("shotgun", "shotgun");
             pickUp("crowbar", "crowbar");
         }},
        {"cabinet",
         [this] {
             walk({"back", "back", "right arrow", "kitchen door", "kitchen door", "left arrow",
                   "cabinet", "cabinet"});
             EXPECT_TRUE(flags().cabinetOpen);
             pickUp("paper", "paper");
         }},
        {"the key behind the door",
         [this] {
             walk({"back", "left arrow", "hall door", "left arrow", "door", "gap under the door"});
             ASSERT_EQ(shell().view, 115);
             // The paper is laid in the gap before the key is pushed out of the lock. The second
             // visit to the gap then yields the key, returns the paper to the inventory and clears
             // paperPlaced.
             tapSpot("gap under the door");
             EXPECT_TRUE(flags().paperPlaced);
             EXPECT_FALSE(item("paper").presentInInventory);
             walk({"back", "lock"});
             ASSERT_EQ(shell().view, 114);
             select("screwdriver");
             tapSpot("keyhole");
             EXPECT_TRUE(flags().keyDropped);
             EXPECT_EQ(shown(), text(323));
             walk({"back", "gap under the door"});
             pickUp("gap under the door", "key");
             EXPECT_TRUE(item("paper").presentInInventory);
             EXPECT_FALSE(flags().paperPlaced);
             walk({"back", "door"});
             EXPECT_TRUE(flags().doorUnlocked);
             walk({"doorway"});
             pickUp("fire extinguisher", "fireextinguisher");
         }},
        {"the fire and the end",
         [this] {
             walk({"back", "back", "right arrow", "right arrow"});
             ASSERT_EQ(shell().view, 1);
             // In the shoot-out stage this spot gave only a message; now that the extinguisher has
             // been picked up, it starts scene 3.
             tapSpot("fire");
             EXPECT_EQ(shell().lastScene, 3);
             playScene();
             EXPECT_EQ(shell().view, 220);
             EXPECT_EQ(flags().fireTimerState, 0);
             EXPECT_TRUE(flags().hidingInterface);
             EXPECT_TRUE(h.showsText(text(345)));
             shot("end-screen");
         }},
    };
}

// With DV_ROOMS_TOUR set to a file name, the straight run also writes its taps as a
// script for the headless runner, with pictures of the screens along the way.
TEST_F(Walkthrough, FromTheFirstLaunchToTheEndScreen) {
    run({});
    if (const char* path = std::getenv("DV_ROOMS_TOUR")) {
        std::ofstream out(path);
        out << "# A tour of the whole game by the room tables' spots, with pictures.\n"
               "# Run with a fresh --data-dir and --seed 1.\n"
               "wait 4500\nwait 2800\n";
        // The journal holds no input from the intro, so the script needs these waits and taps
        // ahead of the recorded lines.
        for (int i = 0; i < 6; ++i) out << "tap 512 320\n";
        for (const std::string& line : journal) out << line << "\n";
    }
}

TEST_F(Walkthrough, RelaunchingFromTheSaveFileBetweenStagesGoesOn) {
    // The last stage is not among these, so the ending is played without a break after the seventh
    // relaunch.
    run({"safe code and cigar", "room safe", "darts game", "window and revolver", "shoot-out",
         "kitchen safe and the tune", "the key behind the door"});
    // The shoot-out was not played a second time after the relaunches.
    EXPECT_EQ(shell().view, 220);
}

// The same walk with keys only once the intro is over: the focus walks to the
// control the tap above would use and Return taps it, I opens the inventory,
// Escape closes the zoom. A right-to-left language walks the other way.
class KeyWalkthrough : public Walkthrough {
protected:
    explicit KeyWalkthrough(const std::string& language = "en")
        : Walkthrough(options(language)), forward_(readsRightToLeft(language) ? "Left" : "Right") {}
    // Static because the constructor calls it to build the base class's argument, before this
    // class's own members exist.
    static HarnessOptions options(const std::string& language) {
        HarnessOptions o;
        o.language = language;
        return o;
    }

    void press(const std::string& name) {
        // The name written here is the one keyNamed resolves, so the replayed script presses the
        // same key. It must be a name keyNamed knows, as the result is dereferenced.
        journal.push_back("key " + name);
        h.key(*keyNamed(name));
    }
    void focusOn(const std::function<bool(const FocusTarget&)>& wanted, const std::string& what) {
        // Presses nothing if the wanted control already has the focus. Having no focus counts as
        // not there yet, and 80 steps without a match end the search as a failure.
        for (int i = 0; i < 80; ++i) {
            if (const auto f = h.focus().focused(); f && wanted(*f)) return;
            press(forward_);
        }
        FAIL() << "the focus never reaches " << what << " in view " << shell().view;
    }
    void focusOnSpot(const std::string& label, int nth) {
        const auto p = pointForLabel(shell(), label, nth);
        ASSERT_TRUE(p) << "no answering '" << label << "' in view " << shell().view;
        const Point at{p->x, p->y};
        // A control is recognised by the exact point it would tap, so a spot is found even where
        // several share a label; nth chooses among those.
        focusOn([at](const FocusTarget& t) { return t.tap == at; }, label);
    }

    void tapSpot(const std::string& label, int nth = 0) override {
        focusOnSpot(label, nth);
        // focusOnSpot can fail and still return here. Return would then press whatever control had
        // the focus and change the game.
        if (!HasFatalFailure()) press("Return");
    }
    void tapRepeatedly(const std::string& label, int times) override {
        // Focuses once and then only presses Return, so no focus moves come between the hits.
        focusOnSpot(label, 0);
        for (int i = 0; i < times && !HasFatalFailure(); ++i) press("Return");
    }
    void closeZoom() override {
        // Escape is sent only while the inventory or a zoomed item is up.
        ASSERT_TRUE(shell().inventoryShown) << "no zoom screen in view " << shell().view;
        press("Escape");
    }
    void openInventory() override { press("I"); }
    void takeFromGrid(const std::string& key) override {
        // The cell is matched by its whole rectangle, where the tap version works out a point
        // inside it.
        const Rect cell = gridCell(item(key).inventoryposition);
        focusOn([cell](const FocusTarget& t) { return t.rect == cell; }, key);
        if (!HasFatalFailure()) press("Return");
    }
    void advanceScene() override { press("Return"); }
    void answerAlert(int n) override {
        // The layout is computed afresh from the alert on top. Buttons count from 1 but the list
        // from 0, so answer 2 is at(1); a number past the last button throws.
        const Rect button = Alerts::layoutFor(*h.alerts().top()).buttons.at(std::size_t(n - 1));
        focusOn([button](const FocusTarget& t) { return t.rect == button; }, "an alert button");
        if (!HasFatalFailure()) press("Return");
    }

    // Plays the game by keys, then runs what was pressed as a script of the real
    // program in the same language: it reaches the end screen too.
    void playThroughAndReplay(const std::string& language) {
        // No relaunches here, so the journal is one unbroken session that a single script can
        // repeat.
        run({});
        if (HasFatalFailure()) return;
        EXPECT_EQ(shell().view, 220);
        std::string script = "wait 4500\nwait 2800\n";
        for (int i = 0; i < 6; ++i) script += "tap 512 320\n";
        for (const std::string& line : journal) {
            // rfind with position 0 tests for a prefix: it returns 0 only if the line starts with
            // "tap ". This is what proves the walk used keys alone.
            EXPECT_NE(line.rfind("tap ", 0), 0u) << "a tap after the intro: " << line;
            if (line.rfind("shot ", 0) != 0) script += line + "\n";
        }
        // Makes the program write its state as the last line of output, which is checked below.
        script += "print\n";
        // Holds both the script and the data directory, so the program starts without an earlier
        // save. It has to live until the run is over.
        const TempDir dir;
        const auto file = dir.path() / "keys.txt";
        ASSERT_TRUE(Files::writeAtomic(file, script));
        const auto r = runProgram({"--headless", "--seed", "1", "--lang", language, "--data-dir",
                                   (dir.path() / "data").string(), "--script", file.string()});
        // On failure shows at most the last 2000 characters of the error output.
        ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
        // Takes the last line by searching back from before the final newline. For "ab\ncd\n" the
        // search starts at index 4, finds the newline at 2 and keeps "cd\n". With no earlier
        // newline, npos plus 1 is 0 and the whole output is kept.
        const auto last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
        EXPECT_EQ(last.rfind("view=220 ", 0), 0u) << last;
    }

private:
    std::string forward_;
};

// GoogleTest builds a TEST_F fixture without arguments, so a second language needs a class of its
// own.
class ArabicKeyWalkthrough : public KeyWalkthrough {
protected:
    ArabicKeyWalkthrough() : KeyWalkthrough("ar") {}
};

TEST_F(KeyWalkthrough, FromTheFirstLaunchToTheEndScreenByKeysOnly) { playThroughAndReplay("en"); }

TEST_F(ArabicKeyWalkthrough, FromTheFirstLaunchToTheEndScreenByKeysOnly) {
    playThroughAndReplay("ar");
}

}  // namespace
}  // namespace dv::test
