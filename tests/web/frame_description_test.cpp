// What the page is told to draw: one JSON array the page parses whole, so a text that
// breaks the JSON loses the frame, and objects covered by a full-screen picture are
// left out so the page never fetches their pictures.
#include <gtest/gtest.h>

#include <string>

#include "engine/alerts.h"
#include "engine/backend/web/frame_description.h"
#include "engine/json_text.h"
#include "engine/clock.h"
#include "engine/event_loop.h"
#include "engine/stage.h"

namespace {

// Builds small stages and alerts and searches the text describeFrame returns for them: absence
// shows that an object was left out, and relative position shows the drawing order. The JSON
// quoting it depends on is checked first, by itself.
TEST(WebFrame, TextsAreValidJsonStrings) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"two\nlines", "\"two\\nlines\""},
        {std::string("tab\tbell\x07", 9), "\"tab\\tbell\\u0007\""},
        {"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", "\"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\""},  // UTF-8 kept
    };
    for (const auto& c : cases) EXPECT_EQ(dv::jsonString(c.in), c.out) << c.in;
}

// The members are declared in the order they depend on each other: the loop takes the clock and
// the alerts take the loop.
struct WebFrameStage : ::testing::Test {
    dv::VirtualClock clock;
    dv::EventLoop loop{clock};
    dv::Alerts alerts{loop};
    dv::Stage stage;
    // Tells describeFrame which pictures hide what lies beneath them; here that is decided by the
    // file name alone.
    static bool jpegsOpaque(const dv::DisplayObject& o) { return o.file.ends_with(".jpg"); }
    std::string frame() { return dv::web::describeFrame(stage, alerts, jpegsOpaque); }
};

TEST_F(WebFrameStage, LeavesOutWhatCannotBeSeen) {
    // Centred at 512, 320 with a size of 1024 by 640, both large pictures span the whole view. The
    // later one is a .jpg and so hides this one, while core/back.png, added after it, stays.
    stage.newImage("core/smoke1.png", 1024, 640, 512, 320);  // under the view: covered
    stage.newImage("12.jpg", 1024, 640, 512, 320);
    const auto hidden = stage.newImage("core/hidden.png", 10, 10, 5, 5);
    stage.get(hidden)->visible = false;
    const auto faded = stage.newRect(5, 5, 10, 10, dv::Color{1, 2, 3});
    stage.get(faded)->alpha = 0;
    stage.newImage("core/back.png", 80, 80, 60, 580);
    const std::string f = frame();
    EXPECT_EQ(f.find("smoke1"), std::string::npos) << f;
    EXPECT_EQ(f.find("hidden"), std::string::npos) << f;
    // The faded rectangle's colour 1, 2, 3 would be written as #010203.
    EXPECT_EQ(f.find("#010203"), std::string::npos) << f;
    EXPECT_LT(f.find("12.jpg"), f.find("core/back.png")) << "stacking order kept: " << f;
}

TEST_F(WebFrameStage, AnAlertIsDrawnOverTheStageWithItsTexts) {
    stage.newImage("12.jpg", 1024, 640, 512, 320);
    dv::Alert alert;
    alert.title = "Title \"quoted\"";
    alert.message = "A message";
    alert.buttons = {"One", "Two"};
    alerts.show(alert);
    const std::string f = frame();
    // The quotes in the title must arrive escaped, so the search is for the backslashed form.
    const auto title = f.find("Title \\\"quoted\\\"");
    // The order checks below compare against this position, so they need it to exist.
    ASSERT_NE(title, std::string::npos) << f;
    EXPECT_LT(f.find("12.jpg"), title);
    EXPECT_LT(title, f.find("\"A message\""));
    EXPECT_LT(f.find("\"A message\""), f.find("\"One\""));
    EXPECT_LT(f.find("\"One\""), f.find("\"Two\""));
    EXPECT_NE(f.find("\"wr\":1,\"mid\":1"), std::string::npos) << "the message wraps, centred: " << f;
}

}  // namespace
