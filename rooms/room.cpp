// The upper room: dark at first (173), then its ring (174, 184, 189) and the
// close-ups. The safe (177, 178) has its own file.
#include "rooms/catalogue.h"

namespace dv::rooms {
namespace {

using F = Flag;

// Drawn as view 174 once lit, so these rows answer only in the dark.
constexpr Hotspot kRows173[] = {
    {"lamp", box(476, 586, 354, 474), holding("cigarlit"), {setFlag(F::roomLit, 1), goTo(174)}},
    {"lamp", box(464, 620, 330, 496), notHolding("cigarlit"), {say(420)}},
    {"darkness", box(12, 420, 30, 600), kAlways, {say(422)}},
    {"darkness", box(20, 1010, 14, 318), kAlways, {say(422)}},
    {"darkness", box(644, 1018, 288, 636), kAlways, {say(422)}},
    {"darkness", box(6, 996, 500, 634), kAlways, {say(422)}},
};

// Read as width, height and centre, the four numbers cover x 496–596 and y 98–308. That is exactly
// the box of the closed window's row below, so the patch replaces that piece of the picture once
// the handle is in place.
constexpr Overlay kOverlays174[] = {
    patch(1, isSet(F::windowHandlePlaced), "overview_51.jpg", 100, 210, 546, 203),
};
// The two window rows test one flag in opposite ways, so at most one of them answers: closed leads
// to 179, open to 195. Keep them complementary. Boxes with the same label share one caption when
// they touch: the first, third and fourth wall boxes join, while the one at x 618–830 is 122 away
// from the first and is grouped on its own.
constexpr Hotspot kRows174[] = {
    {"safe", box(172, 280, 444, 604), kAlways, {goTo(177)}},
    {"lamp", box(476, 626, 354, 440), kAlways, {goTo(181)}},
    {"window", box(496, 596, 98, 308), isClear(F::windowHandlePlaced), {goTo(179)}},
    {"picture", box(94, 358, 152, 350), kAlways, {goTo(180)}},
    {"drawers", box(694, 890, 350, 448), kAlways, {goTo(182)}},
    {"bed", box(656, 1024, 450, 638), kAlways, {goTo(183)}},
    {"open window", box(488, 602, 202, 318), isSet(F::windowHandlePlaced), {goTo(195)}},
    {"wardrobe", box(822, 958, 86, 310), kAlways, {goTo(222)}},
    {"floor", box(0, 126, 400, 640), kAlways, {say(448)}},
    {"floor", box(306, 478, 414, 590), kAlways, {say(448)}},
    {"floor", box(474, 628, 434, 570), kAlways, {say(448)}},
    {"wall", box(2, 496, 22, 152), kAlways, {say(423)}},
    {"wall", box(618, 830, 54, 344), kAlways, {say(423)}},
    {"wall", box(0, 92, 128, 392), kAlways, {say(423)}},
    {"wall", box(358, 486, 136, 350), kAlways, {say(423)}},
};
constexpr Overlay kOverlays179[] = {fullOverlay(1, isSet(F::windowHandlePlaced), "overview_50.jpg")};
// Fitting the handle sets the flag that both catch rows need clear, so the step cannot repeat
// while it is set and the open window's row takes over. The catch box without the handle is the
// wider one: with the handle in hand, a tap at x 290, y 200 misses the narrow box and fails the
// wide one's condition, so no row here answers.
constexpr Hotspot kRows179[] = {
    {"window catch", box(300, 508, 154, 278),
     {holding("windowhandle"), isClear(F::windowHandlePlaced)},
     {remove("windowhandle"), setFlag(F::windowHandlePlaced, 1), play("core/openwindow.wav")}},
    {"open window", box(0, 1024, 312, 640), isSet(F::windowHandlePlaced), {goTo(195)}},
    {"window catch", box(282, 574, 136, 312),
     {notHolding("windowhandle"), isClear(F::windowHandlePlaced)}, {say(452)}},
};
constexpr Hotspot kRows180[] = {
    {"more games", box(126, 908, 50, 634), kAlways, {call(Named::MoreGames)}},
};
constexpr Hotspot kRows181[] = {
    {"crate", box(820, 1024, 402, 640), kAlways, {say(436)}},
    {"lamp", box(280, 778, 18, 614), kAlways, {say(453)}},
};
// The bed and blanket boxes overlap over x 774–1024, y 444–534. Both rows are unconditional and
// say different messages there, so keep their relative order when editing.
constexpr Hotspot kRows182[] = {
    {"drawers", box(364, 678, 202, 592), kAlways, {say(454)}},
    {"shelf", box(0, 334, 0, 384), kAlways, {say(401)}},
    {"bed", box(774, 1024, 282, 534), kAlways, {say(455)}},
    {"blanket", box(680, 1024, 444, 640), kAlways, {say(456)}},
};
// The two pillow boxes overlap by 2 at x 552–554, so the captions treat them as one thing and name
// it on the larger, first box.
constexpr Hotspot kRows183[] = {
    {"pillow", box(106, 554, 120, 278), kAlways, {say(455)}},
    {"pillow", box(552, 960, 140, 294), kAlways, {say(455)}},
    {"blanket", box(32, 1024, 296, 640), kAlways, {say(456)}},
};
// The test reads the item's found mark, not the hand or the inventory, so the patch does not
// depend on where the item is now.
constexpr Overlay kOverlays222[] = {
    patch(1, found("revolverloaded"), "overview_92.jpg", 200, 140, 382, 307),
};
constexpr Hotspot kRows222[] = {
    {"wardrobe", box(58, 706, 40, 574), kAlways, {say(450)}},
};

// The close-ups reached from here, 185 to 188, have their back set to 184 in the view table. A new
// goTo row needs the same there to return the player to this wall.
constexpr Hotspot kRows184[] = {
    {"mirror", box(298, 726, 88, 330), kAlways, {goTo(186)}},
    {"wash stand", box(370, 584, 338, 634), kAlways, {goTo(187)}},
    {"chair", box(186, 330, 362, 496), kAlways, {goTo(188)}},
    {"coat", box(78, 182, 286, 488), kAlways, {goTo(185)}},
    {"rug", box(12, 360, 484, 640), kAlways, {say(457)}},
};
constexpr Hotspot kRows185[] = {
    {"coat", box(284, 554, 96, 472), kAlways, {say(273)}},
};
constexpr Hotspot kRows186[] = {
    {"mirror", box(120, 1006, 36, 620), kAlways, {say(459)}},
};
constexpr Hotspot kRows187[] = {
    {"wash stand", box(242, 860, 74, 626), kAlways, {say(435)}},
};
// The three chair boxes are the seat and two sides. Each side overlaps the seat, so they form a
// single caption group, placed by the seat as the largest piece.
constexpr Hotspot kRows188[] = {
    {"lamp", box(264, 512, 82, 392), kAlways, {say(453)}},
    {"chair", box(52, 778, 378, 640), kAlways, {say(454)}},
    {"chair", box(40, 264, 66, 416), kAlways, {say(454)}},
    {"chair", box(518, 788, 186, 432), kAlways, {say(454)}},
};

constexpr Hotspot kRows189[] = {
    {"stairs", box(98, 292, 162, 524), kAlways, {goTo(106)}},
    {"painting", box(446, 652, 46, 358), kAlways, {goTo(193)}},
    {"table", box(406, 670, 382, 600), kAlways, {goTo(192)}},
    {"clock", box(748, 1024, 308, 404), kAlways, {goTo(190)}},
    {"chest", box(726, 1024, 402, 640), kAlways, {goTo(194)}},
    {"mirror", box(0, 86, 0, 340), kAlways, {say(459)}},
};
// Once the clock is off, it leads behind whatever is in hand.
constexpr Hotspot kRows190[] = {
    {"clock", box(10, 1022, 72, 552), holding("screwdriver"),
     {setFlag(F::clockUnscrewed, 1), goTo(191)}},
    {"clock", box(10, 1022, 72, 552), isSet(F::clockUnscrewed),
     {setFlag(F::clockUnscrewed, 1), goTo(191)}},
    {"clock", box(10, 1022, 72, 552), {notHolding("screwdriver"), isClear(F::clockUnscrewed)},
     {say(296)}},
};
// The full dart set pops the balloons and comes back as two darts.
constexpr Overlay kOverlays191[] = {
    patch(1, isSet(F::balloonsPopped), "overview_69.jpg", 240, 354, 440, 333),
};
// One or two darts are not enough: the row needs the full set in hand. Setting the flag makes its
// own condition false, so the set is not exchanged again, and it also turns on the overlay and the
// burst row. Until then, a tap with anything else in hand finds no row.
constexpr Hotspot kRows191[] = {
    {"balloons", box(320, 560, 156, 510), {holding("threedarts"), isClear(F::balloonsPopped)},
     {setFlag(F::balloonsPopped, 1), play("core/balloon_pop.wav"),
      replace("threedarts", "twodarts")}},
    {"burst balloons", box(324, 652, 6, 532), isSet(F::balloonsPopped), {say(463)}},
};
constexpr Hotspot kRows192[] = {
    {"table", box(64, 974, 84, 610), kAlways, {say(435)}},
};
constexpr Hotspot kRows193[] = {
    {"painting", box(270, 688, 40, 588), kAlways, {say(461)}},
};
constexpr Hotspot kRows194[] = {
    {"chest", box(0, 976, 0, 558), kAlways, {say(435)}},
};

// The arrows form a closed ring: right goes 174, 184, 189 and round to 174, and left runs the
// other way. A change to one side needs the matching change in the neighbour. The designated
// fields must follow the order in which ViewDef declares them.
constexpr ViewDef kViews[] = {
    {.number = 173, .area = Area::Room, .back = 106, .entryMessage = 421, .rows = kRows173,
     .onShow = OnShow::DarkRoom},
    {.number = 174, .area = Area::Room, .controls = Controls::Arrows, .left = 189, .right = 184,
     .overlays = kOverlays174, .rows = kRows174},
    {.number = 179, .area = Area::Room, .back = 174, .overlays = kOverlays179, .rows = kRows179},
    {.number = 180, .area = Area::Room, .back = 174, .entryMessage = 289, .rows = kRows180},
    {.number = 181, .area = Area::Room, .back = 174, .rows = kRows181},
    {.number = 182, .area = Area::Room, .back = 174, .rows = kRows182},
    {.number = 183, .area = Area::Room, .back = 174, .entryMessage = 457, .rows = kRows183},
    {.number = 184, .area = Area::Room, .controls = Controls::Arrows, .left = 174, .right = 189,
     .rows = kRows184},
    {.number = 185, .area = Area::Room, .back = 184, .rows = kRows185},
    {.number = 186, .area = Area::Room, .back = 184, .entryMessage = 459, .rows = kRows186},
    {.number = 187, .area = Area::Room, .back = 184, .rows = kRows187},
    {.number = 188, .area = Area::Room, .back = 184, .rows = kRows188},
    {.number = 189, .area = Area::Room, .controls = Controls::Arrows, .left = 184, .right = 174,
     .rows = kRows189},
    {.number = 190, .area = Area::Room, .back = 189, .rows = kRows190},
    {.number = 191, .area = Area::Room, .back = 190, .entryMessage = 462, .overlays = kOverlays191,
     .rows = kRows191},
    {.number = 192, .area = Area::Room, .back = 189, .entryMessage = 464, .rows = kRows192},
    {.number = 193, .area = Area::Room, .back = 189, .entryMessage = 460, .rows = kRows193},
    {.number = 194, .area = Area::Room, .back = 189, .rows = kRows194},
    {.number = 222, .area = Area::Room, .back = 174, .overlays = kOverlays222, .rows = kRows222},
};

}  // namespace

// The span points into a static table, so it and pointers to its views stay valid for the whole
// run. Label lookup in room_screen.cpp compares views by address, so pass these entries on by
// reference, not as copies.
std::span<const ViewDef> roomViews() { return kViews; }

}  // namespace dv::rooms
