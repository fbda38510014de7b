// The safes' digits sit inside their dials in every language: each one is drawn
// alone, in the face of the game's language, and its ink must lie in its frame.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/logger.h"
#include "engine/backend/sdl/language_faces.h"
#include "engine/backend/sdl/screenshot.h"
#include "rooms/catalogue.h"
#include "support/game_harness.h"
#include "support/object_ink.h"
#include "support/temp_dir.h"

namespace dv::test {
namespace {

struct Frame {
    ObjectId digit;
    Rect box;
    std::string name;
};

// The frame of every digit label of a dial view: the dial rows, then the two halves
// of the stuck digits' frame.
std::vector<Frame> framesOf(Shell& shell, int viewNumber) {
    std::vector<Rect> boxes;
    for (const rooms::Hotspot& row : rooms::findView(viewNumber)->rows) {
        const std::string label = row.label;
        if (label.rfind("dial ", 0) == 0) boxes.push_back(row.rect);
        if (label == "stuck digits") {
            const Rect r = row.rect;
            const float mid = (r.x1 + r.x2) / 2;
            boxes.push_back({r.x1, r.y1, mid, r.y2});
            boxes.push_back({mid, r.y1, r.x2, r.y2});
        }
    }
    std::vector<Frame> frames;
    const auto& digits = viewNumber == 178
                             ? std::vector<ObjectId>(shell.roomObjects.roomDigits.begin(),
                                                     shell.roomObjects.roomDigits.end())
                             : std::vector<ObjectId>(shell.roomObjects.kitchenDigits.begin(),
                                                     shell.roomObjects.kitchenDigits.end());
    for (std::size_t i = 0; i < digits.size() && i < boxes.size(); ++i) {
        frames.push_back({digits[i], boxes[i], "view " + std::to_string(viewNumber) + " digit " +
                                                   std::to_string(i + 1)});
    }
    return frames;
}

// The device language that the game detects as the table's code.
std::string deviceTagOf(const std::string& code) {
    if (code == "zhs") return "zh-Hans";
    if (code == "zht") return "zh-Hant";
    if (code == "ido") return "id";
    if (code == "tl") return "fil";
    return code;
}

TEST(DialDigits, EveryDigitsInkLiesInsideItsDialInEveryLanguage) {
    const TempDir resources;
    const Logger quiet{[](std::string_view) {}};
    sdl::SoftwareScreenshot shot{resources.path(), &quiet};
    ASSERT_TRUE(shot.ok());
    for (const sdl::LanguageFace& face : sdl::languageFaces()) {
        const std::string lang(face.lang);
        HarnessOptions options;
        options.language = deviceTagOf(lang);
        GameHarness game(options);
        game.launchIntoGame();
        Stage& stage = game.stage();
        stage.setTextMeasurer(shot.renderer().measurer());
        for (const int view : {163, 178}) {
            const std::vector<Frame> frames = framesOf(game.shell(), view);
            ASSERT_EQ(frames.size(), view == 178 ? 4u : 6u);
            for (const Frame& f : frames) {
                DisplayObject* digit = stage.get(f.digit);
                ASSERT_NE(digit, nullptr);
                ASSERT_EQ(digit->language, lang);
                if (digit->text == "0") digit->text = "8";  // the tallest digit, ink to the edges
                const std::optional<Rect> drawn = inkOfObject(stage, f.digit, shot);
                ASSERT_TRUE(drawn) << lang << " " << f.name << ": nothing drawn";
                const Rect ink = *drawn;
                EXPECT_TRUE(ink.x1 >= f.box.x1 && ink.x2 <= f.box.x2 && ink.y1 >= f.box.y1 &&
                            ink.y2 <= f.box.y2)
                    << lang << " " << f.name << ": ink " << ink.x1 << "," << ink.y1 << " - "
                    << ink.x2 << "," << ink.y2 << " outside the dial";
                const float inkMiddle = (ink.y1 + ink.y2) / 2, dialMiddle = (f.box.y1 + f.box.y2) / 2;
                EXPECT_NEAR(inkMiddle, dialMiddle, 4) << lang << " " << f.name << ": off centre";
            }
        }
    }
}

}  // namespace
}  // namespace dv::test
