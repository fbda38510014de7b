/*
 * Exercises the stage's stacking order and the touch dispatch that follows it. Creating an object
 * returns an id that the other calls take, and order() lists the ids from bottom to top, pinned
 * objects last. Dispatch goes the opposite way, from the top down, calling listeners until one
 * returns true. The fixture's listeners write their names into a shared list, so a test can
 * compare which ones ran and in what order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/stage.h"

namespace dv {
namespace {

struct StageFixture : ::testing::Test {
    Stage stage;
    std::vector<std::string> hits;
    // Adds a rect centred on cx, cy whose listener records the name and answers with takes; false
    // lets the touch go on to the objects below. Name and takes are captured by copy because the
    // listener outlives this call.
    ObjectId touchable(const std::string& name, float cx, float cy, float w, float h,
                       bool takes = true) {
        const ObjectId id = stage.newRect(cx, cy, w, h, {});
        stage.setListener(id, [this, name, takes](const TouchEvent&) {
            hits.push_back(name);
            return takes;
        });
        return id;
    }
    // True when some listener took the touch, false when all that were asked declined or none was
    // hit.
    bool tap(float x, float y) { return stage.dispatchTouch({TouchPhase::Began, x, y}); }
};

TEST_F(StageFixture, CreateGoesOnTopAndFrontBackMove) {
    const ObjectId a = stage.newRect(0, 0, 1, 1, {});
    const ObjectId b = stage.newRect(0, 0, 1, 1, {});
    const ObjectId c = stage.newRect(0, 0, 1, 1, {});
    EXPECT_EQ(stage.order(), (std::vector<ObjectId>{a, b, c}));
    stage.toFront(a);
    EXPECT_EQ(stage.order(), (std::vector<ObjectId>{b, c, a}));
    stage.toBack(c);
    EXPECT_EQ(stage.order(), (std::vector<ObjectId>{c, b, a}));
    stage.toFront(a);  // already on top
    EXPECT_EQ(stage.order(), (std::vector<ObjectId>{c, b, a}));
}

TEST_F(StageFixture, PinnedObjectsStayAboveEverythingCreatedOrRaisedLater) {
    const ObjectId a = stage.newRect(0, 0, 1, 1, {});
    const ObjectId p = stage.newRect(0, 0, 1, 1, {});
    const ObjectId q = stage.newRect(0, 0, 1, 1, {});
    stage.pinOnTop(p);
    stage.pinOnTop(q);
    const ObjectId b = stage.newRect(0, 0, 1, 1, {});
    stage.toFront(a);
    // b was created after the pinning and still lies under p and q. Raising a moves it only to the
    // top of the unpinned part.
    EXPECT_EQ(stage.order(), (std::vector<ObjectId>{b, a, p, q}));
    stage.toFront(p);  // among the pinned, order can still change
    EXPECT_EQ(stage.order(), (std::vector<ObjectId>{b, a, q, p}));
    stage.remove(q);
    stage.remove(p);
    const ObjectId c = stage.newRect(0, 0, 1, 1, {});
    EXPECT_EQ(stage.order(), (std::vector<ObjectId>{b, a, c}));
}

// The order after any mix of operations is the one two plain lists give: the
// unpinned objects, then the pinned ones; each operation moves an object to an end
// of its own list.
TEST_F(StageFixture, AnyMixOfOperationsKeepsThePlainListOrder) {
    std::vector<ObjectId> unpinned, pinned;
    // Erases from both lists because the id may be in either; an id in neither changes nothing.
    const auto take = [&](ObjectId id) {
        std::erase(unpinned, id);
        std::erase(pinned, id);
    };
    // An id that is in neither list also gets the unpinned one, so the callers first make sure
    // that the object exists.
    const auto listOf = [&](ObjectId id) -> std::vector<ObjectId>& {
        return std::find(pinned.begin(), pinned.end(), id) != pinned.end() ? pinned : unpinned;
    };
    // The fixed seed repeats the same steps in each run, so a step number in a failure message can
    // be reproduced.
    std::mt19937 random(7);
    std::vector<ObjectId> made;
    for (int step = 0; step < 3000; ++step) {
        // Removed ids stay in made, so this may name an object that is already gone.
        const ObjectId some = made.empty() ? 0 : made[random() % made.size()];
        switch (random() % 6) {
            case 0:
            case 1:
                made.push_back(stage.newRect(0, 0, 1, 1, {}));
                unpinned.push_back(made.back());
                break;
            case 2:
                // Without this check the model would add a removed id to its list again.
                if (!stage.exists(some)) break;
                stage.toFront(some);
                {
                    auto& list = listOf(some);
                    std::erase(list, some);
                    list.push_back(some);
                }
                break;
            case 3:
                if (!stage.exists(some)) break;
                // For a pinned object the back is the bottom of the pinned part, not of the whole
                // stage.
                stage.toBack(some);
                {
                    auto& list = listOf(some);
                    std::erase(list, some);
                    list.insert(list.begin(), some);
                }
                break;
            case 4:
                // Not guarded by exists, so the mix also removes ids that are already gone, and 0
                // before anything is made.
                stage.remove(some);
                take(some);
                break;
            case 5:
                if (random() % 4 != 0 || !stage.exists(some)) break;
                stage.pinOnTop(some);
                // Taking the id out of both lists first means that pinning an already pinned
                // object moves it to the very top.
                take(some);
                pinned.push_back(some);
                break;
        }
        std::vector<ObjectId> expected = unpinned;
        expected.insert(expected.end(), pinned.begin(), pinned.end());
        ASSERT_EQ(stage.order(), expected) << "step " << step;
        ASSERT_EQ(stage.size(), expected.size());
        if (expected.size() >= 2) {
            // i and j can be equal, and then isBelow must be false: an object is not below itself.
            const std::size_t i = random() % expected.size(), j = random() % expected.size();
            ASSERT_EQ(stage.isBelow(expected[i], expected[j]), i < j) << "step " << step;
        }
    }
}

TEST_F(StageFixture, RemovingTwiceOrUnknownIsHarmless) {
    const ObjectId a = stage.newRect(0, 0, 1, 1, {});
    const ObjectId b = stage.newRect(0, 0, 1, 1, {});
    stage.remove(a);
    stage.remove(a);
    stage.remove(0);
    stage.toFront(a);
    stage.toBack(a);
    // With one of the two gone the answer is false both ways round, so a false here does not mean
    // that the first lies above the second.
    EXPECT_FALSE(stage.isBelow(a, b));
    EXPECT_FALSE(stage.isBelow(b, a));
    EXPECT_EQ(stage.order(), (std::vector<ObjectId>{b}));
    EXPECT_EQ(stage.get(a), nullptr);
}

TEST_F(StageFixture, TouchGoesTopDownAndPassesWhenDeclined) {
    // The boxes nest around the tap points: top spans 75 to 125 on both axes and middle spans 50
    // to 150, so 100, 100 is in all three and 140, 140 only in the lower two.
    touchable("bottom", 512, 320, 1024, 640);
    touchable("middle", 100, 100, 100, 100, /*takes=*/false);
    touchable("top", 100, 100, 50, 50);
    EXPECT_TRUE(tap(100, 100));
    EXPECT_EQ(hits, (std::vector<std::string>{"top"}));
    hits.clear();
    EXPECT_TRUE(tap(140, 140));  // outside top, inside middle which passes
    EXPECT_EQ(hits, (std::vector<std::string>{"middle", "bottom"}));
}

TEST_F(StageFixture, ObjectsWithoutListenersDoNotBlockAndInvisibleOnesAreSkipped) {
    touchable("catcher", 512, 320, 1024, 640);
    stage.newImage("cover.png", 1024, 640, 512, 320);  // no listener
    const ObjectId hidden = touchable("hidden", 512, 320, 100, 100);
    // The hidden rect and the cover both lie over the catcher at the tapped point, so the catcher
    // is reached only if both are passed over.
    stage.get(hidden)->visible = false;
    EXPECT_TRUE(tap(512, 320));
    EXPECT_EQ(hits, (std::vector<std::string>{"catcher"}));
}

TEST_F(StageFixture, EdgesAreInside) {
    touchable("box", 50, 50, 100, 100);  // spans 0..100
    EXPECT_TRUE(tap(0, 0));
    EXPECT_TRUE(tap(100, 100));
    EXPECT_FALSE(tap(100.5f, 50));
}

TEST_F(StageFixture, ListenerMayRemoveItselfAndOthers) {
    ObjectId below = touchable("below", 50, 50, 100, 100);
    ObjectId self = 0;
    self = stage.newRect(50, 50, 100, 100, {});
    // Removal in the middle of a dispatch must not upset the walk. The false return would pass the
    // touch on to the rect below, but that one is gone by then, so its listener must not run and
    // hits stays empty.
    stage.setListener(self, [&](const TouchEvent&) {
        stage.remove(self);
        stage.remove(below);
        return false;
    });
    EXPECT_FALSE(tap(50, 50));
    EXPECT_EQ(stage.size(), 0u);
    EXPECT_TRUE(hits.empty());
}

TEST_F(StageFixture, TextBoundsFollowAnchoring) {
    // A fixed 200 x 40 makes the bounds predictable. Left-aligned text at x 100 runs from 100 to
    // 300, right-aligned text from -100 to 100, and y is the middle, so the top is 300 - 20 = 280.
    stage.setTextMeasurer([](const DisplayObject&, float& w, float& h) {
        w = 200;
        h = 40;
    });
    const ObjectId left = stage.newText("hello", 100, 300, 30, false, TextAlign::Left);
    const ObjectId right = stage.newText("hello", 100, 300, 30, false, TextAlign::Right);
    const Rect l = stage.bounds(*stage.get(left));
    const Rect r = stage.bounds(*stage.get(right));
    EXPECT_FLOAT_EQ(l.x1, 100);
    EXPECT_FLOAT_EQ(l.x2, 300);
    EXPECT_FLOAT_EQ(r.x1, -100);
    EXPECT_FLOAT_EQ(r.y1, 280);
    // A text box is placed by its top left corner and keeps the width it was given, whatever the
    // measurer says: 15 + 1009 = 1024.
    const ObjectId box = stage.newTextBox("wrapped", 15, 536, 1009, 104, 22);
    const Rect b = stage.bounds(*stage.get(box));
    EXPECT_FLOAT_EQ(b.x1, 15);
    EXPECT_FLOAT_EQ(b.y1, 536);
    EXPECT_FLOAT_EQ(b.x2, 1024);
}

}  // namespace
}  // namespace dv
