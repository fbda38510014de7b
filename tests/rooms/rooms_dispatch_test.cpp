// How a tap in a view finds its row: shared controls first, the held-item box
// above everything, say and force, and a tap on nothing.
#include "rooms/steps.h"
#include "rooms_fixture.h"

namespace dv::test {
namespace {

using RoomsDispatchTest = RoomsTest;

TEST_F(RoomsDispatchTest, ControlsWinOverTheSpotsBeneathThem) {
    // Both lie inside the spot that opens the poker table (8–466 × 406–634).
    enter(96);
    h.tap(65, 420);
    EXPECT_EQ(shell().view, 131);
    EXPECT_TRUE(heard("core/click_x.wav"));

    enter(96);
    const bool soundBefore = shell().soundOn;
    h.tap(60, 600);
    EXPECT_EQ(shell().view, 96);
    EXPECT_NE(shell().soundOn, soundBefore);

    enter(96);
    h.tap(300, 600);
    EXPECT_EQ(shell().view, 109);
}

TEST_F(RoomsDispatchTest, EdgesOfARectangleAreInside) {
    enter(96);
    h.tap(125, 480);  // the left arrow's bottom-right corner
    EXPECT_EQ(shell().view, 131);
    enter(128);
    h.tap(760, 635);  // the back button's lower edge
    EXPECT_EQ(shell().view, 122);
}

TEST_F(RoomsDispatchTest, HeldItemBoxTakesTheCornerExceptOnTheScreensThatHideIt) {
    enter(116);  // the large storeroom spot reaches into the corner
    h.tap(900, 600);
    EXPECT_TRUE(shell().inventoryShown);
    EXPECT_TRUE(shell().pendingMessage.empty());

    shell().inventoryShown = false;
    enter(219);
    h.tap(900, 530);  // the shot screen's button reaches into the corner
    EXPECT_FALSE(shell().inventoryShown);
    EXPECT_EQ(shell().view, 98);
    EXPECT_FALSE(flags().hidingInterface);

    enter(220);
    h.tap(900, 540);  // the end screen's restart button
    EXPECT_FALSE(shell().inventoryShown);
    EXPECT_TRUE(h.alerts().isUp());
}

TEST_F(RoomsDispatchTest, AudioToggleAnswersWhereItsIconIsHidden) {
    for (const int view : {219, 220}) {
        enter(view);
        const bool before = shell().soundOn;
        h.tap(20, 620);
        EXPECT_NE(shell().soundOn, before) << view;
        EXPECT_EQ(shell().view, view);
    }
}

TEST_F(RoomsDispatchTest, SayKeepsAPendingMessageAndForceReplacesIt) {
    shell().pendingMessage = "earlier";
    rooms::runStep(shell(), rooms::say(394));
    EXPECT_EQ(shell().pendingMessage, "earlier");
    rooms::runStep(shell(), rooms::force(321));
    EXPECT_EQ(shell().pendingMessage, text(321));
    shell().pendingMessage.clear();
    rooms::runStep(shell(), rooms::say(394));
    EXPECT_EQ(shell().pendingMessage, text(394));
}

TEST_F(RoomsDispatchTest, ARowMessageWinsOverTheEntryMessageOfTheViewItLeadsTo) {
    // View 122 has the entry message 408; its fireplace row forces 477 and leads to
    // 123, which has none. Going from 96 by its arrow shows 122's own message.
    enter(96);
    h.tap(960, 420);
    EXPECT_EQ(shown(), text(408));
    tapSpot("fireplace");
    EXPECT_EQ(shell().view, 123);
    EXPECT_EQ(shown(), text(477));
    EXPECT_TRUE(heard("core/floorcrack2.wav"));
}

TEST_F(RoomsDispatchTest, TapOnNothingSuppressesTheNextEntryMessageOnly) {
    enter(133);
    EXPECT_EQ(shown(), text(381));
    h.clearSounds();
    h.tap(600, 100);  // nothing there
    EXPECT_EQ(shown(), "");
    EXPECT_TRUE(heard("core/error.wav"));
    // The candle without the cigar is a row with no message of its own: the entry
    // message comes back, and no error noise.
    h.clearSounds();
    tapSpot("candle");
    EXPECT_EQ(shown(), text(381));
    EXPECT_FALSE(heard("core/error.wav"));
}

TEST_F(RoomsDispatchTest, AViewOutsideTheCatalogueOnlyRecomposes) {
    shell().view = 97;
    h.tap(500, 300);
    EXPECT_EQ(shell().view, 97);
    EXPECT_FALSE(heard("core/error.wav"));
}

TEST_F(RoomsDispatchTest, PickUpWithoutFoundTestIsTakenQuietlyTheSecondTime) {
    enter(132);
    tapSpot("poker chips");
    EXPECT_TRUE(item("pokerchips").found);
    closeZoom();
    h.clearSounds();
    tapSpot("poker chips");
    EXPECT_FALSE(shell().inventoryShown);
    EXPECT_FALSE(heard("core/error.wav"));
}

TEST_F(RoomsDispatchTest, LightingTheCigarShowsItsMessageAfterTheZoom) {
    hold("cigarunlit");
    enter(131);
    tapSpot("lamp");
    EXPECT_EQ(shell().handHolding, "cigarlit");
    EXPECT_EQ(shell().zoomedItem, "cigarlit");
    EXPECT_FALSE(item("cigarunlit").presentInInventory);
    closeZoom();
    EXPECT_EQ(shown(), text(388));
    // With the lit cigar the flame only talks.
    tapSpot("lamp");
    EXPECT_FALSE(shell().inventoryShown);
    EXPECT_EQ(shown(), text(388));
}

}  // namespace
}  // namespace dv::test

namespace dv::test {
namespace {

// The end screen's buttons and the more-games pictures reach the service calls.
class ServiceButtonsTest : public RoomsTest {
protected:
    ServiceButtonsTest() : RoomsTest(withRecorder()) {}
    HarnessOptions withRecorder() {
        HarnessOptions options;
        options.wiring = [this](Shell& s) {
            s.context.services.shareApp = [this] { calls.push_back("share"); };
            s.context.services.showNextPartStorePage = [this] { calls.push_back("next part"); };
            s.context.services.drawCarousel = [this](bool endOfGame, bool exitable) {
                calls.push_back(std::string("carousel") + (endOfGame ? " end" : "") +
                                (exitable ? " exitable" : ""));
                return false;
            };
        };
        return options;
    }
    std::vector<std::string> calls;
};

TEST_F(ServiceButtonsTest, EachButtonMakesItsOneCall) {
    struct Case {
        int view;
        const char* label;
        const char* call;
    };
    const Case cases[] = {
        {220, "share", "share"},
        {220, "more games", "carousel exitable"},
        {220, "next part", "next part"},
        {180, "more games", "carousel exitable"},
        {202, "more games", "carousel exitable"},
    };
    for (const Case& c : cases) {
        calls.clear();
        enter(c.view);
        tapSpot(c.label);
        EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.view << " " << c.label;
        EXPECT_EQ(shell().view, c.view);
        EXPECT_FALSE(h.alerts().isUp());
    }
}

TEST_F(ServiceButtonsTest, RestartAsksFirstWithAClick) {
    enter(220);
    h.clearSounds();
    tapSpot("restart");
    EXPECT_TRUE(heard("core/click_x.wav"));
    ASSERT_TRUE(h.alerts().isUp());
    h.pressAlert(2);  // cancel
    h.wait(0);
    EXPECT_EQ(shell().view, 220);
    EXPECT_TRUE(flags().hidingInterface);
}

TEST_F(ServiceButtonsTest, ThePublishersPageOpensOnlyWhenConfigured) {
    enter(220);
    h.clearSounds();
    tapSpot("facebook");
    EXPECT_TRUE(h.system().requests.empty());
    EXPECT_FALSE(heard("core/error.wav"));
    h.game().shell()->platform.settings.set("publisher.facebook_url", "https://example.org/page");
    tapSpot("facebook");
    EXPECT_EQ(h.system().requests, std::vector<std::string>{"url https://example.org/page"});
}

}  // namespace
}  // namespace dv::test
