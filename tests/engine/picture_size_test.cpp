// The picture-size reader and the limits pictures are held to before decoding.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/image_size.h"
#include "engine/picture_limits.h"
#include "engine/settings.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

using test::jpegDeclaring;
using test::pngDeclaring;

// Each int is narrowed to one byte, so 0xFF becomes the byte FF whether char is signed or not.
// Appending one at a time also keeps zero bytes, at which a plain C string would end.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (const int v : values) s += static_cast<char>(v);
    return s;
}

// A JPEG frame header (SOF0) of the given size, without the SOI before it.
std::string frame(int width, int height, int marker = 0xC0) {
    // Skips the two SOI bytes and keeps 19: the two-byte marker and the 17 bytes after it. The
    // replace then overwrites the second marker byte, so 0xC0 can become 0xC2 or 0xC3 while the
    // rest stays the same.
    return jpegDeclaring(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height))
        .substr(2, 19)
        .replace(1, 1, 1, static_cast<char>(marker));
}

const std::string kSoi = bytes({0xFF, 0xD8});
// The length 0x0006 counts its own two bytes and the four letters, so a reader that skips by it
// lands exactly on the next marker.
const std::string kApp0 = bytes({0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F'});

// One row of the table: the file's bytes and the header both readers must give, with nullopt when
// no size may be reported.
struct HeaderCase {
    const char* what;
    std::string bytes;
    std::optional<PictureHeader> expected;
};

// These carry the format as well as the size, so a PNG reported as a JPEG of the same size fails
// too.
std::optional<PictureHeader> png(int w, int h) { return PictureHeader{PictureFormat::Png, {w, h}}; }
std::optional<PictureHeader> jpeg(int w, int h) { return PictureHeader{PictureFormat::Jpeg, {w, h}}; }

// A huge size such as 60000 x 60000 is still read here; refusing it is the job of PictureLimits. A
// zero side, or one like 0x80000000 that a 32-bit int would hold as negative, gives nothing.
TEST(PictureHeader, ReadsTheSizeTheDecoderWouldAllocateForOrNothing) {
    // The cuts fall inside the size fields. A PNG has its chunk type at offset 12, its width at 16
    // and its height at 20, so 20 bytes hold a width but no height. Nine JPEG bytes are the SOI
    // plus marker, length, precision and height, with the width gone. A segment length below 2 is
    // invalid because it counts its own two bytes, and a restart marker has no length to skip by.
    const HeaderCase cases[] = {
        {"png", pngDeclaring(800, 450), png(800, 450)},
        {"png of one pixel", pngDeclaring(1, 1), png(1, 1)},
        {"png declaring a huge size", pngDeclaring(60000, 60000), png(60000, 60000)},
        {"png of width 0", pngDeclaring(0, 450), std::nullopt},
        {"png of height 0", pngDeclaring(800, 0), std::nullopt},
        {"png whose width reads negative as an int", pngDeclaring(0x80000000u, 10), std::nullopt},
        {"png whose sizes are all ones", pngDeclaring(0xFFFFFFFFu, 0xFFFFFFFFu), std::nullopt},
        {"png cut inside its header", pngDeclaring(800, 450).substr(0, 20), std::nullopt},
        {"png whose first chunk is not IHDR",
         pngDeclaring(800, 450).replace(12, 4, "IDAT"), std::nullopt},
        {"png signature spoiled", pngDeclaring(800, 450).replace(1, 1, "Q"), std::nullopt},
        {"jpeg", jpegDeclaring(1024, 640), jpeg(1024, 640)},
        {"jpeg declaring a huge size", jpegDeclaring(30000, 30000), jpeg(30000, 30000)},
        {"jpeg of width 0", jpegDeclaring(0, 640), std::nullopt},
        {"jpeg of height 0 (left to a later DNL marker)", jpegDeclaring(1024, 0), std::nullopt},
        {"jpeg with metadata before its frame", kSoi + kApp0 + frame(64, 32), jpeg(64, 32)},
        {"jpeg with fill bytes before a marker",
         kSoi + bytes({0xFF, 0xFF, 0xFF}) + frame(64, 32).substr(1), jpeg(64, 32)},
        {"jpeg with stray bytes and a stuffed zero before its frame",
         kSoi + bytes({0x12, 0xFF, 0x00, 0x34}) + frame(64, 32), jpeg(64, 32)},
        {"jpeg with a restart marker before its frame", kSoi + bytes({0xFF, 0xD0}) + frame(64, 32),
         jpeg(64, 32)},
        {"progressive jpeg", kSoi + frame(64, 32, 0xC2), jpeg(64, 32)},
        {"lossless jpeg, which the decoder refuses", kSoi + frame(64, 32, 0xC3), std::nullopt},
        {"jpeg whose scan comes before any frame", kSoi + bytes({0xFF, 0xDA, 0x00, 0x02}) + frame(64, 32),
         std::nullopt},
        {"jpeg with a segment length below 2", kSoi + bytes({0xFF, 0xE0, 0x00, 0x01}) + frame(64, 32),
         std::nullopt},
        {"jpeg whose metadata runs past the end", kSoi + bytes({0xFF, 0xE1, 0xFF, 0xFF, 1, 2}),
         std::nullopt},
        {"jpeg cut inside its frame header", (kSoi + frame(64, 32)).substr(0, 9), std::nullopt},
        {"empty", "", std::nullopt},
        {"text", "hello, world", std::nullopt},
    };
    test::TempDir dir;
    for (const HeaderCase& c : cases) {
        EXPECT_EQ(parsePictureHeader(c.bytes), c.expected) << c.what;
        // The file reader walks the same way.
        test::writeBytes(dir / "picture", c.bytes);
        EXPECT_EQ(readPictureHeader(dir / "picture"), c.expected) << c.what << " (file)";
    }
}

TEST(PictureLimits, RefuseWhatIsTooWideTooTallOrTooManyPixels) {
    // The total is checked as well as each side: 4096 x 1024 and 2048 x 2048 are both exactly
    // 4194304 pixels and pass, while 4096 x 1025 keeps within both sides but is 4096 pixels over.
    const PictureLimits limits;  // 4096 x 4096, 4 Mpx
    struct Case {
        PixelSize size;
        bool refused;
    } const cases[] = {
        {{800, 450}, false},   {{4096, 1024}, false}, {{2048, 2048}, false},
        {{4097, 10}, true},    {{10, 4097}, true},    {{4096, 1025}, true},
        {{0, 10}, true},       {{60000, 60000}, true},
    };
    // An empty refusal means the size is allowed.
    for (const Case& c : cases)
        EXPECT_EQ(!limits.refusal(c.size).empty(), c.refused) << c.size.width << " x " << c.size.height;
    // When both limits are broken the sides are named, not the total. The product here,
    // 3600000000, is also more than a signed 32-bit int can hold.
    EXPECT_EQ(limits.refusal({60000, 60000}), "it declares 60000 x 60000 pixels, more than 4096 x 4096");
    EXPECT_EQ(limits.refusal({4096, 2048}),
              "it declares 4096 x 2048 pixels, more than 4194304 in all");
}

TEST(PictureLimits, CheckedPicturesSayWhyTheyAreRefused) {
    test::TempDir dir;
    std::string why;
    test::writeBytes(dir / "bomb.png", pngDeclaring(60000, 60000));
    // checkPicture returns the header of an allowed picture, or nullopt with the reason in why.
    EXPECT_EQ(checkPicture(dir / "bomb.png", PictureLimits{}, &why), std::nullopt);
    EXPECT_EQ(why, "it declares 60000 x 60000 pixels, more than 4096 x 4096");
    test::writeBytes(dir / "flat.png", pngDeclaring(0, 450));
    // A zero width already fails in the header reader, so the reason is the same as for a missing
    // file and names no limit.
    EXPECT_EQ(checkPicture(dir / "flat.png", PictureLimits{}, &why), std::nullopt);
    EXPECT_EQ(why, "its size cannot be read");
    EXPECT_EQ(checkPicture(dir / "missing.png", PictureLimits{}, &why), std::nullopt);
    EXPECT_EQ(why, "its size cannot be read");
    test::writeBytes(dir / "fine.jpg", jpegDeclaring(800, 450));
    EXPECT_EQ(checkPicture(dir / "fine.jpg", PictureLimits{}, &why), jpeg(800, 450));
}

TEST(PictureLimits, ComeFromTheSettingsAndBadValuesAreNamed) {
    Settings settings;
    std::string error;
    auto limits = readPictureLimits(settings, &error);
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->maxWidth, 4096);
    EXPECT_EQ(limits->maxPixels, 4194304);

    settings.set("pictures.max_width", "1000");
    settings.set("pictures.max_pixels", "500000");
    limits = readPictureLimits(settings, &error);
    ASSERT_TRUE(limits);
    // Each key falls back by itself: with only the width and the pixel total set, the height keeps
    // its default.
    EXPECT_EQ(limits->maxWidth, 1000);
    EXPECT_EQ(limits->maxHeight, 4096);
    EXPECT_EQ(limits->maxPixels, 500000);

    // 70000 is above the top of the range, and an empty value counts as a bad one, not as a
    // missing key.
    for (const char* bad : {"0", "-5", "70000", "wide", "12.5", ""}) {
        settings.set("pictures.max_height", bad);
        // Cleared so that the message compared below was written in this round and not left over
        // from the value before.
        error.clear();
        EXPECT_FALSE(readPictureLimits(settings, &error)) << bad;
        EXPECT_EQ(error, "settings: pictures.max_height must be a whole number from 1 to 65535") << bad;
        // Code without a session falls back to the defaults rather than to nothing.
        EXPECT_EQ(pictureLimits(settings).maxHeight, 4096) << bad;
    }
}

}  // namespace
}  // namespace dv
