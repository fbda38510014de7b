// The keyboard focus over the game's screens: reading order in both directions,
// conditions, the keys of the shared controls and of the alerts, the ring's
// visibility.
#include <functional>
#include <ostream>

#include "engine/backend/keyboard_focus.h"
#include "game/inventory.h"
#include "game/messages.h"
#include "rooms/caption_layer.h"
#include "rooms_fixture.h"

namespace dv::test {
namespace {

// These tests drive the game by key presses and taps through a harness, then read back the focus
// targets, the focused caption, the log and the game state. Expected captions are looked up by
// spot label in the running language, so the checks compare order and identity rather than fixed
// wording. Parameterised fixtures hand the language to the base fixture, which starts the game in
// it. One test works differently: it compares computed tap points with a brute-force scan of every
// view, without entering the views.
std::vector<std::string> captions(const std::vector<FocusTarget>& targets) {
    std::vector<std::string> out;
    for (const FocusTarget& t : targets) out.push_back(t.caption);
    return out;
}

HarnessOptions inLanguage(const std::string& language) {
    HarnessOptions o;
    o.language = language;
    return o;
}

// One language and view with the spot labels in the order the focus should visit them. View 178
// appears in both directions: "en" starts at "dial 1" and "ar" at "dial 4", with the three
// controls at the end reversed as well.
struct OrderCase {
    const char* language;
    int view;
    std::vector<std::string> order;
};
// GoogleTest finds this by argument type and prints a parameter as "en_178" instead of dumping its
// bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.language << "_" << c.view; }

class FocusOrder : public RoomsTest, public testing::WithParamInterface<OrderCase> {
protected:
    // The base is built before the parameter interface, yet GetParam() works here because it is
    // static and its value is set before the fixture is created.
    FocusOrder() : RoomsTest(inLanguage(GetParam().language)) {}
};

TEST_P(FocusOrder, ReadsLineByLineInTheLanguagesDirection) {
    enter(GetParam().view);
    std::vector<std::string> expected;
    // Labels go through the same lookup the game uses, so a reworded message does not break the
    // order check.
    for (const std::string& label : GetParam().order) expected.push_back(rooms::captionText(shell(), label));
    EXPECT_EQ(captions(h.focus().targets()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Views, FocusOrder,
    testing::Values(
        // The four dials sit a little apart in height but read as one line.
        OrderCase{"en", 178, {"dial 1", "dial 2", "dial 3", "dial 4", "safe handle", "audio", "back",
                              "inventory"}},
        OrderCase{"ar", 178, {"dial 4", "dial 3", "dial 2", "dial 1", "safe handle", "inventory",
                              "back", "audio"}},
        OrderCase{"en", 98, {"street", "window frame", "audio", "back", "inventory"}},
        OrderCase{"en", 1, {"poster", "mirror", "cupboard", "left wall", "window", "lamp",
                            "left arrow", "bar counter", "right arrow", "tables", "audio",
                            "inventory"}}),
    [](const testing::TestParamInfo<OrderCase>& p) {
        // GoogleTest needs these names to be unique and made of letters, digits and underscores,
        // so a second case for the same language and view would clash.
        return std::string(p.param.language) + "_" + std::to_string(p.param.view);
    });

class Focus : public RoomsTest {
protected:
    // The caption the player reads for a spot of that label.
    std::string caption(const std::string& label) { return rooms::captionText(shell(), label); }
    // Compares captions, not labels: two spots that read the same to the player cannot be told
    // apart here.
    bool targetsHold(const std::string& label) {
        // Kept in a local because both iterators of the search must come from the same vector, and
        // captions() returns a new one on each call.
        const auto all = captions(h.focus().targets());
        return std::find(all.begin(), all.end(), caption(label)) != all.end();
    }
    std::string focusedCaption() {
        const auto f = h.focus().focused();
        // The placeholder turns a missing focus into a readable mismatch instead of a dereference
        // of nothing.
        return f ? f->caption : std::string("(nothing)");
    }
    // Counts the log lines that begin with "x=", since rfind with position 0 matches only at the
    // start. The count runs from the last clearLog(), so a test clears the log after entering its
    // view.
    int tapsLogged() {
        return int(std::count_if(h.logLines().begin(), h.logLines().end(),
                                 [](const std::string& l) { return l.rfind("x=", 0) == 0; }));
    }
};

TEST_F(Focus, SkipsSpotsWhoseConditionFails) {
    enter(1);
    ASSERT_TRUE(targetsHold("left wall"));
    ASSERT_FALSE(targetsHold("fire"));
    // The view is entered again after the flag changes, so the second set of checks reads targets
    // under the new condition. The asserts before it show that the same spots had the opposite
    // state.
    flags().fireTimerState = 1;  // the bar's left side burns
    enter(1);
    EXPECT_FALSE(targetsHold("left wall"));
    EXPECT_FALSE(targetsHold("cupboard"));
    EXPECT_TRUE(targetsHold("fire"));
}

TEST_F(Focus, TheFirstReturnOnlyShowsTheFocusAndTheMouseHidesIt) {
    enter(98);
    h.clearLog();
    // With no focus shown, this press only brings up the ring on the first target. The tap count
    // of 0 proves that the street spot was not activated by it.
    h.key(Key::Activate);
    ASSERT_TRUE(h.focus().focused());
    EXPECT_EQ(focusedCaption(), caption("street"));
    EXPECT_EQ(tapsLogged(), 0);
    h.key(Key::Right);
    h.key(Key::Activate);  // the window frame
    EXPECT_EQ(tapsLogged(), 1);
    EXPECT_EQ(shown(), text(378)) << "the window frame's message";
    h.tap(1000, 10);
    EXPECT_FALSE(h.focus().focused());
}

TEST_F(Focus, ControlsWalkRoundAndTheFocusFollowsTheSameControlIntoTheNextView) {
    enter(1);
    h.key(Key::Left);  // from nothing, backwards: the last control
    EXPECT_EQ(focusedCaption(), caption("inventory"));
    h.key(Key::Right);
    EXPECT_EQ(focusedCaption(), caption("poster"));
    // Right arrow is the ninth of the twelve targets listed for this view in English, so eight
    // steps from the poster reach it. The limit of 20 allows more than a full round and makes a
    // missing control a failed check, not an endless loop.
    for (int i = 0; i < 20 && focusedCaption() != caption("right arrow"); ++i) h.key(Key::Right);
    h.key(Key::Activate);
    EXPECT_NE(shell().view, 1);
    EXPECT_EQ(focusedCaption(), caption("right arrow"));
}

// Escape on every kind of screen.
class EscapeKey;
// Both callbacks take the fixture by reference, for which the forward declaration is enough; the
// lambdas in the table come after the full class because they call its members.
struct EscapeCase {
    const char* name;
    std::function<void(EscapeKey&)> setUp;
    std::function<void(EscapeKey&)> check;
};
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

// The lambdas in the case table are not members, so they cannot reach the protected helpers of the
// fixture. These public forwarders open just what the cases need.
class EscapeKey : public Focus, public testing::WithParamInterface<EscapeCase> {
public:
    GameHarness& harness() { return h; }
    Shell& game() { return shell(); }
    void go(int view) { enter(view); }
    void holdItem(const std::string& key) { hold(key); }
};

TEST_P(EscapeKey, DoesWhatTheScreensBackButtonDoes) {
    GetParam().setUp(*this);
    harness().key(Key::Back);
    GetParam().check(*this);
}

// Shared by the alert's callback and the check that follows, which are separate lambdas without
// captures. The set-up resets it so that an earlier run cannot satisfy the check.
int pressedButton = 0;

INSTANTIATE_TEST_SUITE_P(
    Screens, EscapeKey,
    testing::Values(
        EscapeCase{"ViewWithABackButton", [](EscapeKey& t) { t.go(98); },
                   [](EscapeKey& t) { EXPECT_EQ(t.game().view, 1); }},
        EscapeCase{"ViewWithoutOne",
                   [](EscapeKey& t) {
                       t.go(1);
                       t.harness().clearLog();
                   },
                   [](EscapeKey& t) {
                       EXPECT_EQ(t.game().view, 1);
                       EXPECT_FALSE(t.harness().logged("x=512,y=300"));
                   }},
        EscapeCase{"Inventory",
                   [](EscapeKey& t) { t.harness().key(Key::Inventory); },
                   [](EscapeKey& t) { EXPECT_FALSE(t.game().inventoryShown); }},
        EscapeCase{"Zoom",
                   [](EscapeKey& t) {
                       t.holdItem("knife");
                       t.game().inventoryShown = true;
                       t.game().zoomedItem = "knife";
                       // The fields were written directly, so the screen is redrawn before the key
                       // is sent to it.
                       t.game().displayImages();
                   },
                   [](EscapeKey& t) {
                       // One press leaves both levels: the zoom and the inventory beneath it.
                       EXPECT_FALSE(t.game().inventoryShown);
                       EXPECT_TRUE(t.game().zoomedItem.empty());
                   }},
        EscapeCase{"HintScreen",
                   [](EscapeKey& t) {
                       t.harness().key(Key::Inventory);
                       t.harness().key(Key::Hints);
                       // A failed ASSERT leaves only this lambda. The test body would still press
                       // the key and run the check.
                       ASSERT_TRUE(t.game().hintShown);
                   },
                   [](EscapeKey& t) {
                       EXPECT_FALSE(t.game().hintShown);
                       EXPECT_FALSE(t.game().inventoryShown);
                   }},
        EscapeCase{"Alert",
                   [](EscapeKey& t) {
                       pressedButton = 0;
                       t.harness().alerts().show(
                           {"Quit?", "", {"Yes", "No", "Later"}, [](int n) { pressedButton = n; }});
                   },
                   [](EscapeKey& t) {
                       EXPECT_FALSE(t.harness().alerts().isUp());
                       // Buttons are numbered from 1, so 3 is "Later": Escape presses the last
                       // button of this alert.
                       EXPECT_EQ(pressedButton, 3);
                   }},
        EscapeCase{"Scene",
                   [](EscapeKey& t) {
                       t.game().scene(1).start();
                       t.game().displayImages();
                   },
                   [](EscapeKey& t) { EXPECT_TRUE(t.game().flags.sceneInProgress); }}),
    [](const testing::TestParamInfo<EscapeCase>& p) { return std::string(p.param.name); });

TEST_F(Focus, InventoryAndHintKeysOnlyWorkWhereTheirButtonsAre) {
    enter(1);
    h.key(Key::Hints);  // no hint button in a view
    EXPECT_FALSE(shell().hintShown);
    h.key(Key::Inventory);
    ASSERT_TRUE(shell().inventoryShown);
    h.key(Key::Hints);
    EXPECT_TRUE(shell().hintShown);
    // The shot screen hides the interface and with it the held-item box.
    shell().hintShown = shell().inventoryShown = false;
    // Set before the view is entered, so that the view comes up with the interface already hidden.
    shell().flags.hidingInterface = true;
    enter(219);
    h.key(Key::Inventory);
    EXPECT_FALSE(shell().inventoryShown);
}

TEST_F(Focus, InTheInventoryTheItemsAndButtonsAreWalked) {
    hold("knife");
    h.key(Key::Inventory);
    const Rect knife = gridCell(item("knife").inventoryposition);
    // The item is recognised by its grid cell, not by a caption. The focus may be empty at first,
    // so it is tested before its rectangle is read.
    for (int i = 0; i < 20 && !(h.focus().focused() && h.focus().focused()->rect == knife); ++i)
        h.key(Key::Right);
    h.key(Key::Activate);
    EXPECT_EQ(shell().zoomedItem, "knife");
    EXPECT_EQ(shell().handHolding, "knife");
}

class AlertKeys : public RoomsTest, public testing::WithParamInterface<const char*> {
protected:
    AlertKeys() : RoomsTest(inLanguage(GetParam())) {}
};

TEST_P(AlertKeys, ArrowsWalkTheButtonsInReadingOrderAndReturnPressesOne) {
    int pressed = 0;
    h.alerts().show({"Title", "Text", {"One", "Two", "Three"}, [&pressed](int n) { pressed = n; }});
    const bool rtl = std::string(GetParam()) == "ar";
    h.key(Key::Activate);  // shows the focus on the first button of the reading order
    EXPECT_EQ(pressed, 0);
    ASSERT_TRUE(h.alerts().isUp());
    const std::string first = h.focus().focused()->caption;
    // Forward in reading order is to the left in Arabic, so the same step needs the opposite
    // arrow.
    h.key(rtl ? Key::Left : Key::Right);
    // Copied as a string because the alert is closed before the comparison at the end.
    const std::string second = h.focus().focused()->caption;
    EXPECT_NE(first, second);
    h.key(Key::Activate);
    EXPECT_FALSE(h.alerts().isUp());
    const std::vector<std::string> buttons{"One", "Two", "Three"};
    // Button numbers start at 1 and the vector at 0: a press of "Two" gives 2 and reads at(1). Had
    // no button been pressed, the index would wrap to a huge value and at() would throw, failing
    // the test.
    EXPECT_EQ(buttons.at(std::size_t(pressed - 1)), second) << "the button focused is the one pressed";
}

INSTANTIATE_TEST_SUITE_P(Languages, AlertKeys, testing::Values("en", "ar"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param);
                         });

// The point a focused spot is tapped at: the grid point nearest its centre that a
// tap reaches, found from the rectangles without scanning; checked against the scan
// itself on every view, with the held-item box taking taps and without.
std::optional<Point> scannedTapPoint(const rooms::World& shell, const rooms::ViewDef& view,
                                     const rooms::ControlRows& controls, const rooms::Hotspot& row) {
    const Rect r = row.rect;
    const float cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
    std::optional<Point> best;
    float bestDistance = 0;
    for (float x = r.x1; x <= r.x2; x += 2) {
        for (float y = r.y1; y <= r.y2; y += 2) {
            const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            // Points that cannot improve the result are dropped before the row lookup, which keeps
            // the scan of every view affordable.
            if (best && d >= bestDistance) continue;
            if (!shell.flags.hidingInterface && kHeldItemBox.contains(x, y)) continue;
            // Rows are compared by address, so the caller must pass the very object held in the
            // view or the controls, not a copy.
            if (rooms::matchRow(shell, view, controls, x, y) != &row) continue;
            best = Point{x, y};
            bestDistance = d;
        }
    }
    return best;
}

TEST_F(Focus, TapPointsAreTheScansNearestReachablePoints) {
    for (const bool hidingInterface : {false, true}) {
        shell().flags.hidingInterface = hidingInterface;
        for (const rooms::ViewDef* view : rooms::allViews()) {
            shell().view = view->number;
            // Kept alive for the whole pass over the view, since the control rows are matched by
            // their address inside it.
            const rooms::ControlRows controls = rooms::controlRows(*view);
            const auto check = [&](const rooms::Hotspot& row) {
                const auto fast = rooms::tapPoint(shell(), *view, controls, row);
                const auto scanned = scannedTapPoint(shell(), *view, controls, row);
                const std::string where = "view " + std::to_string(view->number) + " " + row.label;
                // Stops this row only, as the ASSERT returns from the lambda, and guards the
                // dereferences below.
                ASSERT_EQ(fast.has_value(), scanned.has_value()) << where;
                if (fast) {
                    EXPECT_EQ(fast->x, scanned->x) << where;
                    EXPECT_EQ(fast->y, scanned->y) << where;
                }
            };
            for (int i = 0; i < controls.count; ++i) check(controls.rows[i]);
            // The reference matters: a copied row would have another address and the scan would
            // never find it.
            for (const rooms::Hotspot& row : view->rows) check(row);
        }
    }
}

class FocusRingCaption : public RoomsTest, public testing::WithParamInterface<std::string_view> {
protected:
    FocusRingCaption() : RoomsTest(inLanguage(std::string(GetParam()))) {}
};

// Set in another face, Thai, Hindi, Japanese and Chinese captions came out as boxes
// and Arabic letters unjoined.
TEST_P(FocusRingCaption, IsSetInThePlayersLanguage) {
    enter(1);
    // The key press gives the focus a target, without which there would be no ring to compose.
    h.key(Key::Right);
    Stage overlay;
    ASSERT_TRUE(h.focus().compose(overlay));
    std::vector<std::string> languages;
    for (const ObjectId id : overlay.order()) {
        const DisplayObject* o = overlay.get(id);
        if (o && !o->text.empty()) languages.push_back(o->language);
    }
    // (The fixture reads "zht" as a locale, which the game takes for simplified Chinese.)
    EXPECT_EQ(languages, std::vector<std::string>{shell().currentLanguage});
}

INSTANTIATE_TEST_SUITE_P(Languages, FocusRingCaption, testing::ValuesIn(kSupportedLanguages),
                         [](const testing::TestParamInfo<std::string_view>& p) {
                             return std::string(p.param);
                         });

// The device language that the game detects as the table's code.
std::string deviceTagOf(std::string_view code) {
    if (code == "zhs") return "zh-Hans";
    if (code == "zht") return "zh-Hant";
    if (code == "ido") return "id";
    if (code == "tl") return "fil";
    return std::string(code);
}

class FocusNames : public RoomsTest, public testing::WithParamInterface<std::string_view> {
protected:
    FocusNames() : RoomsTest(withEveryTable(deviceTagOf(GetParam()))) {}
    // Static because it runs while the base's constructor arguments are being evaluated, before
    // the fixture exists.
    static HarnessOptions withEveryTable(const std::string& tag) {
        HarnessOptions o = inLanguage(tag);
        o.everyTable = true;
        return o;
    }
    // The fixture's tables read "T<id>" for every text: a name of any other form was
    // written into the code, in English, rather than taken from the player's table.
    void expectTablesOnly(const std::string& screen) {
        for (const FocusTarget& t : h.focus().targets()) {
            // "T378" passes and "Title" fails on its second letter. The size test is needed
            // because all_of is true for an empty range, which would let a bare "T" through.
            const bool fromTable = t.caption.size() > 1 && t.caption[0] == 'T' &&
                                   std::all_of(t.caption.begin() + 1, t.caption.end(), ::isdigit);
            EXPECT_TRUE(fromTable) << screen << ": \"" << t.caption << "\"";
        }
    }
};

TEST_P(FocusNames, ComeFromThePlayersMessageTableOnEveryScreen) {
    // Guards the rest: if the device tag were detected as another language, the loop below would
    // be testing the wrong table.
    ASSERT_EQ(shell().currentLanguage, GetParam());
    for (const rooms::ViewDef* view : rooms::allViews()) {
        enter(view->number);
        expectTablesOnly("view " + std::to_string(view->number));
    }
    // Puts the flags back to their defaults, so nothing set during the walk through the views
    // carries over to the screens below.
    shell().flags = Flags{};
    enter(1);
    hold("hammer");
    shell().inventoryShown = true;
    shell().zoomedItem.clear();
    shell().displayImages();
    expectTablesOnly("inventory");
    shell().zoomedItem = "hammer";
    shell().displayImages();
    expectTablesOnly("zoom screen");
    // The inventory and zoom are switched off first, so that the hint screen is the one drawn and
    // read.
    shell().inventoryShown = false;
    shell().zoomedItem.clear();
    shell().hintShown = true;
    shell().currentHintKey = "findshares1";
    shell().displayImages();
    expectTablesOnly("hints");
}

INSTANTIATE_TEST_SUITE_P(Languages, FocusNames, testing::ValuesIn(kSupportedLanguages),
                         [](const testing::TestParamInfo<std::string_view>& p) {
                             return std::string(p.param);
                         });

}  // namespace
}  // namespace dv::test
