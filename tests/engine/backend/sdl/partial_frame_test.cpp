// A frame drawn only where it changed must be the picture a whole frame would be,
// both drawn on a target that keeps its picture and through the kept texture.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/alerts.h"
#include "engine/backend/frame_tracker.h"
#include "engine/backend/sdl/frame_canvas.h"
#include "engine/backend/sdl/screenshot.h"
#include "engine/clock.h"
#include "engine/event_loop.h"
#include "engine/stage.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

using sdl::Pixel;

// Two renderers draw one stage: window gets the partial frames, and whole draws everything again
// for comparison. The tracker asks the window's renderer which pictures are opaque, so its answers
// fit the frames it is used for.
struct PartialFrame : ::testing::Test {
    test::TempDir resources;
    VirtualClock clock;
    EventLoop loop{clock};
    Alerts alerts{loop};
    Stage stage;
    sdl::SoftwareScreenshot window{resources.path()};  // the frames drawn in part
    sdl::SoftwareScreenshot whole{resources.path()};   // each frame drawn whole
    FrameTracker tracker{[this](const DisplayObject& o) { return window.renderer().opaquePicture(o); }};
    ObjectId digits = 0, plate = 0, star = 0;

    void SetUp() override { ASSERT_TRUE(window.ok() && whole.ok()); }

    void build() {
        stage.clear();
        // Forgets the last presented frame, so the first frame of the next round has nothing to
        // compare with and is drawn whole.
        tracker.invalidate();
        // A view with a gradient, so a part drawn out of place shows.
        ASSERT_TRUE(sdl::writePicture(resources / "view.png", 256, 160, [](int x, int y) {
            // The colour is the position: pixel (10, 20) is (10, 20, 90). At 256 x 160 both
            // coordinates fit a byte without wrapping.
            return Pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90, 255};
        }));
        stage.newImage("view.png", 1024, 640, 512, 320);
        plate = stage.newRoundedRect(300, 600, 220, 50, 8, Color{60, 40, 20});
        digits = stage.newText("29:59", 204, 600, 30, false, TextAlign::Left);
        star = stage.newRect(700, 200, 40, 40, Color{240, 200, 60});
        // The stage must measure texts as the window's renderer draws them, or their bounds would
        // not match the pixels.
        stage.setTextMeasurer(window.renderer().measurer());
    }

    // Draws the next frame the way the window does; the area it drew in, if a part.
    std::optional<Rect> frame(sdl::FrameCanvas& canvas) {
        // What the stage shows now is collected first, then compared with the last presented
        // frame. No area means that the whole frame has to be drawn.
        FrameContents contents = tracker.contents(
            stage, alerts, {}, [this](const DisplayObject& o) { return window.renderer().drawnArea(o); });
        std::optional<Rect> area = tracker.changedArea(contents);
        canvas.begin(area);
        if (area) {
            window.renderer().draw(stage, alerts);
        } else {
            window.renderer().render(stage, alerts);
        }
        canvas.end();
        // This comes last because it makes the contents the base for the next comparison and moves
        // them away. Without it the next change would be measured against an older frame.
        tracker.presented(tracker.fingerprint(stage, alerts), std::move(contents));
        return area;
    }

    ::testing::AssertionResult samePicture(const std::string& when) {
        // Drawn anew from the same stage each time, so a stale or misplaced pixel in the window
        // shows up as a difference.
        whole.render(stage, alerts);
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                if (window.pixel(x, y) == whole.pixel(x, y)) continue;
                const Pixel a = window.pixel(x, y), b = whole.pixel(x, y);
                // Stops at the first difference; one message is enough, where a check per pixel
                // could flood the output.
                return ::testing::AssertionFailure()
                       << when << ": pixel (" << x << ", " << y << ") is (" << int(a.r) << ","
                       << int(a.g) << "," << int(a.b) << "), a whole frame has (" << int(b.r)
                       << "," << int(b.g) << "," << int(b.b) << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(PartialFrame, DrawsOnlyTheChangeAndShowsTheWholePicture) {
    // The changes add up, each on top of those before it. They read the object ids when they run,
    // so they also work in the second round, after build() has made new objects. The shorter time
    // must also clear the digit it no longer has, and the star moving from y 200 to 590 must be
    // redrawn at both places.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a second less", [&] { stage.get(digits)->text = "29:58"; }},
        {"a shorter time", [&] { stage.get(digits)->text = "9:58"; }},
        {"pulse", [&] { stage.get(digits)->fontSize = 27; }},
        {"coloured", [&] { stage.get(digits)->color = Color{255, 0, 0}; }},
        {"moved over the plate", [&] { stage.get(star)->y = 590; }},
        {"turned", [&] { stage.get(star)->rotation = 30; }},
        {"faded", [&] { stage.get(plate)->alpha = 0.5f; }},
    };
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "target keeps its picture" : "picture kept in a texture");
        build();
        // A new canvas for each round, so no picture kept in the other mode can help this one.
        sdl::FrameCanvas canvas(window.target(), keeps);
        EXPECT_FALSE(frame(canvas).has_value()) << "the first frame is whole";
        ASSERT_TRUE(samePicture("first frame"));
        for (const auto& [name, change] : changes) {
            change();
            const std::optional<Rect> area = frame(canvas);
            // Without an area the frame was drawn whole, and the comparison below would pass
            // without testing a partial frame.
            ASSERT_TRUE(area.has_value()) << name;
            EXPECT_LT((area->x2 - area->x1) * (area->y2 - area->y1), 0.2f * kScreenWidth * kScreenHeight)
                << name << ": a small change draws a small part";
            ASSERT_TRUE(samePicture(name));
        }
    }
}

}  // namespace
}  // namespace dv
