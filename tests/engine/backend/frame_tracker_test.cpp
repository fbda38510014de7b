/*
 * Pins down when the window needs a new frame, how much of it has to be redrawn, when a sleeping
 * host must wake, and how far apart frames are paced. Most tests build the same small scene, tell
 * the tracker that its picture has been presented, change one thing and ask again. A fingerprint
 * of stage and alerts answers whether to draw at all, while the fuller contents, taken before and
 * after a change, give the area to redraw. The timing tests put tweens on seen and unseen objects
 * and compare the tracker's answers with the animator's.
 */
#include "engine/backend/frame_tracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/frame_pacer.h"
#include "engine/clock.h"
#include "engine/event_loop.h"

namespace dv {
namespace {

// A view picture over two ambient layers kept at the back, a text and a button on top.
// "view.jpg" counts as decoded and opaque, "layer.png" as having transparency.
struct Frames {
    // A new scene counts as already presented, so needsFrame() is false until a test changes
    // something.
    Frames()
        : tracker([](const DisplayObject& o) { return o.file == "view.jpg"; }),
          loop(clock),
          animator(stage),
          alerts(loop) {
        // Layer and view have the same size and centre, so the view hides the layer completely
        // while it is opaque.
        layer = stage.newImage("layer.png", 1024, 640, 512, 320);
        view = stage.newImage("view.jpg", 1024, 640, 512, 320);
        text = stage.newText("29:54", 420, 606, 26);
        button = stage.newRect(900, 600, 80, 60, Color{10, 20, 30});
        presentNow();
    }
    Frames(const Frames&) = delete;
    // Hands over the fingerprint alone. Tests of the changed area must also pass contents, or
    // there is nothing to compare with.
    void presentNow() { tracker.presented(print()); }
    std::uint64_t print() const { return tracker.fingerprint(stage, alerts); }
    bool needsFrame() const { return tracker.needsFrame(print()); }

    // Members are built in this order, so stage must stay before animator, and clock before loop
    // before alerts, since each is handed to the later one's constructor.
    FrameTracker tracker;
    Stage stage;
    VirtualClock clock;
    EventLoop loop;
    Animator animator;
    Alerts alerts;
    ObjectId layer = 0, view = 0, text = 0, button = 0;
};

TEST(Frames, EveryVisibleChangeAsksForAFrame) {
    const std::vector<std::pair<const char*, std::function<void(Frames&)>>> changes = {
        {"moved", [](Frames& f) { f.stage.get(f.button)->x += 1; }},
        {"resized", [](Frames& f) { f.stage.get(f.button)->width = 81; }},
        {"faded", [](Frames& f) { f.stage.get(f.text)->alpha = 0.5f; }},
        {"recoloured", [](Frames& f) { f.stage.get(f.text)->color = Color{255, 0, 0}; }},
        {"text changed", [](Frames& f) { f.stage.get(f.text)->text = "29:53"; }},
        {"whole size step", [](Frames& f) { f.stage.get(f.text)->fontSize = 27; }},
        {"hidden", [](Frames& f) { f.stage.get(f.button)->visible = false; }},
        {"removed", [](Frames& f) { f.stage.remove(f.text); }},
        {"added", [](Frames& f) { f.stage.newRect(10, 10, 5, 5, Color{}); }},
        {"restacked", [](Frames& f) { f.stage.toFront(f.text); }},
        {"picture swapped", [](Frames& f) { f.stage.get(f.view)->file = "view2.jpg"; }},
        {"alert up", [](Frames& f) { f.alerts.show(Alert{"Door", "Knock", {"Yes"}, {}}); }},
    };
    for (const auto& [name, change] : changes) {
        // Each change gets its own scene, so an earlier change can't be what asks for the frame.
        Frames f;
        change(f);
        EXPECT_TRUE(f.needsFrame()) << name;
        // The same stage must give the same fingerprint twice, or the window would keep redrawing
        // a still picture.
        f.presentNow();
        EXPECT_FALSE(f.needsFrame()) << name << ": nothing changed since that frame";
    }
}

TEST(Frames, WhatCannotBeSeenCostsNoFrame) {
    Frames f;
    f.stage.get(f.layer)->x = 530;  // under the opaque view picture
    f.stage.get(f.text)->fontSize = 26.3f;  // drawn at the same whole size
    EXPECT_FALSE(f.needsFrame());
    f.stage.get(f.text)->alpha = 0;
    // Fading the text out is itself a visible change, so it is presented before the move that must
    // go unnoticed.
    f.presentNow();
    f.stage.get(f.text)->y = 100;  // invisible
    EXPECT_FALSE(f.needsFrame());
    // Rebuilding an object exactly as it was draws the same picture.
    f.stage.remove(f.button);
    // The button was topmost and the new one is added on top, so the stacking is also as before.
    f.button = f.stage.newRect(900, 600, 80, 60, Color{10, 20, 30});
    EXPECT_FALSE(f.needsFrame());
}

TEST(Frames, ALayerShowsOnceTheViewAboveIsNotOpaque) {
    Frames f;
    // Even 0.99 is enough to let the layer show through, so opacity needs both an opaque file and
    // full alpha.
    f.stage.get(f.view)->alpha = 0.99f;
    f.presentNow();
    f.stage.get(f.layer)->x = 530;
    EXPECT_TRUE(f.needsFrame());
    EXPECT_EQ(firstSeen(f.stage, {}), 0u) << "a picture not known to be opaque covers nothing";
}

TEST(Frames, ExposedWindowIsDrawnAgain) {
    Frames f;
    // The scene is untouched here; invalidating must make even an identical fingerprint count as
    // not drawn.
    f.tracker.invalidate();
    EXPECT_TRUE(f.needsFrame());
}

TEST(Frames, OnlyAnimationsOfSeenObjectsKeepTheWindowDrawing) {
    Frames f;
    Tween slide;
    slide.x = 600;
    slide.durationMs = 1000;
    f.animator.to(f.layer, slide, 0);
    EXPECT_FALSE(f.tracker.animatingSeen(f.animator, f.stage, 0)) << "covered by the view";

    const ObjectId fog = f.stage.newImage("layer.png", 1024, 640, 512, 320);
    f.stage.get(fog)->alpha = 0;
    // The fog is on top of everything, but the slide changes only its x, so its alpha stays 0
    // throughout.
    f.animator.to(fog, slide, 0);
    EXPECT_FALSE(f.tracker.animatingSeen(f.animator, f.stage, 0)) << "transparent and staying so";

    Tween fadeIn;
    fadeIn.alpha = 1;
    fadeIn.durationMs = 500;
    fadeIn.delayMs = 200;
    f.animator.to(fog, fadeIn, 0);
    EXPECT_FALSE(f.tracker.animatingSeen(f.animator, f.stage, 100)) << "still in its delay";
    // The animator is never updated here, so the fog's alpha is still 0 at 200. The answer has to
    // come from where the tween is heading, not from the present alpha.
    EXPECT_TRUE(f.tracker.animatingSeen(f.animator, f.stage, 200)) << "a fade-in starts from alpha 0";
}

// A host sleeping through animations nobody sees: their starts and ends are no
// moment to wake at, while those of anything seen (a fade-in from alpha 0 too) are.
TEST(Frames, OnlyAnimationsOfSeenObjectsAreMomentsToWakeAt) {
    Frames f;
    Tween slide;
    slide.x = 600;
    slide.durationMs = 1000;
    f.animator.to(f.layer, slide, 0);
    // -1 means that no seen object has a start or end to wait for.
    EXPECT_EQ(f.tracker.nextSeenEventMs(f.animator, f.stage, 0), -1) << "covered by the view";
    EXPECT_EQ(f.animator.nextEventMs(0), 1) << "though the loop has its start due";

    const ObjectId fog = f.stage.newImage("layer.png", 1024, 640, 512, 320);
    f.stage.get(fog)->alpha = 0;
    Tween fadeIn;
    fadeIn.alpha = 1;
    fadeIn.durationMs = 500;
    fadeIn.delayMs = 300;
    f.animator.to(fog, fadeIn, 0);
    EXPECT_EQ(f.tracker.nextSeenEventMs(f.animator, f.stage, 0), 300) << "a fade-in's start shows";

    Tween pulse;
    pulse.fontSize = 30;
    pulse.durationMs = 3000;
    f.animator.to(f.text, pulse, 0);
    f.animator.update(1);
    // By now the pulse's start is past and its end is near 3000, so the fade-in's start at 300
    // comes first.
    EXPECT_EQ(f.tracker.nextSeenEventMs(f.animator, f.stage, 1), 300);
    f.stage.get(f.text)->visible = false;
    // What remains is the layer's slide beneath the view and the pulse of a hidden text, neither
    // worth waking for.
    f.animator.cancelFor(fog);
    EXPECT_EQ(f.tracker.nextSeenEventMs(f.animator, f.stage, 1), -1) << "a hidden text's pulse";
}

// Areas as a renderer would give them: the object's box, texts 10 points a letter.
Rect boxOf(const DisplayObject& o) {
    // Other objects are placed by their centre, a text by its left edge and vertical middle.
    if (o.kind != ObjectKind::Text) {
        return {o.x - o.width / 2, o.y - o.height / 2, o.x + o.width / 2, o.y + o.height / 2};
    }
    // "29:54" at 420, 606 in size 26 is 5 * 10 = 50 wide and 13 up and down, giving 420, 593 to
    // 470, 619.
    const float w = 10.0f * static_cast<float>(o.text.size());
    return {o.x, o.y - o.fontSize / 2, o.x + w, o.y + o.fontSize / 2};
}

TEST(Frames, ANewFrameRedrawsOnlyWhatChanged) {
    struct Case {
        const char* name;
        std::function<void(Frames&)> change;
        // An empty Rect{} is a different answer: the picture is the same and nothing has to be
        // redrawn.
        std::optional<Rect> area;  // nothing: the whole screen
    };
    // An area joins the old and new boxes. The button's x going from 900 to 800 turns 860..940
    // into 760..860, so 760..940 is redrawn; the shortened digits still need their old right edge
    // at 470. Where an object comes into or out of sight, the whole screen is expected.
    const std::vector<Case> cases = {
        {"digits", [](Frames& f) { f.stage.get(f.text)->text = "29:5"; },
         Rect{420, 593, 470, 619}},
        {"button moved", [](Frames& f) { f.stage.get(f.button)->x = 800; },
         Rect{760, 570, 940, 630}},
        {"under the view", [](Frames& f) { f.stage.get(f.layer)->x = 530; }, Rect{}},
        {"object added", [](Frames& f) { f.stage.newRect(10, 10, 5, 5, Color{}); }, std::nullopt},
        {"object gone", [](Frames& f) { f.stage.get(f.button)->visible = false; }, std::nullopt},
        {"restacked", [](Frames& f) { f.stage.toFront(f.text); }, Rect{420, 570, 940, 630}},
        {"alert up", [](Frames& f) { f.alerts.show(Alert{"Door", "Knock", {"Yes"}, {}}); },
         std::nullopt},
        {"view swapped for one not known to cover", [](Frames& f) { f.stage.get(f.view)->file = "v.jpg"; },
         std::nullopt},
    };
    for (const Case& c : cases) {
        Frames f;
        f.tracker.presented(f.print(), f.tracker.contents(f.stage, f.alerts, {}, boxOf));
        c.change(f);
        const auto area = f.tracker.changedArea(f.tracker.contents(f.stage, f.alerts, {}, boxOf));
        // Stops the test on a mismatch, since reading c.area below is only valid when both hold a
        // value.
        ASSERT_EQ(area.has_value(), c.area.has_value()) << c.name;
        if (area) {
            EXPECT_EQ(*area, *c.area) << c.name;
        }
    }
}

TEST(Frames, OverlaysAndLostPicturesRedrawTheWholeScreen) {
    Frames f;
    Stage ring;
    const auto contents = [&](std::initializer_list<const Stage*> overlays) {
        return f.tracker.contents(f.stage, f.alerts, overlays, boxOf);
    };
    // The constructor presented a fingerprint without contents, so there is no earlier frame to
    // compare with.
    EXPECT_FALSE(f.tracker.changedArea(contents({})).has_value()) << "no frame kept yet";
    f.tracker.presented(f.print(), contents({&ring}));
    ring.newRect(100, 100, 40, 40, Color{});
    EXPECT_FALSE(f.tracker.changedArea(contents({&ring})).has_value()) << "the ring moved";
    // Presenting the changed ring first leaves invalidate() as the only reason for the next full
    // redraw.
    f.tracker.presented(f.print(), contents({&ring}));
    f.tracker.invalidate();
    EXPECT_FALSE(f.tracker.changedArea(contents({&ring})).has_value()) << "window exposed";
}

TEST(Frames, APulseOfTheSizeWakesTheWindowOnlyAtWholeSizes) {
    struct Case {
        Easing easing;
        float from, to;
    };
    for (const Case& c : {Case{Easing::Linear, 30, 26}, Case{Easing::Linear, 26, 30},
                          Case{Easing::InQuad, 26, 30}, Case{Easing::OutQuad, 30, 26}}) {
        Frames f;
        f.stage.get(f.text)->fontSize = c.from;
        Tween pulse;
        pulse.fontSize = c.to;
        pulse.durationMs = 3000;
        pulse.easing = c.easing;
        f.animator.to(f.text, pulse, 0);
        f.animator.update(0);
        std::vector<std::int64_t> steps;
        // The limit of 10 ends the loop if the tracker reports too many steps, and the check that
        // next is later than now guarantees progress.
        for (std::int64_t now = 0; steps.size() < 10;) {
            const auto next = f.tracker.nextSeenChangeMs(f.animator, f.stage, now);
            ASSERT_TRUE(next.has_value());
            ASSERT_GT(*next, now);
            // The end of the tween is a wake of its own, not a step between whole sizes.
            if (*next >= 3000) break;
            // The whole size is the same just before and different at that moment.
            f.animator.update(*next - 1);
            const long before = std::lround(f.stage.get(f.text)->fontSize);
            f.animator.update(*next);
            EXPECT_NE(std::lround(f.stage.get(f.text)->fontSize), before) << *next;
            steps.push_back(now = *next);
        }
        // Between 30 and 26 the rounded size changes near 29.5, 28.5, 27.5 and 26.5; linearly over
        // 3000 ms that is at about 375, 1125, 1875 and 2625.
        EXPECT_EQ(steps.size(), 4u) << "one wake for each whole size on the way";
    }
    Frames f;
    Tween slide;
    slide.x = 600;
    slide.durationMs = 1000;
    f.animator.to(f.button, slide, 0);
    f.animator.update(0);
    // Getting back the time that was passed in means the change is due now, with nothing to sleep
    // through.
    EXPECT_EQ(f.tracker.nextSeenChangeMs(f.animator, f.stage, 0), 0) << "a move shows every frame";
}

TEST(FramePacer, FramesAreAtLeastOneRefreshApart) {
    // The interval is rounded up to whole microseconds, so frames never come early: 1000000 / 144
    // = 6944.4 becomes 6945. A rate of zero or less falls back to that of 60 Hz.
    for (const auto& [hz, interval] : std::vector<std::pair<int, std::int64_t>>{
             {60, 16667}, {0, 16667}, {-5, 16667}, {144, 6945}, {30, 33334}}) {
        FramePacer pacer(hz);
        EXPECT_EQ(pacer.intervalUs(), interval) << hz;
        EXPECT_TRUE(pacer.ready(0)) << "the first frame goes at once";
        pacer.presented(1000);
        EXPECT_FALSE(pacer.ready(1000 + interval - 1)) << hz;
        EXPECT_TRUE(pacer.ready(1000 + interval)) << hz;
    }
}

}  // namespace
}  // namespace dv
