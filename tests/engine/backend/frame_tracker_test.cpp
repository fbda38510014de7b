#include "engine/backend/frame_tracker.h"

#include <gtest/gtest.h>

#include <functional>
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
    Frames()
        : tracker([](const DisplayObject& o) { return o.file == "view.jpg"; }),
          loop(clock),
          animator(stage),
          alerts(loop) {
        layer = stage.newImage("layer.png", 1024, 640, 512, 320);
        view = stage.newImage("view.jpg", 1024, 640, 512, 320);
        text = stage.newText("29:54", 420, 606, 26);
        button = stage.newRect(900, 600, 80, 60, Color{10, 20, 30});
        presentNow();
    }
    Frames(const Frames&) = delete;
    void presentNow() { tracker.presented(print()); }
    std::uint64_t print() const { return tracker.fingerprint(stage, alerts); }
    bool needsFrame() const { return tracker.needsFrame(print()); }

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
        Frames f;
        change(f);
        EXPECT_TRUE(f.needsFrame()) << name;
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
    f.presentNow();
    f.stage.get(f.text)->y = 100;  // invisible
    EXPECT_FALSE(f.needsFrame());
    // Rebuilding an object exactly as it was draws the same picture.
    f.stage.remove(f.button);
    f.button = f.stage.newRect(900, 600, 80, 60, Color{10, 20, 30});
    EXPECT_FALSE(f.needsFrame());
}

TEST(Frames, ALayerShowsOnceTheViewAboveIsNotOpaque) {
    Frames f;
    f.stage.get(f.view)->alpha = 0.99f;
    f.presentNow();
    f.stage.get(f.layer)->x = 530;
    EXPECT_TRUE(f.needsFrame());
    EXPECT_EQ(firstSeen(f.stage, {}), 0u) << "a picture not known to be opaque covers nothing";
}

TEST(Frames, ExposedWindowIsDrawnAgain) {
    Frames f;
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
    f.animator.to(fog, slide, 0);
    EXPECT_FALSE(f.tracker.animatingSeen(f.animator, f.stage, 0)) << "transparent and staying so";

    Tween fadeIn;
    fadeIn.alpha = 1;
    fadeIn.durationMs = 500;
    fadeIn.delayMs = 200;
    f.animator.to(fog, fadeIn, 0);
    EXPECT_FALSE(f.tracker.animatingSeen(f.animator, f.stage, 100)) << "still in its delay";
    EXPECT_TRUE(f.tracker.animatingSeen(f.animator, f.stage, 200)) << "a fade-in starts from alpha 0";
}

TEST(FramePacer, FramesAreAtLeastOneRefreshApart) {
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
