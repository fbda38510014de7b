// The rooms on their own: built against the rooms, the model and the engine only,
// with a small world of the test's own in place of the game's shell.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "fake_world.h"
#include "rooms/catalogue.h"
#include "rooms/dispatcher.h"
#include "rooms/rooms.h"
#include "rooms/state_access.h"

namespace dv::rooms {
namespace {

constexpr int kFlagCount = static_cast<int>(Flag::messageSuppressed) + 1;

Flag flagAt(int i) { return static_cast<Flag>(i); }

// Every flag reads back what was written to it (a yes/no one as 1) and writing it
// changes no other flag: each name leads to a storage place of its own.
TEST(RoomsAlone, EveryFlagHasANameAndAPlaceOfItsOwn) {
    std::set<std::string> names;
    for (int i = 0; i < kFlagCount; ++i) {
        const Flag flag = flagAt(i);
        EXPECT_TRUE(names.insert(flagName(flag)).second) << flagName(flag);
        test::FakeWorld world;
        writeFlag(world, flag, 7);
        EXPECT_EQ(readFlag(world, flag), isNumericFlag(flag) ? 7 : 1) << flagName(flag);
        for (int j = 0; j < kFlagCount; ++j) {
            if (j != i) {
                EXPECT_EQ(readFlag(world, flagAt(j)), 0) << flagName(flag) << " wrote " << flagName(flagAt(j));
            }
        }
        writeFlag(world, flag, 0);
        EXPECT_EQ(readFlag(world, flag), 0) << flagName(flag);
    }
    EXPECT_EQ(names.count("?"), 0u);
}

// A point of the view where no row answers, if the view has one.
std::optional<Point> emptyPoint(const World& world, const ViewDef& view) {
    const ControlRows controls = controlRows(view);
    for (float y = 0; y < kScreenHeight; y += 8)
        for (float x = 0; x < kScreenWidth; x += 8)
            if (!matchRow(world, view, controls, x, y)) return Point{x, y};
    return std::nullopt;
}

TEST(RoomsAlone, ATapOnNothingBuzzesAndComposesWithoutAMessage) {
    test::FakeWorld world;
    world.view = 96;
    const auto point = emptyPoint(world, *findView(96));
    ASSERT_TRUE(point);
    handleViewTap(world, point->x, point->y);
    EXPECT_EQ(world.calls, std::vector<std::string>{"error"});
    EXPECT_TRUE(world.messageSuppressed);
    EXPECT_EQ(world.compositions, 1);
}

// The first unconditional row of the catalogue that picks something up: a tap on it
// takes the item into the hand, and the screen is composed once.
TEST(RoomsAlone, ATapOnAPickupRowTakesTheItem) {
    for (const ViewDef* view : allViews()) {
        for (const Hotspot& row : view->rows) {
            if (!row.when.always() || row.stepCount == 0 || row.steps[0].verb != Verb::Pickup)
                continue;
            test::FakeWorld world;
            world.view = view->number;
            const Point centre{(row.rect.x1 + row.rect.x2) / 2, (row.rect.y1 + row.rect.y2) / 2};
            if (matchRow(world, *view, controlRows(*view), centre.x, centre.y) != &row) continue;
            handleViewTap(world, centre.x, centre.y);
            const std::string item = row.steps[0].a;
            ASSERT_FALSE(world.calls.empty());
            EXPECT_EQ(world.calls.front(), "pickup " + item) << "view " << view->number;
            EXPECT_EQ(world.handHolding, item);
            EXPECT_EQ(world.compositions, 1);
            return;
        }
    }
    FAIL() << "no view picks anything up unconditionally";
}

// Every view of the catalogue draws on the bare world at the start of a game: its
// own picture as the background (the dark room stays dark until it is lit).
TEST(RoomsAlone, EveryViewDrawsItsOwnPictureOnANewGame) {
    for (const ViewDef* view : allViews()) {
        test::FakeWorld world;
        world.view = view->number;
        renderView(world);
        EXPECT_EQ(world.background, std::to_string(view->number) + ".jpg");
        EXPECT_TRUE(world.roomObjects.created) << "view " << view->number;
    }
}

}  // namespace
}  // namespace dv::rooms
