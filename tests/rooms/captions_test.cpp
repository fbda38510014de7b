// The captions over the views: one per spot whose row holds, in the game's
// language, placed clear of the controls and of each other, and switched between
// always, on hover and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rooms/spot_captions.h"
#include "support/game_harness.h"

namespace dv::test {
namespace {

// What the harness's fixture table reads for a spot's caption message.
std::string caption(const std::string& label) { return "T" + std::to_string(rooms::captionMessage(label)); }

// The comparison is by message text, so two labels that shared a message number could not be told
// apart.
bool shows(const GameHarness& h, const std::string& label) { return h.showsText(caption(label)); }

struct Captions : ::testing::Test {
    HarnessOptions options;
    std::unique_ptr<GameHarness> h;
    // Options are handed over when the harness is built, so a test must set them before this call.
    // A second call starts a fresh game in place of the old one. The view is assigned directly,
    // hence the explicit displayImages() to draw it.
    void launchAt(int view) {
        h = std::make_unique<GameHarness>(options);
        h->launchIntoGame();
        h->shell().view = view;
        h->shell().displayImages();
    }
};

TEST_F(Captions, NameTheSpotsWhoseRowsHoldInTheGamesLanguage) {
    launchAt(1);
    for (const char* label : {"poster", "mirror", "window", "cupboard", "tables", "lamp"}) {
        EXPECT_TRUE(shows(*h, label)) << label;
    }
    EXPECT_FALSE(shows(*h, "fire")) << "no fire yet";
    EXPECT_FALSE(shows(*h, "left arrow")) << "the controls need no caption";

    // The state is written straight into the shell, past any room action, so the test asks for the
    // redraw itself.
    h->shell().flags.fireTimerState = 1;
    h->shell().displayImages();
    EXPECT_TRUE(shows(*h, "fire"));
    EXPECT_FALSE(shows(*h, "cupboard")) << "the fire hides the spots it covers";

    h->shell().view = 128;
    h->shell().displayImages();
    EXPECT_TRUE(shows(*h, "stuck dart"));
    EXPECT_FALSE(shows(*h, "cupboard")) << "a caption of the view before stays behind";
    // Once the item is found the row no longer holds, and its caption goes with it.
    h->shell().items["dartboarddart"].found = true;
    h->shell().displayImages();
    EXPECT_FALSE(shows(*h, "stuck dart")) << "taken";
}

// The cycle runs always, on hover, off and back to always. No displayImages() follows a change of
// mode, so the checks also prove that the game redraws by itself.
TEST_F(Captions, TheModeSwitchesThemAndTheHoverCaptionKeepsTheText) {
    launchAt(1);
    EXPECT_EQ(h->game().captionMode(), CaptionMode::Always);
    h->game().cycleCaptionMode();
    EXPECT_EQ(h->game().captionMode(), CaptionMode::OnHover);
    EXPECT_FALSE(shows(*h, "poster")) << "redrawn at once without captions";
    // The hover targets still carry the caption text while the screen shows none.
    const std::vector<HoverTarget> targets = h->game().hoverTargets();
    const auto poster = std::find_if(targets.begin(), targets.end(),
                                     [](const HoverTarget& t) { return t.label == "poster"; });
    // This must be an ASSERT, because the next lines dereference the iterator.
    ASSERT_NE(poster, targets.end());
    EXPECT_EQ(poster->caption, caption("poster"));
    EXPECT_EQ(poster->language, "en");
    h->game().cycleCaptionMode();
    EXPECT_EQ(h->game().captionMode(), CaptionMode::Off);
    h->game().cycleCaptionMode();
    EXPECT_EQ(h->game().captionMode(), CaptionMode::Always);
    EXPECT_TRUE(shows(*h, "poster"));
    EXPECT_TRUE(h->logged("CAPTIONS: always"));
}

// An unknown value such as "sometimes" falls back to always and leaves a complaint in the log,
// while the known values are accepted without one.
TEST_F(Captions, TheSettingChoosesTheModeAtStart) {
    struct Case {
        const char* value;
        CaptionMode mode;
        bool complains;
    };
    for (const Case& c : {Case{"off", CaptionMode::Off, false}, Case{"hover", CaptionMode::OnHover, false},
                          Case{"sometimes", CaptionMode::Always, true}}) {
        // Each case gets its own launch, so a complaint logged for one value cannot be counted
        // against another.
        options.settings = {{"display.captions", c.value}};
        launchAt(1);
        EXPECT_EQ(h->game().captionMode(), c.mode) << c.value;
        EXPECT_EQ(shows(*h, "poster"), c.mode == CaptionMode::Always) << c.value;
        const bool complained = std::any_of(h->logLines().begin(), h->logLines().end(), [](const std::string& l) {
            // rfind from position 0 matches only at the start of the line.
            return l.rfind("SETTINGS: display.captions", 0) == 0;
        });
        EXPECT_EQ(complained, c.complains) << c.value;
    }
}

// The comparisons are strict, so rectangles that merely touch do not overlap: with x ranges 0–10
// and 10–20 the test is 10 > 10, which is false.
bool overlap(const Rect& a, const Rect& b) {
    return std::min(a.x2, b.x2) > std::max(a.x1, b.x1) && std::min(a.y2, b.y2) > std::max(a.y1, b.y1);
}

TEST(CaptionLayout, PlatesStayOnScreenClearOfTheControlsTheMarksAndEachOther) {
    // Texts as wide as a long translation: 9 points a character, up to the limit.
    const rooms::CaptionMeasure measure = [](std::string_view label, float maxWidth, float& w, float& h) {
        // A label of 10 characters asks for 90 points; one of 40 asks for 360 and is cut to
        // maxWidth if that is smaller. The height stays 22 even for a cut label.
        w = std::min(maxWidth, 9.0f * float(label.size()));
        h = 22;
    };
    const std::vector<Rect> controls = rooms::screenControls();
    for (const rooms::ViewDef* view : rooms::allViews()) {
        const std::vector<rooms::CaptionPlace> places = rooms::layoutCaptions(*view, measure);
        for (std::size_t i = 0; i < places.size(); ++i) {
            const Rect& p = places[i].plate;
            const std::string where = "view " + std::to_string(view->number) + " " + std::string(places[i].label);
            EXPECT_TRUE(p.x1 >= 0 && p.y1 >= 0 && p.x2 <= kScreenWidth && p.y2 <= kScreenHeight) << where;
            for (const Rect& c : controls) EXPECT_FALSE(overlap(p, c)) << where << " covers a control";
            for (const Rect& m : view->marks) EXPECT_FALSE(overlap(p, m)) << where << " covers a mark";
            // Comparing with the earlier plates only is enough, since overlap is symmetric and
            // each pair comes up once.
            for (std::size_t j = 0; j < i; ++j) {
                EXPECT_FALSE(overlap(p, places[j].plate)) << where << " covers " << places[j].label;
            }
        }
    }
}

// A dial is drawn over its row's box with a turn mark, 20 px wide and 6 px tall,
// 6 to 12 px inside its top and its bottom edge; the marks the captions keep clear
// must hold both, or a plate may cover the arrow the player taps by.
TEST(CaptionLayout, TheSafesMarksHoldEveryDialsTurnMarks) {
    const auto contains = [](const Rect& outer, const Rect& inner) {
        return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
    };
    int dials = 0;
    for (const rooms::ViewDef* view : rooms::allViews()) {
        for (const rooms::Hotspot& row : view->rows) {
            const std::string_view label = row.label;
            if (label.rfind("dial ", 0) != 0 && label != "stuck digits") continue;
            ++dials;
            const float cx = (row.rect.x1 + row.rect.x2) / 2;
            const Rect turnMarks[] = {{cx - 10, row.rect.y1 + 6, cx + 10, row.rect.y1 + 12},
                                      {cx - 10, row.rect.y2 - 12, cx + 10, row.rect.y2 - 6}};
            for (const Rect& t : turnMarks) {
                const bool held = std::any_of(view->marks.begin(), view->marks.end(),
                                              [&](const Rect& m) { return contains(m, t); });
                EXPECT_TRUE(held) << "view " << view->number << " " << label << " at y " << t.y1;
            }
        }
    }
    EXPECT_EQ(dials, 9) << "the two safes' dials and the stuck digits";
}

// A poster's WANTED is drawn across it a fifth of the way down: a tag or caption
// there hides the one word the player reads on it.
TEST(CaptionLayout, EveryPostersWantedIsAMark) {
    int posters = 0;
    for (const rooms::ViewDef* view : rooms::allViews()) {
        for (const rooms::Hotspot& row : view->rows) {
            if (std::string_view(row.label) != "poster") continue;
            ++posters;
            const float cx = (row.rect.x1 + row.rect.x2) / 2;
            const float cy = row.rect.y1 + (row.rect.y2 - row.rect.y1) * 0.2f;
            const bool marked = std::any_of(view->marks.begin(), view->marks.end(),
                                            [&](const Rect& m) { return m.contains(cx, cy); });
            EXPECT_TRUE(marked) << "view " << view->number;
        }
    }
    EXPECT_EQ(posters, 3) << "the hall's poster, its close-up and the store's";
}

}  // namespace
}  // namespace dv::test
