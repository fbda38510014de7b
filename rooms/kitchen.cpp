// The kitchen: its ring (152, 161, 216), the close-ups, the open safe (164), the
// cabinet (215) and the written tune (217). The safe's dials have their own file.
#include "rooms/catalogue.h"

namespace dv::rooms {
namespace {

using F = Flag;

// Every row leads to a close-up whose entry in kViews names 152 as its back view. A new target
// needs such an entry too, since renderView draws a number unknown to findView as a bare
// background.
constexpr Hotspot kRows152[] = {
    {"stove", box(4, 202, 260, 434), kAlways, {goTo(154)}},
    {"shelf", box(60, 160, 44, 194), kAlways, {goTo(155)}},
    {"locked door", box(250, 496, 96, 316), kAlways, {goTo(156)}},
    {"crates", box(68, 240, 440, 634), kAlways, {goTo(158)}},
    {"corner", box(2, 64, 2, 256), kAlways, {goTo(157)}},
    {"table", box(552, 830, 284, 492), kAlways, {goTo(159)}},
    {"pots", box(548, 828, 164, 280), kAlways, {goTo(160)}},
};
// The two oven rows have opposite conditions, so one at most is live, but their boxes barely
// overlap. At (300, 200) the oven answers with 418 without the lit cigar, while with it in hand no
// row of this table covers that point.
constexpr Hotspot kRows154[] = {
    {"stove", box(180, 500, 402, 576), kAlways, {say(417)}},
    {"oven", box(208, 448, 62, 378), notHolding("cigarlit"), {say(418)}},
    {"oven", box(168, 538, 374, 586), holding("cigarlit"), {say(419)}},
};
constexpr Hotspot kRows155[] = {
    {"shelf", box(80, 654, 80, 476), kAlways, {say(433)}},
};
// The held item only picks the number given to force. Neither row sets a flag or changes the view,
// so the door stays locked either way.
constexpr Hotspot kRows156[] = {
    {"locked handle", box(10, 832, 10, 626), holding("screwdriver"), {force(297)}},
    {"locked handle", box(12, 834, 10, 630), notHolding("screwdriver"), {force(294)}},
};
constexpr Hotspot kRows157[] = {
    {"corner", box(0, 1024, 4, 634), kAlways, {say(435)}},
};
// A row holds a single rectangle, so three crates with the same message take three rows.
constexpr Hotspot kRows158[] = {
    {"crate", box(100, 466, 20, 564), kAlways, {say(436)}},
    {"crate", box(550, 850, 20, 582), kAlways, {say(436)}},
    {"crate", box(0, 48, 30, 546), kAlways, {say(436)}},
    {"floor", box(14, 952, 546, 640), kAlways, {say(437)}},
};
constexpr Hotspot kRows159[] = {
    {"floor", box(320, 1024, 494, 640), kAlways, {say(437)}},
    {"table", box(434, 948, 4, 418), kAlways, {say(438)}},
    {"bowl", box(108, 344, 86, 280), kAlways, {say(439)}},
};
// Steps are listed in order: the stew has its sound first and then message 473, the pot has a
// sound alone.
constexpr Hotspot kRows160[] = {
    {"boiling pot", box(0, 348, 100, 540), kAlways, {play("core/waterboil.wav")}},
    {"stew", box(704, 1024, 118, 496), kAlways, {play("core/eating.wav"), say(473)}},
};

// The patch is centred on the flour hotspot of kRows161: x from 700 to 836 and y from 172 to 302
// give the centre (768, 237). Move both together.
constexpr Overlay kOverlays161[] = {
    patch(1, found("flour"), "overview_68.jpg", 110, 110, 768, 237),
};
// These rows have no conditions, so the flour spot still leads to 165 after the flour is taken;
// there the overlay and the rows show the change. All nine targets return to 161.
constexpr Hotspot kRows161[] = {
    {"safe", box(154, 248, 410, 614), kAlways, {goTo(162)}},
    {"flour", box(700, 836, 172, 302), kAlways, {goTo(165)}},
    {"cabinet", box(248, 386, 318, 410), kAlways, {goTo(215)}},
    {"shelf", box(804, 1020, 0, 168), kAlways, {goTo(167)}},
    {"sack", box(960, 1022, 322, 460), kAlways, {goTo(168)}},
    {"barrel", box(698, 816, 320, 606), kAlways, {goTo(169)}},
    {"sink", box(354, 630, 210, 308), kAlways, {goTo(170)}},
    {"shelf", box(0, 158, 240, 352), kAlways, {goTo(171)}},
    {"hooks", box(60, 246, 26, 150), kAlways, {goTo(172)}},
};
// The flag set by checkKitchenSafe chooses the target: the dials (163) while it is clear, the open
// safe (164) afterwards. The conditions are opposites, so a solved safe skips the dials.
constexpr Hotspot kRows162[] = {
    {"safe", box(248, 664, 8, 626), isClear(F::pov2SafeUnlocked), {goTo(163)}},
    {"safe", box(252, 666, 8, 628), isSet(F::pov2SafeUnlocked), {goTo(164)}},
    {"wall", box(700, 818, 0, 558), kAlways, {say(440)}},
    {"wall", box(0, 132, 0, 608), kAlways, {say(440)}},
};

// The open safe: the money below, the hidden writing above that the flour shows.
constexpr Overlay kOverlays164[] = {
    patch(1, found("money"), "overview_70.jpg", 600, 260, 561, 476),
    patch(2, isClear(F::pianoSequenceFound), "overview_71.jpg", 540, 250, 626, 151),
};
// Using the flour on the wall sets pianoSequenceFound. That ends both safe wall rows, removes
// overlay 2 and its entry message's condition, and brings in the written tune row, which leads to
// 217. Without the flour in hand the same wall only gives force(341). The three wall conditions
// exclude each other, so keep them in step when changing one.
constexpr Hotspot kRows164[] = {
    {"money", box(198, 924, 312, 640), notFound("money"), {pickup("money")}},
    {"safe wall", box(104, 1004, 10, 624), {holding("flour"), isClear(F::pianoSequenceFound)},
     {setFlag(F::pianoSequenceFound, 1)}},
    {"written tune", box(342, 910, 16, 286), isSet(F::pianoSequenceFound), {goTo(217)}},
    {"safe wall", box(348, 910, 16, 290), {notHolding("flour"), isClear(F::pianoSequenceFound)},
     {force(341)}},
    {"safe door", box(92, 332, 10, 302), kAlways, {say(436)}},
};

// Tests found, not holding, so the changed shelf stays when the flour is not in hand. The centre
// (745, 450) is again that of the flour box below.
constexpr Overlay kOverlays165[] = {
    patch(1, found("flour"), "overview_67.jpg", 300, 220, 745, 450),
};
// The flour row ends on the same condition that starts the overlay, so the picture and the hotspot
// change together.
constexpr Hotspot kRows165[] = {
    {"flour", box(586, 904, 330, 570), notFound("flour"), {pickup("flour")}},
    {"shelf", box(302, 614, 78, 466), kAlways, {say(442)}},
    {"floor", box(88, 316, 430, 640), kAlways, {say(437)}},
};
constexpr Hotspot kRows167[] = {
    {"shelf", box(2, 1024, 68, 586), kAlways, {say(435)}},
};
constexpr Hotspot kRows168[] = {
    {"sack", box(56, 1024, 278, 492), kAlways, {say(443)}},
};
constexpr Hotspot kRows169[] = {
    {"floor", box(28, 1024, 528, 640), kAlways, {say(437)}},
    {"barrel", box(326, 664, 44, 550), kAlways, {say(436)}},
    {"crate", box(0, 282, 0, 524), kAlways, {say(436)}},
    {"crate", box(746, 1024, 68, 542), kAlways, {say(436)}},
};
// The worktop lies on both sides of the sink and so takes two rows with one message.
constexpr Hotspot kRows170[] = {
    {"tap", box(374, 690, 110, 374), kAlways, {play("core/water.wav")}},
    {"worktop", box(0, 364, 174, 640), kAlways, {say(445)}},
    {"worktop", box(698, 1024, 156, 640), kAlways, {say(445)}},
    {"sink", box(446, 672, 420, 626), kAlways, {say(446)}},
};
constexpr Hotspot kRows171[] = {
    {"shelf", box(200, 642, 122, 510), kAlways, {say(435)}},
};
constexpr Hotspot kRows172[] = {
    {"hooks", box(616, 1024, 202, 590), kAlways, {say(447)}},
};

// Once the paper is found both conditions hold, and both patches are set, each in its own slot.
// The second adds to the first and does not replace it.
constexpr Overlay kOverlays215[] = {
    patch(1, isSet(F::cabinetOpen), "overview_74.jpg", 816, 500, 436, 390),
    patch(2, {isSet(F::cabinetOpen), found("paper")}, "overview_75.jpg", 804, 490, 446, 395),
};
// The paper can be taken only after the cabinet is open. While it is closed, the held item
// decides: the crowbar opens it, the hammer gives 469, anything else 470. The last row must
// exclude each tool that has a row of its own, so a new tool also needs a notHolding there.
constexpr Hotspot kRows215[] = {
    {"paper", box(280, 574, 278, 588), {isSet(F::cabinetOpen), notFound("paper")},
     {pickup("paper")}},
    {"cabinet", box(112, 806, 158, 618), {isClear(F::cabinetOpen), holding("crowbar")},
     {setFlag(F::cabinetOpen, 1), play("core/opendrawer.wav")}},
    {"cabinet", box(126, 864, 112, 506), {isClear(F::cabinetOpen), holding("hammer")}, {say(469)}},
    {"cabinet", box(106, 884, 88, 528),
     {isClear(F::cabinetOpen), notHolding("crowbar"), notHolding("hammer")}, {say(470)}},
};
// The hall door leaves this table: 122 is not among the views below.
constexpr Hotspot kRows216[] = {
    {"hall door", box(230, 708, 8, 630), kAlways, {goTo(122)}},
    {"window", box(742, 1024, 214, 566), kAlways, {say(471)}},
};

// The right arrows run 152, 216, 161 and back to 152, and the left arrows run the other way, so a
// change to one neighbour needs the matching change in the other. Close-ups give a back view
// instead; 164 returns to 162, not to the dials. Designated initializers must follow the order of
// ViewDef's members, and omitted members keep their defaults.
constexpr ViewDef kViews[] = {
    {.number = 152, .area = Area::Kitchen, .controls = Controls::Arrows, .left = 161,
     .right = 216, .entryMessage = 432, .rows = kRows152},
    {.number = 154, .area = Area::Kitchen, .back = 152, .rows = kRows154},
    {.number = 155, .area = Area::Kitchen, .back = 152, .rows = kRows155},
    {.number = 156, .area = Area::Kitchen, .back = 152, .rows = kRows156},
    {.number = 157, .area = Area::Kitchen, .back = 152, .entryMessage = 434, .rows = kRows157},
    {.number = 158, .area = Area::Kitchen, .back = 152, .rows = kRows158},
    {.number = 159, .area = Area::Kitchen, .back = 152, .rows = kRows159},
    {.number = 160, .area = Area::Kitchen, .back = 152, .rows = kRows160},
    {.number = 161, .area = Area::Kitchen, .controls = Controls::Arrows, .left = 216,
     .right = 152, .overlays = kOverlays161, .rows = kRows161},
    {.number = 162, .area = Area::Kitchen, .back = 161, .entryMessage = 441, .rows = kRows162},
    {.number = 164, .area = Area::Kitchen, .back = 162, .entryMessage = 288,
     .entryWhen = isClear(F::pianoSequenceFound), .overlays = kOverlays164, .rows = kRows164},
    {.number = 165, .area = Area::Kitchen, .back = 161, .overlays = kOverlays165,
     .rows = kRows165},
    {.number = 167, .area = Area::Kitchen, .back = 161, .rows = kRows167},
    {.number = 168, .area = Area::Kitchen, .back = 161, .rows = kRows168},
    {.number = 169, .area = Area::Kitchen, .back = 161, .rows = kRows169},
    {.number = 170, .area = Area::Kitchen, .back = 161, .rows = kRows170},
    {.number = 171, .area = Area::Kitchen, .back = 161, .rows = kRows171},
    {.number = 172, .area = Area::Kitchen, .back = 161, .rows = kRows172},
    {.number = 215, .area = Area::Kitchen, .back = 161, .overlays = kOverlays215,
     .rows = kRows215},
    {.number = 216, .area = Area::Kitchen, .controls = Controls::Arrows, .left = 152,
     .right = 161, .rows = kRows216},
    {.number = 217, .area = Area::Kitchen, .back = 164, .entryMessage = 449},
};

}  // namespace

// The span points into a constexpr array with static storage, so it stays valid for the whole run.
std::span<const ViewDef> kitchenViews() { return kViews; }

}  // namespace dv::rooms
