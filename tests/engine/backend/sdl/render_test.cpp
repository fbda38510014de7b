/*
 * Builds small stages, renders them in software and judges the outcome by reading single pixels
 * back. The fixture holds the stage, the alerts and one screenshot object, and the usual path is
 * to fill the stage, render, then sample. A sample shows what the last render left, so a stage
 * change is not seen until the next render. Picture tests first write their own files into a
 * temporary folder that the renderer loads from. Other tests look past the pixels at the
 * renderer's cache counters, its text measurements, its log lines and the file it writes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/alerts.h"
#include "engine/clock.h"
#include "engine/event_loop.h"
#include "engine/logger.h"
#include "engine/stage.h"
#include "engine/backend/sdl/screenshot.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

using sdl::Pixel;

constexpr Color kRed{255, 0, 0};
constexpr Color kGreen{0, 255, 0};
constexpr Color kBlue{0, 0, 255};
constexpr Color kWhite{255, 255, 255};

// Near enough for blending and scaling, which round differently per renderer.
::testing::AssertionResult near(Pixel got, Pixel want, int tolerance = 6) {
    // A channel fails only when it is more than `tolerance` away, so with the default of 6 a
    // wanted 128 accepts 122 to 134. Alpha is left out of the comparison.
    const auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b)) {
        // The casts make the channels print as numbers; a byte-sized channel would be streamed as
        // a character.
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want ("
               << int(want.r) << "," << int(want.g) << "," << int(want.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

Pixel px(Color c) { return Pixel{c.r, c.g, c.b, 255}; }

// The order of the members matters, because they are built from top to bottom: the clock before
// the loop that takes it, the loop before the alerts, and the folder and logger before the
// screenshot that receives them. Destruction runs the other way round.
struct RenderFixture : ::testing::Test {
    test::TempDir resources;
    std::vector<std::string> logLines;
    // Each line is copied into a string of its own, as the view need not outlive the call.
    Logger log{[this](std::string_view l) { logLines.emplace_back(l); }};
    VirtualClock clock;
    EventLoop loop{clock};
    Alerts alerts{loop};
    Stage stage;
    sdl::SoftwareScreenshot shot{resources.path(), &log};

    // A fatal failure in SetUp keeps the test body from running, so no test draws with a
    // screenshot that did not start.
    void SetUp() override { ASSERT_TRUE(shot.ok()); }
    // Renders anew on each call and so picks up stage changes made since the last one. Tests that
    // need several pixels of one picture render once and call shot.pixel directly.
    Pixel at(int x, int y) {
        shot.render(stage, alerts);
        return shot.pixel(x, y);
    }
    // Left half red, right half blue, so a picture's orientation shows.
    void writeHalves(const std::string& name, int w = 64, int h = 32) {
        // A failed ASSERT here leaves only this helper, not the calling test. With the default
        // width of 64, columns 0 to 31 are red and 32 to 63 blue.
        ASSERT_TRUE(sdl::writePicture(resources / name, w, h, [w](int x, int) {
            return x < w / 2 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255};
        }));
    }
    // The box around every pixel brighter than the black background.
    Rect litBox() {
        // Starts inside out, so the first lit pixel sets all four sides. If nothing is lit, x2
        // stays at -1, below x1, which a caller can test for.
        Rect box{1e9f, 1e9f, -1, -1};
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const Pixel p = shot.pixel(x, y);
                // The sum of the channels decides: a grey of 40 each makes 120 and counts, 39 each
                // makes 117 and is skipped. Very faint edge pixels therefore do not widen the box.
                if (p.r + p.g + p.b < 120) continue;
                box.x1 = std::min(box.x1, float(x));
                box.y1 = std::min(box.y1, float(y));
                // The far sides hold the last lit pixel itself, not the one after it.
                box.x2 = std::max(box.x2, float(x));
                box.y2 = std::max(box.y2, float(y));
            }
        }
        return box;
    }
};

TEST_F(RenderFixture, StackingOrderAlphaAndVisibility) {
    struct Case {
        const char* name;
        std::function<void(Stage&)> build;
        int x, y;
        Pixel want;
    };
    // Rectangles are given by centre and size: 100 x 100 at (512, 320) spans 462..562 by 270..370.
    // The point (600, 320) is thus outside the small one but inside the large one.
    const std::vector<Case> cases = {
        {"later object covers earlier",
         [](Stage& s) {
             s.newRect(512, 320, 1024, 640, kRed);
             s.newRect(512, 320, 100, 100, kGreen);
         },
         512, 320, px(kGreen)},
        {"outside the top object the lower one shows",
         [](Stage& s) {
             s.newRect(512, 320, 1024, 640, kRed);
             s.newRect(512, 320, 100, 100, kGreen);
         },
         600, 320, px(kRed)},
        {"toBack puts it under",
         [](Stage& s) {
             s.newRect(512, 320, 100, 100, kGreen);
             // The red one is created last and would cover the green one if toBack had no effect.
             const ObjectId red = s.newRect(512, 320, 1024, 640, kRed);
             s.toBack(red);
         },
         512, 320, px(kGreen)},
        {"toFront brings it over",
         [](Stage& s) {
             // Here red is created first, so without toFront the green square would be seen.
             const ObjectId red = s.newRect(512, 320, 1024, 640, kRed);
             s.newRect(512, 320, 100, 100, kGreen);
             s.toFront(red);
         },
         512, 320, px(kRed)},
        {"half alpha blends",
         [](Stage& s) {
             s.newRect(512, 320, 1024, 640, kRed);
             // Half of blue over half of red leaves 255 x 0.5 = 127.5 in both channels, hence the
             // two 128s wanted.
             s.get(s.newRect(512, 320, 100, 100, kBlue))->alpha = 0.5f;
         },
         512, 320, Pixel{128, 0, 128, 255}},
        {"invisible object is not drawn",
         [](Stage& s) {
             s.newRect(512, 320, 1024, 640, kRed);
             s.get(s.newRect(512, 320, 100, 100, kGreen))->visible = false;
         },
         512, 320, px(kRed)},
        {"rotation turns a rectangle about its centre",
         [](Stage& s) {
             // 400 x 20 bar turned upright: covers (512, 150), no longer (700, 320).
             s.get(s.newRect(512, 320, 400, 20, kGreen))->rotation = 90;
         },
         512, 150, px(kGreen)},
        {"rotated bar leaves its old extent",
         [](Stage& s) { s.get(s.newRect(512, 320, 400, 20, kGreen))->rotation = 90; },
         700, 320, Pixel{0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        // The cases share the fixture's stage, so leftovers of one would cover or show through the
        // next.
        stage.clear();
        c.build(stage);
        EXPECT_TRUE(near(at(c.x, c.y), c.want)) << c.name;
    }
}

TEST_F(RenderFixture, RoundedRectangleCutsItsCorners) {
    // 200 x 100 at (512, 320): spans 412..612 x 270..370, corner circles of radius 30.
    stage.newRoundedRect(512, 320, 200, 100, 30, kWhite);
    shot.render(stage, alerts);
    // The top-left circle has its centre at (442, 300). This point is 28 away in both directions,
    // about 39.6 in all, which is beyond the radius of 30. The bottom-right point mirrors it
    // around (582, 340).
    EXPECT_TRUE(near(shot.pixel(414, 272), px({0, 0, 0}))) << "outside the top-left arc";
    EXPECT_TRUE(near(shot.pixel(610, 368), px({0, 0, 0}))) << "outside the bottom-right arc";
    // Only 18 away from the same centre in both directions, about 25.5 in all, so it falls within
    // the arc.
    EXPECT_TRUE(near(shot.pixel(424, 282), px(kWhite))) << "inside the arc";
    EXPECT_TRUE(near(shot.pixel(512, 272), px(kWhite))) << "top edge between the corners";
    EXPECT_TRUE(near(shot.pixel(414, 320), px(kWhite))) << "left edge between the corners";
}

TEST_F(RenderFixture, PicturesAreScaledTurnedAndTinted) {
    writeHalves("halves.png");
    // Plain white, so that the tint or the alpha alone decides the colour that is drawn.
    ASSERT_TRUE(sdl::writePicture(resources / "white.jpg", 16, 16,
                                  [](int, int) { return Pixel{255, 255, 255, 255}; }));
    // Transparent left half, opaque blue right half.
    ASSERT_TRUE(sdl::writePicture(resources / "holed.png", 64, 32, [](int x, int) {
        // The transparent pixels are white rather than black or grey, so a renderer that ignored
        // their alpha would stand out against the grey ground.
        return x < 32 ? Pixel{255, 255, 255, 0} : Pixel{0, 0, 255, 255};
    }));
    struct Case {
        const char* name;
        const char* file;
        float rotation;
        Color tint;
        float alpha;
        float width;  // drawn 200 x 100 unless told; the file is smaller or the same
        Pixel left, right;  // at (462, 320) and (562, 320), over a grey ground
    };
    const Pixel grey{100, 100, 100, 255};
    // White at half alpha over this ground gives 0.5 x 255 + 0.5 x 100 = 177.5, which is where the
    // 178s come from.
    const std::vector<Case> cases = {
        {"scaled up", "halves.png", 0, kWhite, 1, 200, px(kRed), px(kBlue)},
        {"at its own size", "halves.png", 0, kWhite, 1, 64, px(kRed), px(kBlue)},
        {"turned half round", "halves.png", 180, kWhite, 1, 200, px(kBlue), px(kRed)},
        {"tint multiplies", "white.jpg", 0, Color{0, 255, 0}, 1, 200, px(kGreen), px(kGreen)},
        {"opaque picture at half alpha blends", "white.jpg", 0, kWhite, 0.5f, 200,
         Pixel{178, 178, 178, 255}, Pixel{178, 178, 178, 255}},
        {"transparent part shows what is below", "holed.png", 0, kWhite, 1, 200, grey,
         px(kBlue)},
    };
    for (const Case& c : cases) {
        stage.clear();
        stage.newRect(512, 320, 1024, 640, Color{100, 100, 100});
        // A width of 64 goes with the height of 32 that the file itself has; the scaled cases keep
        // the same 2:1 shape.
        const float h = c.width == 200 ? 100 : 32;
        DisplayObject* o = stage.get(stage.newImage(c.file, c.width, h, 512, 320));
        o->rotation = c.rotation;
        o->color = c.tint;
        o->alpha = c.alpha;
        shot.render(stage, alerts);
        // Samples the middle of each half: 50 to either side for a width of 200, and 16, at x =
        // 496 and 528, for a width of 64.
        const int dx = c.width == 200 ? 50 : 16;
        EXPECT_TRUE(near(shot.pixel(512 - dx, 320), c.left)) << c.name;
        EXPECT_TRUE(near(shot.pixel(512 + dx, 320), c.right)) << c.name;
        // Eight pixels left of the picture's edge, at x = 404 or 472. It catches a picture drawn
        // larger than the size asked for.
        EXPECT_TRUE(near(shot.pixel(512 - int(c.width / 2) - 8, 320), grey))
            << c.name << ": outside its size";
    }
}

TEST_F(RenderFixture, MissingPictureDrawsNothingAndLogsOnce) {
    stage.newRect(512, 320, 1024, 640, kRed);
    stage.newImage("core/nothing_here.png", 200, 100, 512, 320);
    EXPECT_TRUE(near(at(512, 320), px(kRed)));
    // The second render meets the same missing file, and must not add a second log line.
    EXPECT_TRUE(near(at(512, 320), px(kRed)));
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("core/nothing_here.png"), std::string::npos);
}

TEST_F(RenderFixture, PictureThatAppearsLaterIsLoadedThen) {
    stage.newImage("later.png", 200, 100, 512, 320);
    // This render has to come before the file is written: it makes the lookup fail once, so the
    // test shows that a failure is not remembered for good.
    EXPECT_TRUE(near(at(462, 320), px({0, 0, 0})));
    writeHalves("later.png");
    EXPECT_TRUE(near(at(462, 320), px(kRed)));
}

TEST_F(RenderFixture, RebuiltScreenCostsNoDecoding) {
    writeHalves("a.png");
    writeHalves("b.png");
    // Removes the objects and creates them again, as a screen does when it is rebuilt. What was
    // decoded can survive this only if it is kept apart from the objects.
    const auto build = [&](Color textColour) {
        stage.clear();
        stage.newImage("a.png", 1024, 640, 512, 320);
        stage.newImage("b.png", 100, 100, 200, 200);
        stage.newImage("a.png", 50, 50, 800, 200);  // same file, other size
        stage.get(stage.newText("Score", 512, 40, 28))->color = textColour;
    };
    build(kWhite);
    shot.render(stage, alerts);
    // Taken by value, so the numbers stay as they were after the first render and can be compared
    // with later ones.
    const auto first = shot.renderer().cache().stats();
    EXPECT_EQ(first.misses, 3u) << "two pictures and one text";

    // A colour change must not count as a new text, or the misses below would rise from 3 to 4.
    build(kRed);  // removed and created again, the text in another colour
    shot.render(stage, alerts);
    const auto second = shot.renderer().cache().stats();
    EXPECT_EQ(second.misses, first.misses);
    EXPECT_GT(second.hits, first.hits);
}

TEST_F(RenderFixture, CacheKeepsToItsBudgetDroppingTheLeastRecentlyUsed) {
    // Each 64 x 32 picture takes 8 KiB; room for two.
    sdl::SoftwareScreenshot small{resources.path(), &log, 2 * 64 * 32 * 4};
    for (const char* f : {"p1.png", "p2.png", "p3.png"}) writeHalves(f);
    // The stage holds one picture at a time, so each call uses exactly one cache entry.
    const auto draw = [&](const char* f) {
        stage.clear();
        stage.newImage(f, 64, 32, 512, 320);
        small.render(stage, alerts);
        return small.renderer().cache().stats();
    };
    draw("p1.png");
    draw("p2.png");
    draw("p1.png");  // p1 used again: p2 is now the oldest
    // So far p1 and p2 missed and the second p1 was a hit. p3 is the third miss and needs room,
    // which costs p2 its place.
    const auto s = draw("p3.png");
    EXPECT_LE(s.bytes, small.renderer().cache().budget());
    EXPECT_EQ(s.misses, 3u);
    EXPECT_EQ(s.evictions, 1u);
    // The order of these three draws matters. p1 and p3 are hits and change nothing in the cache,
    // while drawing p2 loads it again and would push out one of the others, so it comes last.
    EXPECT_EQ(draw("p1.png").misses, 3u) << "kept";
    EXPECT_EQ(draw("p3.png").misses, 3u) << "kept";
    EXPECT_EQ(draw("p2.png").misses, 4u) << "dropped";
}

TEST_F(RenderFixture, OneLineTextIsAnchoredByAlignAndMeasuredAsDrawn) {
    // The bounds are compared with drawn pixels below, so the stage has to measure with the
    // renderer that draws.
    stage.setTextMeasurer(shot.renderer().measurer());
    for (const TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        stage.clear();
        const ObjectId id = stage.newText("Hallway 42", 512, 320, 40, false, align);
        shot.render(stage, alerts);
        const Rect lit = litBox();
        const Rect b = stage.bounds(*stage.get(id));
        // Relies on litBox returning an inverted box when no pixel is lit.
        ASSERT_GT(lit.x2, lit.x1) << "nothing drawn";
        // The glyphs lie inside the measured box, and fill most of its width.
        EXPECT_GE(lit.x1, b.x1 - 1);
        EXPECT_LE(lit.x2, b.x2 + 1);
        EXPECT_GE(lit.y1, b.y1 - 1);
        EXPECT_LE(lit.y2, b.y2 + 1);
        EXPECT_GT(lit.x2 - lit.x1, 0.8f * (b.x2 - b.x1));
        // Picks the part of the text that should sit at x = 512: its left edge, its right edge or
        // its middle. The allowance of 6 leaves room for the blank space beside the outer glyphs.
        const float anchor = align == TextAlign::Left ? lit.x1 : align == TextAlign::Right
                                                                     ? lit.x2
                                                                     : (lit.x1 + lit.x2) / 2;
        EXPECT_NEAR(anchor, 512, 6) << "align " << static_cast<int>(align);
    }
}

TEST_F(RenderFixture, WrappedTextStaysInItsBox) {
    const ObjectId id = stage.newTextBox(
        "The key was never in the drawer; it was under the rug all along.", 100, 100, 300, 200,
        24);
    shot.render(stage, alerts);
    const Rect lit = litBox();
    // The box starts at (100, 100) and is 300 wide, so text may reach from 100 to 400, with one
    // pixel to spare for soft edges.
    EXPECT_GE(lit.x1, 99);
    EXPECT_LE(lit.x2, 401);
    EXPECT_GE(lit.y1, 99);
    EXPECT_GT(lit.y2 - lit.y1, 2 * 24) << "more than one line";
    float w = 0, h = 0;
    shot.renderer().measureText(*stage.get(id), w, h);
    // A wrapped text measures as the box it was given, not as the smaller area its lines fill.
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
}

TEST_F(RenderFixture, BoldIsDrawnHeavier) {
    const auto ink = [&](bool bold) {
        stage.clear();
        stage.newText("Solution", 512, 320, 40, bold);
        shot.render(stage, alerts);
        // Adds up one channel over a fixed window around the text, so thicker strokes give a
        // larger sum.
        long sum = 0;
        for (int y = 280; y < 360; ++y)
            for (int x = 300; x < 724; ++x) sum += shot.pixel(x, y).g;
        return sum;
    };
    // Bold must bring more than a tenth extra, so small rounding differences cannot pass for it.
    EXPECT_GT(ink(true), ink(false) * 11 / 10);
}

TEST_F(RenderFixture, AlertDimsTheScreenAndDrawsItsButtonsWhereTheyAreHit) {
    stage.newRect(512, 320, 1024, 640, kWhite);
    Alert alert{"Warning", "Permanently erase game progress?", {"OK", "Cancel"}, nullptr};
    // The layout is worked out from the alert alone, so the samples below follow the panel and
    // buttons if their places change.
    const Alerts::Layout layout = Alerts::layoutFor(alert);
    alerts.show(alert);
    shot.render(stage, alerts);
    const Pixel dimmed = shot.pixel(5, 5);
    // White under a half-dark cover comes to about 128; the tolerance is wider here than the usual
    // 6.
    EXPECT_TRUE(near(dimmed, Pixel{128, 128, 128, 255}, 10));
    const Pixel panel = shot.pixel(int(layout.panel.x1) + 20, int(layout.messageBox.y2) + 5);
    EXPECT_GT(panel.r, 200) << "the panel is light";
    for (const Rect& b : layout.buttons) {
        // Away from the label and the rounded corners.
        const Pixel p = shot.pixel(int(b.x1) + 14, int((b.y1 + b.y2) / 2));
        EXPECT_GT(p.b, p.r + 60) << "button colour at its hit rectangle";
    }
}

TEST_F(RenderFixture, WritesAPng) {
    stage.newRect(512, 320, 100, 100, kGreen);
    const auto file = resources / "shot.png";
    ASSERT_TRUE(shot.write(stage, alerts, file));
    std::ifstream in(file, std::ios::binary);
    // Filled with zeros, so a missing or short file cannot match the eight signature bytes below.
    std::string head(8, '\0');
    in.read(head.data(), 8);
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
    // The parent folder does not exist: write reports this by returning false and is not expected
    // to create it.
    EXPECT_FALSE(shot.write(stage, alerts, resources / "no_such_dir" / "shot.png"));
}

TEST_F(RenderFixture, FailedWriteLeavesThePictureThatWasThere) {
    const auto file = resources / "shot.png";
    ASSERT_TRUE(sdl::writePicture(file, 8, 8, [](int, int) { return Pixel{1, 2, 3, 255}; }));
    const auto before = std::filesystem::file_size(file);
    stage.newRect(512, 320, 300, 300, kGreen);
    // Starts as true, so the check after the block passes only if write itself returned false.
    bool written = true;
    {
        // Lives only inside the braces, so the checks that follow run after the limit object is
        // gone.
        const test::FileSizeLimit fullDisk(1024);
        ASSERT_TRUE(fullDisk.applied());
        written = shot.write(stage, alerts, file);
    }
    EXPECT_FALSE(written);
    // Checked first and fatally, since file_size throws when the file is missing.
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), before);
}

}  // namespace
}  // namespace dv
