// Outside the room's window: the passage (195, 196) and the far side (198, 204,
// 211 and their close-ups).
#include "rooms/catalogue.h"

namespace dv::rooms {
namespace {

using F = Flag;

// The way back from the far side, by the passage rows of 198 and 211, lands in 196, not here.
constexpr Hotspot kRows195[] = {
    {"far roof", box(308, 634, 222, 526), kAlways, {goTo(198)}},
};
constexpr Hotspot kRows196[] = {
    {"window", box(608, 744, 192, 394), kAlways, {goTo(174)}},
};

// Tests the same item as the patch of 199, so both views change together.
constexpr Overlay kOverlays198[] = {
    patch(1, found("revolverloaded"), "overview_55.jpg", 150, 120, 563, 312),
};
// Both boxes lie inside the poster's own box, so they keep its caption off the lettering.
constexpr Rect kMarks198[] = {box(706, 938, 58, 106), box(770, 876, 240, 278)};  // WANTED, $ 500
// The two wall boxes overlap from x 432 to 458, but both say 423, so a tap there gives the same
// message whichever row answers.
constexpr Hotspot kRows198[] = {
    {"passage", box(46, 192, 86, 280), kAlways, {goTo(196)}},
    {"cartridge box", box(488, 638, 252, 372), kAlways, {goTo(199)}},
    {"trunk", box(628, 930, 522, 628), kAlways, {goTo(200)}},
    {"poster", box(660, 984, 44, 308), kAlways, {goTo(202)}},
    {"bench", box(430, 924, 370, 518), kAlways, {goTo(201)}},
    {"barrel", box(164, 370, 290, 510), kAlways, {goTo(203)}},
    {"wall", box(222, 458, 20, 280), kAlways, {say(423)}},
    {"wall", box(432, 652, 20, 202), kAlways, {say(423)}},
    {"floor", box(0, 158, 384, 640), kAlways, {say(448)}},
    {"crate", box(932, 1024, 328, 640), kAlways, {say(454)}},
};
// The cartridges fit the empty revolver, whatever is in hand.
constexpr Overlay kOverlays199[] = {
    patch(1, found("revolverloaded"), "overview_56.jpg", 382, 198, 545, 231),
};
// The cartridges row applies only until the loaded revolver is found, the same test that brings in
// the patch above, so the picture and the tap area change together.
constexpr Hotspot kRows199[] = {
    {"cartridges", box(354, 736, 132, 330), notFound("revolverloaded"),
     {replace("revolverempty", "revolverloaded")}},
    {"crate", box(238, 1024, 332, 632), kAlways, {say(454)}},
    {"crate", box(188, 354, 38, 404), kAlways, {say(454)}},
    {"crate", box(756, 1024, 36, 534), kAlways, {say(454)}},
};
constexpr Hotspot kRows200[] = {
    {"trunk", box(88, 1018, 160, 618), kAlways, {say(437)}},
};
// The cushions end at y 280 and the bench starts at 296, so these rows never compete for a tap.
constexpr Hotspot kRows201[] = {
    {"cushion", box(162, 562, 60, 228), kAlways, {say(455)}},
    {"cushion", box(586, 984, 96, 280), kAlways, {say(455)}},
    {"bench", box(0, 1020, 296, 640), kAlways, {say(456)}},
};
// The tap reaches runNamedStep in rooms/puzzles.cpp, which passes it to the shell; the argument
// stays 0 and is not used.
constexpr Hotspot kRows202[] = {
    {"more games", box(180, 900, 64, 628), kAlways, {call(Named::MoreGames)}},
};
// The boxes overlap for x 176 to 538 and y 206 to 222 with different messages. A say step does not
// replace a pending message, so take care when reordering these rows.
constexpr Hotspot kRows203[] = {
    {"barrel", box(134, 666, 206, 516), kAlways, {say(435)}},
    {"lamp", box(176, 538, 36, 222), kAlways, {say(453)}},
};

// The conditions exclude each other, so at most one patch is drawn, and none while the jar is
// whole. They mirror the overlays of 207 and must change with them.
constexpr Overlay kOverlays204[] = {
    patch(1, {isSet(F::jarBroken), notFound("screwdriver")}, "overview_58.jpg", 432, 118, 282, 281),
    patch(2, {isSet(F::jarBroken), found("screwdriver")}, "overview_61.jpg", 432, 118, 282, 281),
};
// The boxes of the crates and the single crate share x 82 to 130, y 424 to 592, where one row
// leads to 208 and the other only gives a message.
constexpr Hotspot kRows204[] = {
    {"door", box(870, 1024, 4, 570), kAlways, {goTo(205)}},
    {"window", box(554, 870, 58, 346), kAlways, {goTo(210)}},
    {"crates", box(82, 478, 344, 592), kAlways, {goTo(208)}},
    {"jar", box(66, 498, 222, 340), kAlways, {goTo(207)}},
    {"table", box(554, 868, 356, 590), kAlways, {goTo(209)}},
    {"crate", box(8, 130, 424, 640), kAlways, {say(454)}},
    {"wall", box(12, 538, 16, 212), kAlways, {say(423)}},
};
constexpr Hotspot kRows205[] = {
    {"door", box(372, 592, 138, 592), kAlways, {goTo(206)}},
    {"window", box(606, 1024, 8, 426), kAlways, {say(467)}},
    {"painting", box(0, 316, 0, 526), kAlways, {say(460)}},
    {"table", box(888, 1024, 456, 640), kAlways, {say(435)}},
};
// A door that never opens.
constexpr Hotspot kRows206[] = {
    {"lock", box(420, 576, 330, 466), kAlways, {say(294)}},
    {"door", box(0, 596, 0, 336), kAlways, {say(295)}},
    {"door", box(0, 586, 468, 640), kAlways, {say(295)}},
    {"door", box(0, 416, 246, 640), kAlways, {say(295)}},
};
// The jar breaks with a shot of the loaded revolver and holds the screwdriver.
constexpr Overlay kOverlays207[] = {
    fullOverlay(1, {isSet(F::jarBroken), notFound("screwdriver")}, "overview_59.jpg"),
    fullOverlay(2, {isSet(F::jarBroken), found("screwdriver")}, "overview_60.jpg"),
};
// While the jar is whole, exactly one jar condition holds, because the hand holds the revolver,
// the hammer or neither. Once it is broken, only the screwdriver row can apply, and after the
// pickup none does. The boxes differ slightly: x 660, y 100 lies only in the last one, so a tap
// there with the hammer in hand does nothing.
constexpr Hotspot kRows207[] = {
    {"screwdriver", box(210, 648, 262, 596), {isSet(F::jarBroken), notFound("screwdriver")},
     {pickup("screwdriver")}},
    {"jar", box(174, 578, 66, 578), {isClear(F::jarBroken), holding("revolverloaded")},
     {setFlag(F::jarBroken, 1), play("core/gunshot_single.wav")}},
    {"jar", box(168, 654, 60, 602), {isClear(F::jarBroken), holding("hammer")}, {force(282)}},
    {"jar", box(218, 672, 48, 638),
     {isClear(F::jarBroken), notHolding("hammer"), notHolding("revolverloaded")}, {say(431)}},
};
// Like 209 and 210 below, this close-up changes no state: its row gives a message, and the view
// leads back to 204.
constexpr Hotspot kRows208[] = {
    {"crates", box(12, 1024, 12, 640), kAlways, {say(435)}},
};
constexpr Hotspot kRows209[] = {
    {"table", box(34, 908, 112, 602), kAlways, {say(435)}},
};
constexpr Hotspot kRows210[] = {
    {"window", box(248, 832, 124, 558), kAlways, {say(464)}},
};

// The four close-ups opened from here, 212, 213, 214 and 221, all name 211 as their back view.
constexpr Hotspot kRows211[] = {
    {"saddle", box(704, 922, 440, 616), kAlways, {goTo(212)}},
    {"sacks", box(54, 334, 326, 640), kAlways, {goTo(213)}},
    {"shelves", box(0, 414, 2, 326), kAlways, {goTo(214)}},
    {"passage", box(728, 1016, 148, 354), kAlways, {goTo(196)}},
    {"wardrobe", box(420, 628, 48, 436), kAlways, {goTo(221)}},
};
constexpr Hotspot kRows212[] = {
    {"saddle", box(376, 996, 56, 640), kAlways, {say(448)}},
};
// Message 435 also answers for the barrel of 203, the tables of 205 and 209 and the crates of 208,
// so its wording has to suit them all.
constexpr Hotspot kRows213[] = {
    {"sacks", box(186, 666, 14, 556), kAlways, {say(435)}},
};
constexpr Hotspot kRows214[] = {
    {"shelves", box(42, 950, 28, 556), kAlways, {say(459)}},
};
constexpr Hotspot kRows221[] = {
    {"wardrobe", box(236, 722, 48, 516), kAlways, {say(450)}},
};

// The arrows form a ring: right goes 198, 204, 211 and back to 198, and left runs the other way,
// so a view added to the ring needs both neighbours changed. Close-ups set a back view instead.
// The named fields must stay in the order in which ViewDef declares them, or the table does not
// compile.
constexpr ViewDef kViews[] = {
    {.number = 195, .area = Area::Passage, .controls = Controls::RightOnly, .right = 196,
     .rows = kRows195},
    {.number = 196, .area = Area::Passage, .controls = Controls::LeftOnly, .left = 195,
     .rows = kRows196, .onShow = OnShow::Scene2},
    {.number = 198, .area = Area::FarSide, .controls = Controls::Arrows, .left = 211,
     .right = 204, .overlays = kOverlays198, .rows = kRows198, .marks = kMarks198},
    {.number = 199, .area = Area::FarSide, .back = 198, .overlays = kOverlays199,
     .rows = kRows199},
    {.number = 200, .area = Area::FarSide, .back = 198, .rows = kRows200},
    {.number = 201, .area = Area::FarSide, .back = 198, .rows = kRows201},
    {.number = 202, .area = Area::FarSide, .back = 198, .entryMessage = 465, .rows = kRows202},
    {.number = 203, .area = Area::FarSide, .back = 198, .rows = kRows203},
    {.number = 204, .area = Area::FarSide, .controls = Controls::Arrows, .left = 198,
     .right = 211, .entryMessage = 466, .overlays = kOverlays204, .rows = kRows204},
    {.number = 205, .area = Area::FarSide, .back = 204, .entryMessage = 468, .rows = kRows205},
    {.number = 206, .area = Area::FarSide, .back = 205, .rows = kRows206},
    {.number = 207, .area = Area::FarSide, .back = 204, .overlays = kOverlays207,
     .rows = kRows207},
    {.number = 208, .area = Area::FarSide, .back = 204, .rows = kRows208},
    {.number = 209, .area = Area::FarSide, .back = 204, .rows = kRows209},
    {.number = 210, .area = Area::FarSide, .back = 204, .rows = kRows210},
    {.number = 211, .area = Area::FarSide, .controls = Controls::Arrows, .left = 204,
     .right = 198, .rows = kRows211},
    {.number = 212, .area = Area::FarSide, .back = 211, .rows = kRows212},
    {.number = 213, .area = Area::FarSide, .back = 211, .rows = kRows213},
    {.number = 214, .area = Area::FarSide, .back = 211, .rows = kRows214},
    {.number = 221, .area = Area::FarSide, .back = 211, .rows = kRows221},
};

}  // namespace

// The tables above are local to this file, so this is their one way out. The span refers to static
// data and stays valid for the whole run.
std::span<const ViewDef> outsideViews() { return kViews; }

}  // namespace dv::rooms
