// Texts drawn in their language's face: boxes are kept, right-to-left lines start
// at the right, the fallback face fills in, and the regional CJK faces are used.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/alerts.h"
#include "engine/clock.h"
#include "engine/event_loop.h"
#include "engine/logger.h"
#include "engine/stage.h"
#include "engine/backend/sdl/screenshot.h"
#include "engine/files.h"
#include "game/messages.h"
#include "rooms/catalogue.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

// Joins n copies with single spaces and none at the ends: "ab" three times gives "ab ab ab".
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? " " : "") + s;
    return out;
}

// Draws the stage in software and reads the pixels back, so the tests judge what is really lit
// rather than what the layout claims.
struct LanguageRender : ::testing::Test {
    test::TempDir resources;
    Logger log{[](std::string_view) {}};
    VirtualClock clock;
    EventLoop loop{clock};
    Alerts alerts{loop};
    Stage stage;
    sdl::SoftwareScreenshot shot{resources.path(), &log};

    void SetUp() override {
        ASSERT_TRUE(shot.ok());
        // Lets stage.bounds() measure texts with the renderer's own fonts, so that computed boxes
        // can be compared with drawn ones.
        stage.setTextMeasurer(shot.renderer().measurer());
    }
    // The box around every lit pixel, and how much light there is.
    struct Ink {
        // Starts inside out, so the first lit pixel sets all four sides and any() stays false
        // while there is none.
        Rect box{1e9f, 1e9f, -1, -1};
        long sum = 0;
        bool any() const { return box.x2 >= box.x1; }
        float height() const { return box.y2 - box.y1; }
    };
    Ink ink() {
        shot.render(stage, alerts);
        Ink k;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const int g = shot.pixel(x, y).g;
                // Drops the background and the faintest edges of the letters, which would
                // otherwise widen the box.
                if (g < 60) continue;
                k.sum += g;
                k.box.x1 = std::min(k.box.x1, float(x));
                k.box.y1 = std::min(k.box.y1, float(y));
                k.box.x2 = std::max(k.box.x2, float(x));
                k.box.y2 = std::max(k.box.y2, float(y));
            }
        }
        return k;
    }
    Ink inkOf(const std::string& lang, const std::string& text, float size = 40) {
        // Removes the previous call's text, which would be counted as ink too.
        stage.clear();
        stage.setTextLanguage(lang);
        stage.newText(text, 512, 320, size);
        return ink();
    }
};

TEST_F(LanguageRender, WrappedTextsShrinkToStayInTheirBox) {
    struct Case {
        const char* lang;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"en", "Tap the front doors of the hall, then tap again to talk to the sheriff."},
        {"ru", "Нажмите на двери зала, затем ещё раз, чтобы поговорить с шерифом."},
        {"th", "แตะประตูหน้าห้องโถง แล้วแตะอีกครั้งเพื่อคุยกับนายอำเภอ"},
        {"ar", "اضغط على أبواب القاعة الأمامية، ثم اضغط مرة أخرى للتحدث إلى الشريف."},
        {"hi", "हॉल के सामने के दरवाज़ों पर टैप करें, फिर शेरिफ़ से बात करने के लिए दोबारा टैप करें।"},
        {"ja", "ホールの正面の扉をタップし、もう一度タップして保安官と話しましょう。"},
        {"zhs", "点击大厅的前门，然后再点击一次与警长交谈。"},
    };
    const Rect box{200, 200, 600, 290};  // 400 x 90
    for (const Case& c : cases) {
        stage.clear();
        stage.setTextLanguage(c.lang);
        // Three copies at size 30 need far more height than 90 points, so the text can only fit by
        // shrinking.
        stage.newTextBox(repeat(c.sentence, 3), box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1,
                         30, true, TextAlign::Left);
        const Ink k = ink();
        ASSERT_TRUE(k.any()) << c.lang << ": nothing drawn";
        EXPECT_GE(k.box.x1, box.x1 - 1) << c.lang;
        EXPECT_LE(k.box.x2, box.x2 + 1) << c.lang;
        EXPECT_GE(k.box.y1, box.y1 - 1) << c.lang;
        EXPECT_LE(k.box.y2, box.y2 + 1) << c.lang << ": runs out of the bottom of the box";
        // Guards the other side: at least 54 of the 90 points must be used, so a tiny text doesn't
        // pass merely by staying inside.
        EXPECT_GT(k.height(), 0.6f * (box.y2 - box.y1)) << c.lang << ": shrunk more than needed";
    }
}

// The poster's four lines fill its panel in every language: a face whose declared
// line height is half as tall again had them shrunk to two thirds of the others' size.
TEST_F(LanguageRender, ThePostersLinesAreSetAtTheSizeOfTheOtherLanguages) {
    const rooms::ViewDef* view = rooms::findView(99);
    ASSERT_TRUE(view && !view->texts.empty());
    const rooms::TextLayer& layer = view->texts.front();
    const Rect box = rooms::wrappedBox(*view, layer);
    // Builds the text object by hand with the poster's box and starting size, then asks the
    // renderer which size it would settle on. Nothing is drawn.
    const auto sizeIn = [&](const std::string& lang) {
        const auto table = Files::read(std::filesystem::path(DUSTVALE_RESOURCE_DIR) / "messages" / (lang + ".txt"));
        DisplayObject text;
        text.kind = ObjectKind::Text;
        text.text = table ? parseMessages(*table)[layer.message] : "";
        text.wrap = true;
        text.width = box.x2 - box.x1;
        text.height = box.y2 - box.y1;
        text.fontSize = layer.fontSize;
        text.language = lang;
        return shot.renderer().setSize(text);
    };
    const int english = sizeIn("en");
    for (const std::string lang : {"ar", "ru", "hi", "th", "ja", "zhs"}) {
        // Allows a tenth less, in whole numbers: with English at 25 the limit is 25 * 9 / 10 = 22.
        // A face shrunk to two thirds would fail.
        EXPECT_GE(sizeIn(lang), english * 9 / 10) << lang << ": set smaller than the English (" << english << ")";
    }
}

TEST_F(LanguageRender, AWrappedTextThatFitsKeepsItsSize) {
    // The same word as a single line gives the reference size; the 400 x 200 box has room to
    // spare, so wrapping must not alter it.
    const Ink line = inkOf("en", "Sheriff", 30);
    stage.clear();
    stage.setTextLanguage("en");
    stage.newTextBox("Sheriff", 300, 200, 400, 200, 30);
    const Ink boxed = ink();
    EXPECT_NEAR(boxed.height(), line.height(), 1);
    EXPECT_NEAR(boxed.box.x2 - boxed.box.x1, line.box.x2 - line.box.x1, 1);
}

TEST_F(LanguageRender, OneLineTextShrinksToItsMaxWidth) {
    const std::string text = "The sheriff is waiting outside the saloon doors";
    const ObjectId id = stage.newText(text, 512, 320, 40);
    const float natural = stage.bounds(*stage.get(id)).x2 - stage.bounds(*stage.get(id)).x1;
    // If the text were narrower than the limit set next, the test would prove nothing.
    ASSERT_GT(natural, 600);
    stage.get(id)->maxWidth = 600;
    const Rect b = stage.bounds(*stage.get(id));
    EXPECT_LE(b.x2 - b.x1, 600);
    // Together with the check above, this holds the shrunk width between 500 and 600.
    EXPECT_GT(b.x2 - b.x1, 500) << "no smaller than needed";
    const Ink k = ink();
    // The drawn pixels must agree with the computed bounds, give or take one for soft edges.
    EXPECT_GE(k.box.x1, b.x1 - 1);
    EXPECT_LE(k.box.x2, b.x2 + 1);
    stage.get(id)->maxWidth = 2000;
    EXPECT_EQ(stage.bounds(*stage.get(id)).x2 - stage.bounds(*stage.get(id)).x1, natural)
        << "a text within its maxWidth keeps its size";
}

TEST_F(LanguageRender, RightToLeftLinesStartAtTheRightOfTheirBox) {
    const Rect box{100, 100, 900, 300};
    const auto drawn = [&](const std::string& lang, const std::string& text) {
        stage.clear();
        stage.setTextLanguage(lang);
        // Left is asked for in both languages, yet the Arabic line is expected at the right: the
        // language's direction decides where a line starts.
        stage.newTextBox(text, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1, 30, false,
                         TextAlign::Left);
        return ink();
    };
    const Ink arabic = drawn("ar", "مرحبا بالشريف");
    EXPECT_NEAR(arabic.box.x2, box.x2, 6);
    // 500 is the middle of the box, so the short line must lie wholly in the right half and not
    // stretch across.
    EXPECT_GT(arabic.box.x1, 500);
    const Ink english = drawn("en", "Hello sheriff");
    EXPECT_NEAR(english.box.x1, box.x1, 6);
}

TEST_F(LanguageRender, TheFallbackFaceDrawsWhatTheLanguageFaceLacks) {
    // The Thai face has no digits and no full stop: without the fallback they would
    // be drawn as empty boxes, with far more ink.
    const Ink thai = inkOf("th", "30...");
    const Ink latin = inkOf("en", "30...");
    // Two empty pictures would be equal as well, so there must be ink before the sums are
    // compared.
    ASSERT_TRUE(latin.any());
    // Same characters in the same fallback face should light the same pixels; 5 percent leaves
    // room for small differences in placing.
    EXPECT_NEAR(static_cast<double>(thai.sum), static_cast<double>(latin.sum), 0.05 * latin.sum);
    EXPECT_NEAR(thai.box.x2 - thai.box.x1, latin.box.x2 - latin.box.x1, 2);
}

TEST_F(LanguageRender, EachChineseAndJapaneseTextGetsItsRegionalForms) {
    // The four CJK faces share one collection file; the same character differs
    // between them.
    const auto pixels = [&](const std::string& lang) {
        stage.clear();
        stage.setTextLanguage(lang);
        stage.newText("\u9AA8\u8FB6", 512, 320, 200);
        shot.render(stage, alerts);
        std::vector<int> g;
        // Reads the 424 x 240 area around the two large characters and keeps only lit or unlit, so
        // slight differences in shading don't count as another form.
        for (int y = 200; y < 440; ++y)
            for (int x = 300; x < 724; ++x) g.push_back(shot.pixel(x, y).g > 127);
        return g;
    };
    const auto differing = [](const std::vector<int>& a, const std::vector<int>& b) {
        long n = 0;
        // Every list comes from the same area, so equal indexes mean the same pixel.
        for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    };
    const auto sc = pixels("zhs"), tc = pixels("zht"), jp = pixels("ja");
    // 300 out of 101760 pixels is little, but a face wrongly shared by two languages would give no
    // difference at all.
    EXPECT_GT(differing(sc, jp), 300) << "simplified Chinese and Japanese forms";
    EXPECT_GT(differing(sc, tc), 300) << "simplified and traditional forms";
}

}  // namespace
}  // namespace dv
