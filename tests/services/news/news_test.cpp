/*
 * Drives the news feature inside a harnessed game: which article comes next, how an article is
 * read, when news appears, and how the pop-up looks and reacts. writePackage puts an index and a
 * picture on disk, NewsGame builds a game around them, and a test launches that game before it
 * uses the News module. Tests then move time on with wait() and look at the stage, the log, the
 * stored next index and date, or the requests handed to the system. Article indexes count from 1.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/backend/pugixml_reader.h"
#include "engine/files.h"
#include "game/hover_help.h"
#include "game/service_modules.h"
#include "services/news/news.h"
#include "support/game_harness.h"
#include "support/jpeg_fixtures.h"
#include "support/picture_fixtures.h"

namespace dv {
namespace {

using test::GameHarness;
using test::HarnessOptions;

// One article of a fixture package.
struct Article {
    // Tests fill these fields by position, as in {"", "com.a", "", ""}. All of them are strings,
    // so a new order would still compile and silently change what the cases mean; add new fields
    // at the end.
    std::string shortcode{};             // "" = none
    std::string android = "com.other.app";
    std::string ios{};                   // "" = none
    std::string img = "a.png";           // "" = no img element
    std::string extra{};                 // more child elements, verbatim
};

void writePngHeader(const std::filesystem::path& file, int width, int height) {
    // The explicit length of 16 is needed because the literal contains zero bytes: eight bytes of
    // signature, four of chunk length, then "IHDR". Without it the string would end at the first
    // zero.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores each size as four bytes, high byte first: 1600 is 0x640 and becomes 00 00 06 40.
    // The file ends after the two sizes, with no pixel data.
    for (const int v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 255);
    std::ofstream(file, std::ios::binary) << png;
}

// Writes package "news1" into the documents folder of the harness's game.
void writePackage(const std::filesystem::path& documents, const std::vector<Article>& articles) {
    const auto dir = documents / "news1";
    std::filesystem::create_directories(dir);
    std::string xml = "<news>\n";
    for (const Article& a : articles) {
        // The pop-up tests find the texts by "Headline" and "Text", and expect positions worked
        // out from these style numbers. A change here has to be carried over there.
        xml += "<article><title lang=\"en\">Headline</title>"
               "<titlestyle x=\"20\" y=\"-180\" fontsize=\"40\" red=\"255\" green=\"0\" blue=\"0\"/>"
               "<description lang=\"en\">Text</description>"
               "<descripstyle x=\"0\" y=\"100\" width=\"600\" height=\"100\" fontsize=\"24\" red=\"0\" green=\"0\" blue=\"255\"/>";
        if (!a.img.empty()) xml += "<img>" + a.img + "</img>";
        if (!a.shortcode.empty()) xml += "<shortcode>" + a.shortcode + "</shortcode>";
        if (!a.android.empty()) xml += "<androidAppPackageName>" + a.android + "</androidAppPackageName>";
        if (!a.ios.empty()) xml += "<iOSAppId>" + a.ios + "</iOSAppId>";
        // extra follows the fixed elements, so a style element inside it replaces the one written
        // above. TextSizesAndBoxesStayOnScreen relies on that.
        xml += a.extra + "</article>\n";
    }
    xml += "</news>\n";
    std::ofstream(dir / "index.xml") << xml;
    writePngHeader(dir / "a.png", 1600, 900);
}

// The game on the given market with package "news1" in place (unless told not to),
// the given stored display time and a 30 s interval.
struct NewsGame {
    explicit NewsGame(const std::vector<Article>& articles, const std::string& market = "google",
                      std::string language = "en")
        : h(options(market, std::move(language))) {
        // h has to exist first, because it supplies the folder. The package goes to the caches
        // folder for "apple" and to the documents folder for other markets.
        writePackage(market == "apple" ? h.cachesDir() : h.documentsDir(), articles);
    }
    // Static because it runs while h is still being built, before the object is complete.
    static HarnessOptions options(const std::string& market, std::string language) {
        HarnessOptions o;
        o.market = market;
        o.language = std::move(language);
        o.wiring = [](Shell& shell) {
            shell.context.modules->newsSettings.NEWSLIST_ID = "news1";
            shell.context.modules->newsSettings.TWITTER_PAGE = "https://tw.example/q";
            // Turns the call home into a log line, so a test can check the report with logged().
            // The lambda keeps a reference to shell, which must outlive it.
            shell.context.services.callHome = [&shell](const std::string& p,
                                                       const std::string& s) {
                shell.log("CALLED HOME " + p + " " + s);
            };
        };
        return o;
    }
    std::filesystem::path documents() { return h.documentsDir(); }
    // Dereferences the module pointer, so it must not be used for a nook game, where that pointer
    // is null.
    news::News& news() { return *h.shell().context.modules->news; }
    news::NewsSettings& settings() { return h.shell().context.modules->newsSettings; }
    GameContext& context() { return h.shell().context; }
    // Launches and plays the intro up to the title screen.
    void reachTitle() {
        h.launch();
        // A fixed 4500 ms plus 35 ms per loader tick. Using loaderTickLimit keeps the helper in
        // step if that limit changes.
        h.wait(4500 + 35 * h.shell().loaderTickLimit);
        // Step 3 is the title screen. A failure here leaves only this helper; the calling test
        // goes on.
        ASSERT_EQ(h.shell().introStep, 3);
    }
    GameHarness h;
};

// {} takes the defaults, which have no shortcode. Article 2 carries the game's own code, so the
// search for a next article has to pass over it.
const std::vector<Article> kFourWithOwnSecond{{}, {"qx.dv1"}, {}, {}};

TEST(NewsWiring, NoModuleOnNookAndTheGamesValuesEverywhereElse) {
    struct Case { std::string market; bool on; };
    for (const Case& c : {Case{"nook", false}, Case{"samsung", true}, Case{"apple", true}}) {
        NewsGame g(kFourWithOwnSecond, c.market, "ja");
        g.h.launch();
        EXPECT_EQ(g.context().modules->news != nullptr, c.on) << c.market;
        // The service can be called without a module and then answers false, so its callers need
        // no null check.
        EXPECT_EQ(g.context().services.doWeHaveNewsToShow(), c.on) << c.market;
        if (!c.on) continue;
        EXPECT_EQ(g.settings().MARKET, c.market);
        EXPECT_EQ(g.settings().GAME_SHORTCODE, "qx.dv1");
        EXPECT_EQ(g.settings().NEWS_LANG, g.h.shell().currentLanguage);
    }
}

TEST(NewsIndex, NextArticleSkipsTheGamesOwnAndWraps) {
    NewsGame g(kFourWithOwnSecond);
    g.h.launch();
    struct Case { int start; std::optional<int> next; };
    // The search begins after the start index. From 1 it passes over article 2 and finds 3; from 4
    // it wraps round to 1. The start itself may be the game's own article: 2 leads to 3.
    for (const Case c : {Case{1, 3}, Case{4, 1}, Case{3, 4}, Case{2, 3}})
        EXPECT_EQ(g.news().getNextIndexValidNewsIndex(g.settings(), c.start), c.next)
            << "from " << c.start;

    // The package is rewritten under a running game, and the same News object must see the new
    // index. When all articles are the game's own, the search has to end without a result instead
    // of circling.
    writePackage(g.documents(), {{"qx.dv1"}, {"qx.dv1"}});
    EXPECT_EQ(g.news().getNextIndexValidNewsIndex(g.settings(), 1), std::nullopt);
    EXPECT_FALSE(g.news().doWeHaveNewsToShow(g.settings()));
}

TEST(NewsIndex, NoPackageIdOrNoIndexMeansNoNews) {
    NewsGame g(kFourWithOwnSecond);
    g.h.launch();
    EXPECT_TRUE(g.news().doWeHaveNewsToShow(g.settings()));
    for (const char* id : {"0", "", "nothere", "../news1"}) {
        g.settings().NEWSLIST_ID = id;
        EXPECT_FALSE(g.news().doWeHaveNewsToShow(g.settings())) << id;
        EXPECT_FALSE(g.news().displayNewsNOW(g.settings(), 1)) << id;
    }
    EXPECT_TRUE(g.h.logged("NEWS: I don't have news to force up!"));
    EXPECT_FALSE(g.news().isNewsDisplayedOnScreen());
}

TEST(NewsArticle, HeadlineInTheGamesLanguageWinsOverEnglishInAnyOrder) {
    struct Case { std::string titles, language, headline; };
    // The last title in the game's language wins, else the first English one. Other languages are
    // no substitute: de and fr with "en" give an empty headline, and so does a title without a
    // lang attribute.
    const std::vector<Case> cases{
        {"<title lang=\"en\">E</title><title lang=\"ja\">J</title>", "ja", "J"},
        {"<title lang=\"ja\">J</title><title lang=\"en\">E</title>", "ja", "J"},
        {"<title lang=\"en\">E</title><title lang=\"en\">E2</title>", "ja", "E"},
        {"<title lang=\"ja\">J1</title><title lang=\"ja\">J2</title>", "ja", "J2"},
        {"<title lang=\"de\">D</title><title lang=\"fr\">F</title>", "en", ""},
        {"<title>none</title>", "en", ""},
    };
    for (const Case& c : cases) {
        const auto entry = parseXml("<article>" + c.titles + "<img>a.png</img></article>");
        ASSERT_TRUE(entry);
        EXPECT_EQ(news::readArticle(*entry, c.language).title, c.headline) << c.titles;
    }
}

TEST(NewsArticle, MissingStylesAndAttributesKeepReadableDefaults) {
    // Here titlestyle is missing altogether, while descripstyle lacks a width and has a fontsize
    // that is not a number. Defaults are filled in value by value, so the valid y of 50 survives
    // next to them.
    const auto entry = parseXml(
        "<a><title lang=\"en\">T</title><description lang=\"en\">D</description>"
        "<descripstyle y=\"50\" fontsize=\"x\" red=\"300\"/><img>p.png</img></a>");
    const news::NewsArticle a = news::readArticle(*entry, "en");
    EXPECT_FLOAT_EQ(a.titleStyle.fontsize, news::TextStyle::headline().fontsize);
    EXPECT_FLOAT_EQ(a.descripStyle.y, 50);
    EXPECT_FLOAT_EQ(a.descripStyle.width, news::TextStyle::text().width);
    EXPECT_FLOAT_EQ(a.descripStyle.fontsize, news::TextStyle::text().fontsize);  // not a number
    EXPECT_EQ(a.descripStyle.red, 255);  // clamped
}

TEST(NewsArticle, EmptyStoreIdsAreAbsentAndTheCodeFallsBackToThePackageName) {
    const auto entry = parseXml(
        "<a><img>p.png</img><iOSAppId></iOSAppId><androidAppPackageName>com.x</androidAppPackageName>"
        "<shortcode></shortcode></a>");
    // An element that is present but empty counts as missing. The code matters beyond this struct,
    // as it is what a tap on the picture reports.
    const news::NewsArticle a = news::readArticle(*entry, "en");
    EXPECT_EQ(a.iOSAppId, std::nullopt);
    EXPECT_EQ(a.code, "com.x");
}

TEST(NewsTimedDisplay, TitleScreenShowsNewsOnceTheIntervalHasPassed) {
    struct Case { std::int64_t secondsAgo; bool shown; };
    for (const Case c : {Case{100, true}, Case{10, false}}) {
        NewsGame g(kFourWithOwnSecond);
        g.h.launch();
        // The moment the title appears is worked out beforehand, so that the stored date can lie
        // exactly 100 or 10 seconds before it. With the 30 s interval, 100 shows the news and 10
        // leaves 20 seconds to go.
        const std::int64_t introMs = 4500 + 35 * g.h.shell().loaderTickLimit;
        const std::int64_t titleAt = g.h.shell().platform.device.nowSeconds() + introMs / 1000;
        g.context().newsLastDisplayDate = std::to_string(titleAt - c.secondsAgo);
        g.context().newsNextIndex = 1;
        g.h.wait(introMs);
        // Guards that forecast: if the clock were off by a second, the checks below on remaining
        // time and stored date would fail for the wrong reason.
        ASSERT_EQ(g.h.shell().platform.device.nowSeconds(), titleAt);
        if (c.shown) {
            EXPECT_TRUE(g.h.logged("NEWS: Showing news as enough time has passed @ index 1"));
            EXPECT_NE(g.h.print().find("screen=news"), std::string::npos);
            // Article 1 shown: article 2 is the game's own, so 3 comes next.
            EXPECT_EQ(g.context().newsNextIndex, 3);
            EXPECT_EQ(g.context().newsLastDisplayDate, std::to_string(titleAt));
        } else {
            EXPECT_TRUE(g.h.logged("NEWS: not enough time has passed; 20 seconds are still required."));
            EXPECT_EQ(g.h.print().find("screen=news"), std::string::npos);
        }
    }
}

TEST(NewsTimedDisplay, NoStoredDateShowsAtOnceAndAStoredMinusOnePicksAnotherArticle) {
    NewsGame g(kFourWithOwnSecond);
    g.h.launch();
    g.context().newsLastDisplayDate = "";
    g.context().newsNextIndex = -1;
    // An index of -1 leaves the choice to the module. It may draw article 1, 3 or 4, whose
    // successors are 3, 4 and 1.
    EXPECT_TRUE(g.news().displayNewsIfEnoughTimeHasPassed(g.settings(), -1, ""));
    EXPECT_TRUE(g.h.logged("NEWS: setting initial date 1"));
    EXPECT_TRUE(g.news().isNewsDisplayedOnScreen());
    // Whatever article was drawn, the next one stored is not the game's own.
    EXPECT_NE(g.context().newsNextIndex, 2);
    EXPECT_NE(g.context().newsNextIndex, -1);
}

TEST(NewsDisplayNow, ShowingTheLastArticleStoresTheFirstAndKeepsTheDate) {
    NewsGame g(kFourWithOwnSecond);
    g.h.launch();
    // A made-up date that no clock would give, so a forced display that restarted the interval
    // would be noticed.
    g.context().newsLastDisplayDate = "1234";
    EXPECT_TRUE(g.news().displayNewsNOW(g.settings(), 4));
    EXPECT_TRUE(g.h.logged("NEWS: Force news now @ index 4 "));
    EXPECT_EQ(g.context().newsNextIndex, 1);
    EXPECT_EQ(g.context().newsLastDisplayDate, "1234");
}

TEST(NewsDisplayNow, ArticleWithoutPictureShowsNothingAndStoresNothing) {
    NewsGame g({{"", "com.a", "", ""}, {}});
    g.h.launch();
    // 7 lies outside this package of two, so it cannot be a computed next index, and a write to
    // the field would show.
    g.context().newsNextIndex = 7;
    g.news().displayNewsNOW(g.settings(), 1);
    EXPECT_TRUE(g.h.logged("NEWS: INVALID news article: no image! not displaying anything then!"));
    EXPECT_FALSE(g.news().isNewsDisplayedOnScreen());
    EXPECT_EQ(g.context().newsNextIndex, 7);
}

TEST(NewsDisplayNow, PictureDeclaringAHugeOrNoSizeShowsNothingAndStoresNothing) {
    // The limit on a side and the limit on the total are separate: 4096 x 2048 keeps to the first
    // but makes 8388608 pixels, twice the 4194304 allowed. The string why is the part of the log
    // message that follows "refused, ".
    struct Case {
        std::string picture, why;
    } const cases[] = {
        {test::pngDeclaring(60000, 60000), "it declares 60000 x 60000 pixels, more than 4096 x 4096"},
        {test::jpegDeclaring(30000, 30000), "it declares 30000 x 30000 pixels, more than 4096 x 4096"},
        {test::pngDeclaring(4096, 2048), "it declares 4096 x 2048 pixels, more than 4194304 in all"},
        // Sizes below 1 would have the pop-up divide by the width.
        {test::pngDeclaring(0, 450), "its size cannot be read"},
        {test::pngDeclaring(0x80000000u, 450), "its size cannot be read"},
        {test::jpegDeclaring(0, 450), "its size cannot be read"},
        // A header that reads over a body the decoder does not take, or that costs
        // a pass over every pixel per scan.
        {test::withPrecision(test::jpegOf(80, 45, [](int, int) { return test::Rgb{}; }), 12),
         "it is a 12-bit JPEG, which cannot be decoded"},
        {test::withScans(test::jpegOf(80, 45, [](int, int) { return test::Rgb{}; },
                                      test::JpegKind::Progressive),
                         400),
         "it is a JPEG of more than 16 scans"},
    };
    for (const Case& c : cases) {
        NewsGame g(kFourWithOwnSecond);
        test::writeBytes(g.documents() / "news1" / "a.png", c.picture);
        g.h.launch();
        g.context().newsNextIndex = 7;
        g.news().displayNewsNOW(g.settings(), 1);
        EXPECT_TRUE(g.h.logged("NEWS: INVALID news article: picture a.png refused, " + c.why +
                               "! not displaying anything then!"))
            << c.why;
        EXPECT_FALSE(g.news().isNewsDisplayedOnScreen());
        EXPECT_EQ(g.context().newsNextIndex, 7);
    }
}

// However narrow the picture and whatever its style numbers say, the pop-up's texts
// stay at sizes a screen can show.
TEST(NewsPopup, TextSizesAndBoxesStayOnScreen) {
    // The scale is 800 divided by the picture's width. At 1600 it is 0.5, so 40 becomes 20 and 600
    // becomes 300; at 4000 it is 0.2, giving 8 and 120. At 4 it would be 200, so the cap of 8
    // applies: 40 x 8 = 320 is cut to 160, a quarter of 640, and 600 x 8 = 4800 to the screen's
    // 1024. Negative numbers end at 1 for the font and 0 for the box.
    struct Case {
        int pictureWidth;
        std::string titleFont, textBox;
        float headlineSize, textWidth;
    } const cases[] = {
        {1600, "40", "600", 20, 300},         // as published: style numbers count half
        {800, "40", "600", 40, 600},
        {1, "40", "600", 160, 1024},          // the scale stops at eight
        {4, "40", "600", 160, 1024},
        {1600, "5000", "1e9", 160, 1024},     // a quarter of the screen's height at most
        {1600, "-30", "-600", 1, 0},
        {1600, "nan", "inf", 20, 360},        // not numbers: the defaults
        {4000, "40", "600", 8, 120},
    };
    for (const Case& c : cases) {
        NewsGame g({{"", "com.other.app", "", "a.png",
                     "<titlestyle x=\"20\" y=\"-180\" fontsize=\"" + c.titleFont + "\"/>"
                     "<descripstyle x=\"1e9\" y=\"1e9\" width=\"" + c.textBox +
                         "\" height=\"100\" fontsize=\"24\"/>"}});
        writePngHeader(g.documents() / "news1" / "a.png", c.pictureWidth, 900);
        g.h.launch();
        ASSERT_TRUE(g.news().displayNewsNOW(g.settings(), 1));
        g.h.wait(200);
        const DisplayObject* headline = nullptr;
        const DisplayObject* text = nullptr;
        for (const ObjectId id : g.h.stage().order()) {
            const DisplayObject* o = g.h.stage().get(id);
            if (o->text == "Headline") headline = o;
            if (o->text == "Text") text = o;
        }
        ASSERT_TRUE(headline && text) << c.pictureWidth;
        EXPECT_FLOAT_EQ(headline->fontSize, c.headlineSize) << c.pictureWidth << " " << c.titleFont;
        EXPECT_FLOAT_EQ(text->width, c.textWidth) << c.pictureWidth << " " << c.textBox;
        // An offset of a billion pixels still leaves the text's box starting on screen.
        EXPECT_LE(text->x - text->width / 2, 1024) << c.pictureWidth;
        EXPECT_LE(text->y - text->height / 2, 640) << c.pictureWidth;
    }
}

// Positions of the pop-up's pieces once the slide-in has ended.
TEST(NewsPopup, PiecesSlideInOver200MsToTheirPlaces) {
    NewsGame g(kFourWithOwnSecond);
    g.h.launch();
    const std::size_t before = g.h.stage().size();
    g.news().displayNewsNOW(g.settings(), 1);
    // Counted from before, since the game may have its own objects on the stage. The six pieces
    // follow in drawing order: backdrop, frame, picture, headline, text, close button.
    ASSERT_EQ(g.h.stage().size(), before + 6);
    const auto& order = g.h.stage().order();
    // Returns a copy, so a piece taken after the wait keeps its values whatever the stage does
    // next.
    auto piece = [&](std::size_t i) { return *g.h.stage().get(order[before + i]); };
    EXPECT_LT(piece(2).x, 0);  // the picture starts off screen
    g.h.wait(200);
    const DisplayObject backdrop = piece(0), frame = piece(1), picture = piece(2),
                        headline = piece(3), text = piece(4), close = piece(5);
    EXPECT_FLOAT_EQ(backdrop.alpha, 0.8f);
    EXPECT_EQ(frame.kind, ObjectKind::RoundedRect);
    EXPECT_FLOAT_EQ(frame.x, 512);
    // Centred like the picture but 10 wider, so the frame shows 5 pixels on either side.
    EXPECT_FLOAT_EQ(frame.width, 810);
    EXPECT_FLOAT_EQ(picture.x, 512);
    EXPECT_FLOAT_EQ(picture.width, 800);
    EXPECT_FLOAT_EQ(picture.height, 450);
    // The fixture's picture is 1600 pixels wide: style numbers count half.
    EXPECT_EQ(headline.text, "Headline");
    EXPECT_FLOAT_EQ(headline.fontSize, 20);
    // The picture is 800 wide around 512, so its edges are 112 and 912. The style's x of 20 counts
    // as 10 and insets the headline on both sides. Its y of -180 puts the top 90 above the middle
    // at 320, and the headline sits a further 10 higher.
    EXPECT_FLOAT_EQ(headline.x - headline.width / 2, 112 + 10);
    EXPECT_FLOAT_EQ(headline.x + headline.width / 2, 912 - 10);
    EXPECT_FLOAT_EQ(headline.y - headline.height / 2, 320 - 90 - 10);
    EXPECT_EQ(headline.color, (Color{255, 0, 0}));
    EXPECT_EQ(text.text, "Text");
    EXPECT_FLOAT_EQ(text.x, 512);
    EXPECT_FLOAT_EQ(text.width, 300);
    // The text's y of 100 counts as 50 below the middle, without the headline's extra 10.
    EXPECT_FLOAT_EQ(text.y - text.height / 2, 320 + 50);
    EXPECT_EQ(close.file, "news/closenewsbtn.png");
    // The picture's top right corner: 512 + 400 = 912 and 320 - 225 = 95.
    EXPECT_FLOAT_EQ(close.x, 912);
    EXPECT_FLOAT_EQ(close.y, 95);
}

TEST(NewsPopup, BackdropTapDoesNothingAndCloseEndsItAfter100Ms) {
    NewsGame g(kFourWithOwnSecond);
    g.reachTitle();
    g.context().newsLastDisplayDate = "";
    g.news().displayNewsIfEnoughTimeHasPassed(g.settings(), 1, "");
    g.h.wait(200);
    g.h.tap(20, 20);  // the dark backdrop
    EXPECT_TRUE(g.h.logged("NEWS: the boarder was tapped, doing nothing!"));
    EXPECT_TRUE(g.news().isNewsDisplayedOnScreen());
    // A tap that reaches the title screen moves introStep from 3 to 4, as the end of this test
    // shows, so 3 means the pop-up kept the tap.
    EXPECT_EQ(g.h.shell().introStep, 3);  // the title screen did not see the tap

    g.h.tap(912, 95);  // the close button
    EXPECT_TRUE(g.h.logged("NEWS: the X for closed was tapped"));
    EXPECT_FALSE(g.h.showsPicture("news/closenewsbtn.png"));
    // Closing has two stages: the pieces vanish at once, but the displayed flag clears 100 ms
    // later. Taps in between are swallowed, so a double tap on the close button does not also
    // leave the title screen.
    EXPECT_TRUE(g.news().isNewsDisplayedOnScreen());
    // Until the flag clears a composition draws nothing and a tap goes nowhere.
    g.h.tap(512, 320);
    EXPECT_EQ(g.h.shell().introStep, 3);
    g.h.wait(100);
    EXPECT_FALSE(g.news().isNewsDisplayedOnScreen());
    g.h.tap(512, 320);
    EXPECT_EQ(g.h.shell().introStep, 4);
}

TEST(NewsPopup, HoverHelpOffersOnlyTheCloseButtonAndThePicture) {
    NewsGame g(kFourWithOwnSecond);
    g.h.launch();
    g.news().displayNewsNOW(g.settings(), 1);
    g.h.wait(200);
    const std::vector<HoverTarget> targets = hoverTargets(g.h.shell());
    // Six pieces are drawn but only two can be used. The close button comes first, in the same
    // order as the keyboard targets in the next test.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].label, "close the news");
    EXPECT_TRUE(targets[0].rect.contains(912, 95));
    EXPECT_EQ(targets[1].label, "open the store page");
    EXPECT_TRUE(targets[1].rect.contains(512, 320));
    g.h.tap(912, 95);
    EXPECT_TRUE(hoverTargets(g.h.shell()).empty());  // until the flag clears
}

TEST(NewsPopup, KeysWalkItsControlsAndEscapeClosesIt) {
    NewsGame g(kFourWithOwnSecond);
    g.reachTitle();
    g.context().newsLastDisplayDate = "";
    g.news().displayNewsIfEnoughTimeHasPassed(g.settings(), 1, "");
    g.h.wait(200);
    std::vector<std::string> captions;
    for (const FocusTarget& t : g.h.focus().targets()) captions.push_back(t.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"close the news", "open the store page"}));
    // Back gives the same log line as a tap on the close button and needs the same 100 ms before
    // the title screen reacts to keys again.
    g.h.key(Key::Back);
    EXPECT_TRUE(g.h.logged("NEWS: the X for closed was tapped"));
    g.h.wait(100);
    EXPECT_FALSE(g.news().isNewsDisplayedOnScreen());
    EXPECT_EQ(g.h.shell().introStep, 3) << "the title screen did not see the key";
    g.h.key(Key::Activate);  // the only control left: continue
    EXPECT_EQ(g.h.shell().introStep, 4);
}

TEST(NewsPopup, PictureTapReportsClosesAndOpensTheStoreOrSaysComingSoon) {
    struct Case {
        std::string market;
        Article article;
        std::string report;
        std::string handOff;  // "" = the Coming soon alert
    };
    // On google the store page needs a package name, on apple an iOSAppId; without one the alert
    // appears. The report is the shortcode, else the package name, else "nil". The last package
    // name contains characters that would add a parameter to the store address, so it gets the
    // alert too, while its shortcode is still reported.
    const std::vector<Case> cases{
        {"google", {"qx.zz9", "com.other.app"}, "qx.zz9",
         "product https://play.google.com/store/apps/details?id=com.other.app"},
        {"apple", {"", "com.other.app"}, "com.other.app", ""},
        {"apple", {"", "com.other.app", "123456789"}, "com.other.app",
         "product https://apps.apple.com/app/id123456789"},
        {"google", {"", ""}, "nil", ""},
        {"google", {"qx.zz9", "com.x&evil=1"}, "qx.zz9", ""},
    };
    for (const Case& c : cases) {
        NewsGame g({c.article}, c.market);
        g.h.launch();
        g.news().displayNewsNOW(g.settings(), 1);
        g.h.wait(200);
        // Inside the picture, which spans 112 to 912 across and 95 to 545 down, and far from the
        // close button on its corner.
        g.h.tap(300, 400);
        g.h.wait(1);
        EXPECT_TRUE(g.h.logged("NEWS: Tapped! Loading market... ")) << c.market;
        EXPECT_TRUE(g.h.logged("CALLED HOME news_tapped " + c.report)) << c.report;
        EXPECT_FALSE(g.h.showsPicture("news/closenewsbtn.png"));
        if (c.handOff.empty()) {
            ASSERT_NE(g.h.alerts().top(), nullptr) << c.report;
            EXPECT_EQ(g.h.alerts().top()->title, "Coming soon!");
            EXPECT_EQ(g.h.alerts().top()->buttons,
                      (std::vector<std::string>{"Close", "Facebook", "Twitter"}));
            EXPECT_TRUE(g.h.system().requests.empty());
            // Alert buttons count from 1, so 3 is Twitter, which opens the page set in the wiring.
            g.h.pressAlert(3);
            EXPECT_EQ(g.h.system().requests, std::vector<std::string>{"url https://tw.example/q"});
        } else {
            EXPECT_EQ(g.h.system().requests, std::vector<std::string>{c.handOff});
            EXPECT_EQ(g.h.alerts().top(), nullptr);
        }
    }
}

}  // namespace
}  // namespace dv
