// The two combination safes: the room safe's front (177) and dials (178), the
// kitchen safe's dials (163). The dials turn upwards and the safe opens by itself
// on an accepted combination.
#include "rooms/catalogue.h"

namespace dv::rooms {
namespace {

using F = Flag;

// Each dial is drawn over its whole box, a turn mark just inside its top and its
// bottom edge: those boxes are what the captions must leave visible.
constexpr Rect kDials163[] = {box(110, 252, 140, 356), box(256, 392, 144, 354), box(402, 534, 144, 354),
                              box(544, 674, 144, 356)};
constexpr Rect kStuckDigits163 = box(688, 958, 142, 368);

constexpr Hotspot kRows163[] = {
    {"dial 1", kDials163[0], kAlways, {play("core/buttonclick.wav"), call(Named::KitchenDial, 1)}},
    {"dial 2", kDials163[1], kAlways, {play("core/buttonclick.wav"), call(Named::KitchenDial, 2)}},
    {"dial 3", kDials163[2], kAlways, {play("core/buttonclick.wav"), call(Named::KitchenDial, 3)}},
    {"dial 4", kDials163[3], kAlways, {play("core/buttonclick.wav"), call(Named::KitchenDial, 4)}},
    {"safe handle", box(116, 450, 412, 602), kAlways,
     {setFlag(F::messageSuppressed, 0), force(279), play("core/safelocked.wav")}},
    {"stuck digits", kStuckDigits163, kAlways, {say(474)}},
};

constexpr Rect kMarks163[] = {kDials163[0], kDials163[1], kDials163[2], kDials163[3], kStuckDigits163};

constexpr Overlay kOverlays177[] = {
    fullOverlay(1, isSet(F::pov3SafeUnlocked), "overview_42.jpg"),
    fullOverlay(2, {isSet(F::safeDartFound), isSet(F::pov3SafeUnlocked)}, "overview_44.jpg"),
};
// The rows follow the safe's state: locked leads to the dials, unlocked offers the dart, and once
// that is taken only the floor answers. Setting safeDartFound in the same tap keeps the dart from
// being added twice.
constexpr Hotspot kRows177[] = {
    {"safe dials", box(364, 642, 280, 496), isClear(F::pov3SafeUnlocked), {goTo(178)}},
    {"dart", box(438, 566, 272, 444), {isSet(F::pov3SafeUnlocked), isClear(F::safeDartFound)},
     {setFlag(F::safeDartFound, 1), call(Named::AddDart)}},
    {"floor", box(330, 766, 482, 628), kAlways, {say(437)}},
};

constexpr Rect kDials178[] = {box(242, 368, 166, 366), box(382, 506, 166, 368), box(522, 648, 164, 370),
                              box(664, 790, 166, 366)};

constexpr Hotspot kRows178[] = {
    {"dial 1", kDials178[0], kAlways, {play("core/buttonclick.wav"), call(Named::RoomDial, 1)}},
    {"dial 2", kDials178[1], kAlways, {play("core/buttonclick.wav"), call(Named::RoomDial, 2)}},
    {"dial 3", kDials178[2], kAlways, {play("core/buttonclick.wav"), call(Named::RoomDial, 3)}},
    {"dial 4", kDials178[3], kAlways, {play("core/buttonclick.wav"), call(Named::RoomDial, 4)}},
    {"safe handle", box(92, 424, 408, 630), kAlways,
     {setFlag(F::messageSuppressed, 0), force(279), play("core/safelocked.wav")}},
};

constexpr std::span<const Rect> kMarks178 = kDials178;

// Views 163 and 178 are also looked up by number in room_screen.cpp to place their digits, so
// renumbering them means changing the constants there. Going back from the dials takes two steps,
// 178 to 177 and then 174.
constexpr ViewDef kViews[] = {
    {.number = 163, .area = Area::Kitchen, .back = 162, .entryMessage = 287, .rows = kRows163,
     .onShow = OnShow::KitchenSafe, .marks = kMarks163},
    {.number = 177, .area = Area::Room, .back = 174, .overlays = kOverlays177, .rows = kRows177},
    {.number = 178, .area = Area::Room, .back = 177, .rows = kRows178, .onShow = OnShow::RoomSafe,
     .marks = kMarks178},
};

}  // namespace

std::span<const ViewDef> safeViews() { return kViews; }

}  // namespace dv::rooms
