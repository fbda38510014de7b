// What a player with speech on hears: every kind of text the game shows, each
// alert as one utterance, nothing while speech is off.
#include <functional>

#include "engine/backend/keyboard_focus.h"
#include "game/hints.h"
#include "rooms/caption_layer.h"
#include "rooms_fixture.h"

namespace dv::test {
namespace {

// Runs the game with speech on and compares what was spoken with expected text, then covers
// repeats, the countdown, the title and the speech key. In the parameterized test a case's act
// drives the game first, and its expected text is worked out afterwards from the state that act
// left behind. Utterances gather in one log read through the harness, so tests that judge a single
// step clear it just before. Silent uses the fixture's default options and turns speech on by key.
HarnessOptions speaking(bool on) {
    HarnessOptions o;
    o.speech = on;
    return o;
}

// Declared ahead because SpokenCase takes the fixture by reference, while the fixture is itself
// parameterized on SpokenCase.
class Speaking;
struct SpokenCase {
    const char* kind;
    std::function<void(Speaking&)> act;
    // Called after act, so it can read ids and captions that only exist once the action is done,
    // such as the current hint key.
    std::function<std::string(Speaking&)> expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in SpokenCase's namespace.
void PrintTo(const SpokenCase& c, std::ostream* os) { *os << c.kind; }

class Speaking : public RoomsTest, public testing::WithParamInterface<SpokenCase> {
public:
    Speaking() : RoomsTest(speaking(true)) {}
    // The case lambdas are not members of the fixture; these public wrappers are how they reach
    // its helpers.
    GameHarness& harness() { return h; }
    Shell& game() { return shell(); }
    void go(int view) { enter(view); }
    void tapOn(const std::string& label) { tapSpot(label); }
    Item& itemNamed(const std::string& key) { return item(key); }
};

TEST_P(Speaking, EveryKindOfTextIsSpokenAsItAppears) {
    harness().clearSpoken();
    GetParam().act(*this);
    const std::string want = GetParam().expected(*this);
    const auto spoken = harness().spoken();
    ASSERT_FALSE(spoken.empty());
    // Only the last utterance counts: an act may move through several views, and what they say on
    // the way is ignored.
    EXPECT_EQ(spoken.back(), want);
}

// The kind becomes the suffix of the test's name, so each must be unique and made of characters a
// test name allows.
INSTANTIATE_TEST_SUITE_P(
    Texts, Speaking,
    testing::Values(
        SpokenCase{"MessageBoard",
                   [](Speaking& t) {
                       t.go(98);
                       t.tapOn("window frame");
                   },
                   [](Speaking&) { return std::string("T378"); }},
        SpokenCase{"ItemDescription",
                   [](Speaking& t) {
                       t.tapOn("left wall");
                       t.tapOn("drawer");
                       t.tapOn("safe code");
                   },
                   [](Speaking& t) { return "T" + std::to_string(t.itemNamed("safecode").messageid); }},
        SpokenCase{"Hint",
                   [](Speaking& t) {
                       t.harness().key(Key::Inventory);
                       t.harness().key(Key::Hints);
                   },
                   [](Speaking& t) {
                       return "T" + std::to_string(findHint(t.game().currentHintKey)->messageid);
                   }},
        SpokenCase{"SceneLine",
                   [](Speaking& t) {
                       t.game().scene(1).start();
                       t.game().displayImages();
                   },
                   [](Speaking&) { return std::string("T298: T300"); }},
        SpokenCase{"Alert",
                   [](Speaking& t) {
                       // The expected text shows the joining rule: "Leave?" already ends in a mark
                       // and gets only a space, the body and "Yes" get a full stop and a space,
                       // and the last button gets nothing.
                       t.harness().alerts().show({"Leave?", "The door is open", {"Yes", "No"}, {}});
                   },
                   // One utterance, or each part would cut off the one before.
                   [](Speaking&) { return std::string("Leave? The door is open. Yes. No"); }},
        // A view's own writing, read with the message that comes with it.
        SpokenCase{"PosterText",
                   [](Speaking& t) { t.go(99); },
                   [](Speaking&) { return std::string("T328. T327"); }},
        SpokenCase{"ShotScreen",
                   [](Speaking& t) { t.go(219); },
                   [](Speaking&) { return std::string("T338. T339. T342"); }},
        SpokenCase{"FocusedCaption",
                   [](Speaking& t) {
                       t.go(1);
                       t.harness().key(Key::Right);
                   },
                   [](Speaking& t) { return rooms::captionText(t.game(), "poster"); }}),
    [](const testing::TestParamInfo<SpokenCase>& p) { return std::string(p.param.kind); });

TEST_F(Speaking, AScreenComposedAgainIsNotReadAgain) {
    hold("knife");
    shell().inventoryShown = true;
    shell().zoomedItem = "knife";
    h.clearSpoken();
    shell().displayImages();
    shell().displayImages();
    EXPECT_EQ(h.spoken().size(), 1u);
    closeZoom();
    // Both fields are set again because closing the zoom also hides the inventory.
    shell().inventoryShown = true;
    shell().zoomedItem = "knife";
    shell().displayImages();  // opened again: read again
    // The log was not cleared in between, so 2 is one reading per opening, and closing added none.
    EXPECT_EQ(h.spoken().size(), 2u);
}

TEST_F(Speaking, AViewsWritingIsReadOnArrivalNotOnEveryTapThere) {
    go(99);
    // Drops the reading made on arrival, leaving only what the next display pass says.
    h.clearSpoken();
    shell().displayImages();  // a tap that changes nothing on the poster
    // The message board comes up again with the view; the poster is not read again.
    EXPECT_EQ(h.spoken(), std::vector<std::string>{"T328"});
    go(98);
    go(99);
    ASSERT_FALSE(h.spoken().empty());
    EXPECT_EQ(h.spoken().back(), "T328. T327") << "back on the poster: read again";
}

TEST_F(Speaking, TheCountdownsStartIsRead) {
    Shell& s = shell();
    s.scene(1).start();
    s.displayImages();
    h.wait(3100);
    for (int line = 2; line <= 8; ++line) h.tap(500, 300);
    ASSERT_TRUE(h.alerts().isUp());
    h.clearSpoken();
    h.pressAlert(2);  // the gang is coming: the countdown starts
    const auto spoken = h.spoken();
    // The whole log is searched, since the button may cause other utterances before or after this
    // one.
    EXPECT_NE(std::find(spoken.begin(), spoken.end(), "30:00 T319"), spoken.end())
        << testing::PrintToString(spoken);
    h.clearSpoken();
    shell().displayImages();
    EXPECT_TRUE(h.spoken().empty()) << "read once, not on every tap";
}

TEST(SpeakingTitle, TheTitleIsReadAsItComesUp) {
    HarnessOptions on;
    on.speech = true;
    GameHarness h(on);
    h.launch();
    h.wait(8000);  // splash and loader
    const auto spoken = h.spoken();
    const std::string title = h.stage().get(h.shell().objects.titleText)->text;
    // Makes sure the text taken from the stage really is the title before it is looked for among
    // the utterances.
    EXPECT_NE(title.find("T241"), std::string::npos);
    EXPECT_NE(std::find(spoken.begin(), spoken.end(), title), spoken.end())
        << testing::PrintToString(spoken);
}

class Silent : public RoomsTest {};

TEST_F(Silent, NothingIsSpokenUntilF2SwitchesSpeechOn) {
    enter(98);
    tapSpot("window frame");
    // Moves the focus while speech is off, so a control is focused when the switch reads it out.
    h.key(Key::Right);
    EXPECT_TRUE(h.spoken().empty());
    h.key(Key::Speech);
    EXPECT_TRUE(h.logged("speech: on"));
    EXPECT_EQ(h.spoken(), std::vector<std::string>{"T1120. " + h.focus().focused()->caption})
        << "switching on says so, then reads the focused control";
    h.key(Key::Speech);
    h.key(Key::Right);
    // Still the one utterance from switching on: neither switching off nor the focus move after it
    // added another.
    EXPECT_EQ(h.spoken().size(), 1u);
}

}  // namespace
}  // namespace dv::test
