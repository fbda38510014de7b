// Pictures are judged by the size their header declares before the renderer's
// decoders see them: a picture bomb is refused and logged, never decoded.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/alerts.h"
#include "engine/clock.h"
#include "engine/event_loop.h"
#include "engine/logger.h"
#include "engine/stage.h"
#include "engine/backend/sdl/screenshot.h"
#include "support/jpeg_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

using sdl::Pixel;

// The order of the members matters: C++ builds them from top to bottom and destroys them in
// reverse. `shot` takes the folder's path and a pointer to `log`, and `log` writes into
// `logLines`, so those three have to stand above it, as `clock` and `loop` stand above what is
// built on them.
struct PictureLimitsRender : ::testing::Test {
    test::TempDir resources;
    std::vector<std::string> logLines;
    Logger log{[this](std::string_view l) { logLines.emplace_back(l); }};
    VirtualClock clock;
    EventLoop loop{clock};
    Alerts alerts{loop};
    Stage stage;
    sdl::SoftwareScreenshot shot{resources.path(), &log};

    void SetUp() override { ASSERT_TRUE(shot.ok()); }
    // The ASSERT leaves this helper and not the test that called it, so a failed write is recorded
    // and the test runs on.
    void writeGreen(const std::string& name, int w, int h) {
        ASSERT_TRUE(sdl::writePicture(resources / name, w, h,
                                      [](int, int) { return Pixel{0, 255, 0, 255}; }));
    }
    // Reads the middle of a 1024 x 640 screen, where the tests place their pieces.
    Pixel centreAfterRender() {
        shot.render(stage, alerts);
        return shot.pixel(512, 320);
    }
    // The picture written under `name` and drawn over a red screen: red stays at the
    // centre where it is refused.
    Pixel centreOverRed(const char* name, const std::string& bytes) {
        test::writeBytes(resources / name, bytes);
        stage.clear();
        // newRect takes position then size, newImage size then position. Both are centred on 512,
        // 320 here, so a picture that is drawn spans x 112 to 912 and y 95 to 545 and hides the
        // red at the centre.
        stage.newRect(512, 320, 1024, 640, Color{255, 0, 0});
        stage.newImage(name, 800, 450, 512, 320);
        return centreAfterRender();
    }
    // Searches the lines logged since the test began, as nothing empties `logLines` between cases.
    // A part that holds the picture's name ties the match to that picture.
    bool logged(const std::string& part) const {
        for (const std::string& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(PictureLimitsRender, PicturesDeclaringHugeOrNoSizesAreRefusedAndDrawNothing) {
    // The sizes overstep different limits. 1 x 40000 is few pixels but too long a side. 4096 x
    // 2048 keeps to the side limit of 4096, yet its 8388608 pixels are twice the 4194304 allowed
    // in all. A side of 0 is no size, and 0x80000000 is one more than the largest side PNG
    // permits.
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    } const cases[] = {
        {"bomb.png", test::pngDeclaring(60000, 60000), "declares 60000 x 60000 pixels"},
        {"bomb.jpg", test::jpegDeclaring(30000, 30000), "declares 30000 x 30000 pixels"},
        {"tall.png", test::pngDeclaring(1, 40000), "declares 1 x 40000 pixels"},
        {"budget.png", test::pngDeclaring(4096, 2048), "more than 4194304 in all"},
        {"flat.png", test::pngDeclaring(0, 100), "its size cannot be read"},
        {"negative.png", test::pngDeclaring(0x80000000u, 100), "its size cannot be read"},
        {"flat.jpg", test::jpegDeclaring(100, 0), "its size cannot be read"},
        // A name says nothing: a bitmap called .png reaches no decoder at all.
        {"bitmap.png", "BM" + std::string(60, '\0'), "its size cannot be read"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(centreOverRed(c.name, c.bytes), (Pixel{255, 0, 0, 255})) << c.name;
        EXPECT_TRUE(logged(std::string("RENDER: refusing picture ") + c.name + ": ")) << c.name;
        EXPECT_TRUE(logged(c.why)) << c.name;
    }
    // A refused picture must not take up a place in the cache either.
    EXPECT_EQ(shot.renderer().cache().stats().entries, 0u);
}

TEST_F(PictureLimitsRender, APictureWithinTheLimitsIsDrawnAndTheLimitsAreSettings) {
    writeGreen("wide.png", 300, 20);
    stage.newImage("wide.png", 1024, 640, 512, 320);
    EXPECT_EQ(centreAfterRender(), (Pixel{0, 255, 0, 255}));

    // The fields not set here keep their defaults, which is why the message below still names 4096
    // as the height. The width of 300 is what breaks the new limit of 200.
    PictureLimits narrow;
    narrow.maxWidth = 200;
    shot.renderer().setPictureLimits(narrow);
    // Drops the copy decoded under the wider limits, so the next render has to load the file again
    // and judge it by the new ones. No red screen lies beneath here, so a refusal leaves black.
    shot.renderer().cache().clear();
    EXPECT_EQ(centreAfterRender(), (Pixel{0, 0, 0, 255}));
    EXPECT_TRUE(logged("RENDER: refusing picture wide.png: it declares 300 x 20 pixels, more than 200 x 4096"));
}

TEST_F(PictureLimitsRender, APieceDrawnLargerThanAnyPictureIsDrawnThroughItsPartOnScreen) {
    writeGreen("small.png", 40, 20);
    stage.newImage("small.png", 80, 40, 512, 320);
    shot.render(stage, alerts);
    // Drawing the 40 x 20 picture at 80 x 40 makes one scaled copy. Emptying the cache afterwards
    // lets the count below start from zero, while the small piece stays on the stage and is scaled
    // again.
    EXPECT_EQ(shot.renderer().scaledCache().stats().entries, 1u);
    shot.renderer().scaledCache().clear();

    // Neither a scaled copy nor the blending may take a surface of the piece's size:
    // that would be gigabytes.
    stage.get(stage.newImage("small.png", 200000, 100000, 512, 320))->alpha = 0.5f;
    shot.render(stage, alerts);
    // This point lies outside the small piece, which spans x 472 to 552 and y 300 to 340, so only
    // the huge one colours it. Half of 255 is 127.5, rounded up to 128.
    EXPECT_EQ(shot.pixel(100, 100), (Pixel{0, 128, 0, 255})) << "half green over black";
    EXPECT_EQ(shot.renderer().scaledCache().stats().entries, 1u) << "only the first piece's copy";

    // Converting a float that is infinite, not a number or beyond the range of int to an int is
    // undefined in C++. The loop expects no particular pixels, just that render comes back.
    for (const float size : {1e30f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()}) {
        stage.clear();
        stage.get(stage.newImage("small.png", size, size, 512, 320))->alpha = 0.5f;
        shot.render(stage, alerts);
    }
    stage.clear();
    stage.get(stage.newImage("small.png", 200000, 100000, 0, -60000))->rotation = 30;
    EXPECT_EQ(centreAfterRender(), (Pixel{0, 0, 0, 255})) << "a turned one is not drawn";
}

// One flat colour, 200, 120, 40 in decimal, loses little to JPEG compression, so the colour test
// further down can ask for a close match.
test::Rgb orange(int, int) { return {0xc8, 0x78, 0x28}; }

TEST_F(PictureLimitsRender, JpegsTheDecoderCannotTakeOrThatCostTooMuchAreRefusedUnread) {
    const std::string plain = test::jpegOf(64, 16, orange, test::JpegKind::Progressive);
    // Pins what the cases rest on: the untouched file has 10 scans, within the limit of 16, and 64
    // x 16 pixels are far within the size limits. The added scans are then the reason for the
    // refusal.
    ASSERT_EQ(test::scansIn(plain), 10);
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    } const cases[] = {
        {"scans17.jpg", test::withScans(plain, 17), "it is a JPEG of more than 16 scans"},
        {"scans50000.jpg", test::withScans(plain, 50000), "it is a JPEG of more than 16 scans"},
        {"deep.jpg", test::withPrecision(test::jpegOf(64, 16, orange), 12),
         "it is a 12-bit JPEG, which cannot be decoded"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(centreOverRed(c.name, c.bytes), (Pixel{255, 0, 0, 255})) << c.name;
        // Name and reason are matched as one string, so the line of an earlier case cannot stand
        // in for this one.
        EXPECT_TRUE(logged(std::string("RENDER: refusing picture ") + c.name + ": " + c.why))
            << c.name;
    }
    EXPECT_EQ(shot.renderer().cache().stats().entries, 0u);
}

TEST_F(PictureLimitsRender, JpegsAreDrawnInTheirOwnColoursWhateverTheirInks) {
    const test::JpegKind kinds[] = {test::JpegKind::Baseline, test::JpegKind::Progressive,
                                    test::JpegKind::Cmyk, test::JpegKind::Ycck};
    for (const test::JpegKind kind : kinds) {
        // The kind's number goes into the file name, so no kind can be answered with a picture
        // cached under the name of another.
        const std::string name = "orange" + std::to_string(static_cast<int>(kind)) + ".jpg";
        test::writeBytes(resources / name, test::jpegOf(64, 64, orange, kind));
        stage.clear();
        stage.newImage(name, 800, 450, 512, 320);
        const Pixel p = centreAfterRender();
        // A picture that was not drawn would leave black and fail here. The margin of 4 takes up
        // the rounding of lossy compression and of the conversion between colour spaces.
        EXPECT_NEAR(p.r, 0xc8, 4) << name;
        EXPECT_NEAR(p.g, 0x78, 4) << name;
        EXPECT_NEAR(p.b, 0x28, 4) << name;
    }
}

TEST_F(PictureLimitsRender, ADecoderPastItsTimeGivesUp) {
    // 2048 x 2048 is exactly the 4194304 pixels allowed, so the header passes and the decoder does
    // start. The uneven pattern and the progressive kind, with its repeated passes over the
    // picture, give it work for longer than a millisecond.
    test::writeBytes(resources / "slow.jpg",
                     test::jpegOf(2048, 2048, [](int x, int y) {
                         return test::Rgb{static_cast<std::uint8_t>(x * 7),
                                          static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ y)};
                     }, test::JpegKind::Progressive));
    PictureLimits hasty;
    hasty.maxDecodeMs = 1;
    shot.renderer().setPictureLimits(hasty);
    stage.newRect(512, 320, 1024, 640, Color{255, 0, 0});
    stage.newImage("slow.jpg", 800, 450, 512, 320);
    // Giving up halfway must not show a half-decoded picture: the red stays whole, and the log
    // says "cannot decode" where a judgement by the header says "refusing".
    EXPECT_EQ(centreAfterRender(), (Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(logged("RENDER: cannot decode slow.jpg: it takes too long to decode"));
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

// The headless runner holds no more pictures than a player's window unless asked to.
TEST(HeadlessPictureCache, KeepsTheWindowsBudgetUnlessASettingRaisesIt) {
    struct Case {
        const char* value;  // nullptr: not set
        std::size_t budget;
    };
    // The setting counts MiB and the budget bytes, so 256 becomes 256 << 20 = 268435456. A value
    // below the window's budget or one that is no number leaves that budget in place, and 999999
    // is held to 4096 MiB. That shift is done in size_t because 4096 << 20 is 2^32, too large for
    // a 32-bit int.
    const Case cases[] = {
        {nullptr, sdl::kWindowTextureBudget},
        {"8", sdl::kWindowTextureBudget},  // lowering it is not what the setting is for
        {"lots", sdl::kWindowTextureBudget},
        {"256", std::size_t{256} << 20},
        {"999999", std::size_t{4096} << 20},
    };
    for (const Case& c : cases) {
        Settings settings;
        // A null value has to leave the setting untouched, and it may not be streamed as text
        // either, hence the "unset" below.
        if (c.value) settings.set("pictures.headless_cache_mib", c.value);
        EXPECT_EQ(sdl::headlessTextureBudget(settings), c.budget) << (c.value ? c.value : "unset");
    }
}

}  // namespace
}  // namespace dv
