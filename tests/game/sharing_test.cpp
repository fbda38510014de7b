/*
 * Checks what leaves the game when the player shares it, rates it or asks for the next part. The
 * harness's system records each hand-off as one line of text in requests, and SharingGame also
 * records the call-home events, so the tests can compare both lists after calling a function or
 * pressing a button. In the share dialog, buttons 1 to 3 are Facebook, mail and SMS, and 4
 * cancels. Requests are cleared after the launch, so only those of the test itself count.
 */
#include <gtest/gtest.h>

#include "engine/backend/pugixml_reader.h"
#include "engine/store_pages.h"
#include "game/sharing.h"
#include "services/carousel/games_list.h"
#include "support/default_settings.h"
#include "support/game_harness.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

using test::GameHarness;
using test::HarnessOptions;

// The game with its call-home events recorded and the share pages set.
struct SharingGame {
    SharingGame() : h(options(events)) {
        h.launchIntoGame();
        Settings& settings = h.shell().platform.settings;
        settings.set("publisher.site_url", "https://pub.example");
        settings.set("share.landing_path", "/portal/landingpage/quillmere/");
        settings.set("share.facebook_share_url", "https://fb.example/sharer.php");
        h.system().requests.clear();
    }
    // Static, because it runs while h is still being built. The wiring keeps a reference to
    // events, so a SharingGame must stay where it was made: in a copy the recorder would still
    // write to the first one's list.
    static HarnessOptions options(std::vector<std::string>& events) {
        HarnessOptions o;
        // Text 370 becomes the shared message and 371 the mail's title; texts not set here show as
        // T and a number, as T331 does in the dialog.
        o.messages = {{370, "Escape the bar!"}, {371, "Dustvale"}};
        o.wiring = [&events](Shell& shell) {
            shell.context.services.callHome = [&events](const std::string& p,
                                                        const std::string& s) {
                events.push_back(p + " " + s);
            };
        };
        return o;
    }
    // Declared before h, because members are built in this order and h's constructor is already
    // given a reference to it; it is also destroyed after h.
    std::vector<std::string> events;
    GameHarness h;
};

TEST(Sharing, EachChannelHandsOffOnceAndSendsItsOneEvent) {
    struct Case { int button; std::string request, event; };
    // Bars separate title, body and attachment path. The body ends with the page made by joining
    // site_url and landing_path. The attachment path is left off here because it depends on where
    // the resources lie, and is compared separately below.
    const std::string mail =
        "mail Dustvale|Escape the bar!\n\r\n\rhttps://pub.example/portal/landingpage/quillmere/\n\r\n\r|";
    // Facebook gets the same page percent-encoded in its u parameter, with a colon as %3A and a
    // slash as %2F, so that it stays a single value inside the outer address.
    const std::vector<Case> cases{
        {1, "url https://fb.example/sharer.php?u=https%3A%2F%2Fpub.example%2Fportal%2Flandingpage%2Fquillmere%2F",
         "game_shared facebook"},
        {2, mail, "game_shared email"},
        {3, "sms Escape the bar! https://pub.example/portal/landingpage/quillmere/", "game_shared sms"},
    };
    for (const Case& c : cases) {
        // A new game per channel, so the one request and the one event cannot come from an earlier
        // row.
        SharingGame g;
        shareApp(g.h.shell());
        ASSERT_NE(g.h.alerts().top(), nullptr);
        EXPECT_EQ(g.h.alerts().top()->title, "T331");
        EXPECT_EQ(g.h.alerts().top()->buttons,
                  (std::vector<std::string>{"T333", "T334", "T335", "T336"}));
        ASSERT_TRUE(g.h.pressAlert(c.button));
        ASSERT_EQ(g.h.system().requests.size(), 1u);
        const std::string& request = g.h.system().requests.front();
        if (c.button == 2) {
            // The screenshot picture is attached from the game's own resources.
            EXPECT_EQ(request.substr(0, mail.size()), mail);
            EXPECT_EQ(request.substr(mail.size()),
                      (g.h.resourceDir() / "core" / "screencapture.jpg").string());
        } else {
            EXPECT_EQ(request, c.request);
        }
        EXPECT_EQ(g.events, std::vector<std::string>{c.event});
    }
}

// The built-in carousel list's entry for a game.
carousel::CarouselGame builtInEntry(const std::string& shortcode) {
    // The content comes from the source tree; the other two folders handed to Files are a
    // temporary one, which keeps the tree out of any writing.
    const test::TempDir dir;
    const Files content(DUSTVALE_SOURCE_DIR "/content", dir.path(), dir.path());
    const auto games = carousel::loadGamesList(content, pugixmlReader(), DeviceInfo{}, carousel::CarouselSettings{},
                                               Logger([](std::string_view) {}), true);
    if (games)
        for (const carousel::CarouselGame& g : *games)
            if (g.shortcode == shortcode) return g;
    // Reached when the list did not load or lacks the shortcode. It marks the test as failed but
    // lets it go on with an empty entry, since GoogleTest's ASSERT macros cannot be used in a
    // function that returns a value.
    ADD_FAILURE() << "no entry " << shortcode << " in the built-in carousel list";
    return {};
}

// With the settings as shipped, rating and the next part open a page on every market
// that has a store, and the pages are those the carousel lists for the lite editions.
TEST(Sharing, ShippedSettingsOpenAStorePageOnEveryMarket) {
    std::string why;
    const auto shipped = Settings::parse(test::defaultSettingsText(), &why);
    ASSERT_TRUE(shipped) << why;
    const StoreIdentity game = builtInEntry("qx.dv1").lite;
    const StoreIdentity nextPart = builtInEntry("qx.dv2").lite;
    for (const std::string market : {"apple", "google", "amazon", "nook", "samsung", "windows"}) {
        // The game gets nothing but the market and the shipped settings, while the expected pages
        // are worked out from the list's lite entries, so settings and list have to agree on the
        // store ids.
        HarnessOptions o;
        o.market = market;
        o.settings = shipped->all();
        GameHarness h(o);
        h.launchIntoGame();
        h.system().requests.clear();
        rateApp(h.shell());
        showNextPartStorePage(h.shell());
        const auto rate = storeRatePage(market, game);
        const auto product = storeProductPage(market, nextPart);
        // Both pages are dereferenced below, so a market without one stops the test here and is
        // named in the message.
        ASSERT_TRUE(rate && product) << market;
        EXPECT_EQ(h.system().requests,
                  (std::vector<std::string>{"rate " + *rate, "product " + *product}))
            << market;
    }
}

// Cancelling leaves a log line but neither a request nor an event.
TEST(Sharing, CancelSendsNothing) {
    SharingGame g;
    shareApp(g.h.shell());
    g.h.pressAlert(4);
    EXPECT_TRUE(g.h.logged("USER CANCELS SHARE"));
    EXPECT_TRUE(g.h.system().requests.empty());
    EXPECT_TRUE(g.events.empty());
}

TEST(Sharing, WithoutAnSmsComposerTheTextGoesToTheClipboardAndAnAlertSaysSo) {
    SharingGame g;
    // The request is recorded even without a composer, so it is the alert T1119 that shows the
    // fallback was taken. The share still counts as one event.
    g.h.system().smsComposer = false;
    shareBySms(g.h.shell());
    EXPECT_EQ(g.h.system().requests,
              std::vector<std::string>{"sms Escape the bar! https://pub.example/portal/landingpage/quillmere/"});
    ASSERT_NE(g.h.alerts().top(), nullptr);
    EXPECT_EQ(g.h.alerts().top()->message, "T1119");
    EXPECT_EQ(g.events, std::vector<std::string>{"game_shared sms"});
}

TEST(Rating, OpensTheStoresRatingPageAndReportsIt) {
    SharingGame g;
    // In the market the harness uses here, the rating page is built from the Android package name,
    // which ends up as its id parameter.
    g.h.shell().context.gameStoreIdentity.androidAppPackageName = "com.quillmere.dustvale.lite";
    rateApp(g.h.shell());
    EXPECT_EQ(g.h.system().requests,
              std::vector<std::string>{
                  "rate https://play.google.com/store/apps/details?id=com.quillmere.dustvale.lite"});
    EXPECT_EQ(g.events, std::vector<std::string>{"rate_game legacy"});

    // Without an id for this store nothing opens, and nothing is reported as rated.
    g.h.system().requests.clear();
    g.events.clear();
    g.h.shell().context.market = "apple";
    // The text NOT_SET counts as having no id, so rateApp sends neither the request nor the event.
    g.h.shell().context.gameStoreIdentity.iOSAppId = "NOT_SET";
    rateApp(g.h.shell());
    EXPECT_TRUE(g.h.system().requests.empty());
    EXPECT_TRUE(g.events.empty());
}

TEST(Sharing, EndViewButtonsReachTheDialogAndTheNextPartsStorePage) {
    SharingGame g;
    g.h.shell().context.nextPartStoreIdentity.androidAppPackageName = "com.quillmere.dustvale2.lite";
    // View 220 is the one scene 3 leaves the player in; here it is set directly and composed
    // before the taps.
    g.h.shell().view = 220;
    g.h.shell().displayImages();
    g.h.tap(700, 380);  // share
    ASSERT_NE(g.h.alerts().top(), nullptr);
    EXPECT_EQ(g.h.alerts().top()->title, "T331");
    // Cancelling closes the dialog and adds no request, so the list below holds the product page
    // alone.
    g.h.pressAlert(4);
    g.h.tap(700, 120);  // the next part
    EXPECT_EQ(g.h.system().requests,
              std::vector<std::string>{
                  "product https://play.google.com/store/apps/details?id=com.quillmere.dustvale2.lite"});
}

}  // namespace
}  // namespace dv
