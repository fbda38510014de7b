// The hall's fourth side (view 131) and the close-ups of the poker things, the
// moose, the inside of the piano and the chimney with the window handle.
#include "rooms/catalogue.h"

namespace dv::rooms {
namespace {

using F = Flag;

// Some rectangles overlap, so the order counts. The corner stands before the third stairs row, and
// a tap at 636, 400 opens view 108, not 106; in the same way the tables win over those stairs at
// 490, 500.
constexpr Hotspot kRows131[] = {
    {"stairs", box(678, 1020, 2, 202), kAlways, {goTo(106)}},
    {"corner", box(632, 1020, 352, 602), kAlways, {goTo(108)}},
    {"tables", box(208, 498, 416, 636), kAlways, {goTo(107)}},
    {"moose", box(192, 364, 152, 398), kAlways, {goTo(133)}},
    {"lamp", box(12, 116, 278, 430), kAlways, {lightCigar()}},
    {"candle", box(374, 430, 272, 376), kAlways, {lightCigar()}},
    {"floor", box(0, 176, 540, 640), kAlways, {say(382)}},
    {"lamp", box(564, 654, 0, 92), kAlways, {lightCigar()}},
    {"lamp", box(946, 1024, 252, 368), kAlways, {lightCigar()}},
    {"stairs", box(578, 774, 182, 336), kAlways, {goTo(106)}},
    {"stairs", box(484, 640, 276, 630), kAlways, {goTo(106)}},
};

// The poker things and the hammer are picked up without a found test: a second
// tap there is taken quietly.
constexpr Overlay kOverlays132[] = {
    patch(1, found("pokerchips"), "overview_93.jpg", 300, 240, 220, 450),
    patch(2, found("pokercards"), "overview_94.jpg", 280, 180, 751, 172),
};
// The lamp here gives a message and does not call lightCigar, unlike the lamps of view 131.
constexpr Hotspot kRows132[] = {
    {"lamp", box(868, 1024, 0, 120), kAlways, {say(396)}},
    {"poker chips", box(0, 446, 248, 640), kAlways, {pickup("pokerchips")}},
    {"poker cards", box(598, 904, 70, 274), kAlways, {pickup("pokercards")}},
};

// The moose: its back button resets the counter, so the presses count only
// within one visit.
constexpr Hotspot kRows133[] = {
    {"back", kBackRect, kAlways, {setFlag(F::mooseCounter, 0), goTo(131)}},
    {"moose", box(428, 510, 262, 338), isSet(F::paperPulled), {call(Named::MoosePress)}},
    {"candle", box(814, 946, 200, 430), holding("cigarunlit"), {replace("cigarunlit", "cigarlit")}},
    {"candle", box(814, 946, 200, 430), notHolding("cigarunlit"), {}},
};

constexpr Overlay kOverlays134[] = {fullOverlay(1, found("hammer"), "overview_10.jpg")};
constexpr Hotspot kRows134[] = {
    {"hammer", box(224, 466, 276, 436), kAlways, {pickup("hammer")}},
    {"moose", box(716, 1024, 64, 610), kAlways, {say(381)}},
};

// The conditions exclude one another, so at most one picture is laid over the view: none while the
// piano is open and neither item is found, the third after the shotgun, the second after both.
constexpr Overlay kOverlays144[] = {
    fullOverlay(1, isClear(F::pianoOpen), "overview_72.jpg"),
    fullOverlay(2, {isSet(F::pianoOpen), found("crowbar"), found("shotgun")}, "overview_73.jpg"),
    fullOverlay(3, {isSet(F::pianoOpen), found("shotgun"), notFound("crowbar")},
                "overview_76.jpg"),
};
// Both items share one rectangle and come out in a fixed order, since the crowbar's row holds only
// after the shotgun is found. With the piano open, taps at 820, 300 take the shotgun, then the
// crowbar, and then reach the strings and message 405.
constexpr Hotspot kRows144[] = {
    {"crowbar", box(226, 840, 76, 390), {isSet(F::pianoOpen), found("shotgun"), notFound("crowbar")},
     {pickup("crowbar")}},
    {"shotgun", box(226, 840, 76, 390),
     {isSet(F::pianoOpen), notFound("crowbar"), notFound("shotgun")}, {pickup("shotgun")}},
    {"strings", box(176, 708, 498, 636), isSet(F::pianoOpen), {say(405)}},
    {"strings", box(436, 790, 398, 532), isSet(F::pianoOpen), {say(405)}},
    {"strings", box(806, 890, 252, 422), isSet(F::pianoOpen), {say(405)}},
    {"piano", box(808, 962, 396, 628), kAlways, {say(403)}},
    {"lid", box(22, 406, 270, 584), isClear(F::pianoOpen), {say(404)}},
    {"lid", box(302, 822, 142, 424), isClear(F::pianoOpen), {say(404)}},
};

// The hammer narrows the area that answers: 150, 200 gives message 410 without it and matches no
// row with it.
constexpr Hotspot kRows148[] = {
    {"loose bricks", box(236, 768, 284, 560), holding("hammer"), {goTo(149)}},
    {"bricks", box(100, 808, 166, 608), notHolding("hammer"), {say(410)}},
};

constexpr Overlay kOverlays149[] = {fullOverlay(1, found("windowhandle"), "overview_35.jpg")};
constexpr Hotspot kRows149[] = {
    {"window handle", box(572, 668, 370, 472), kAlways, {pickup("windowhandle")}},
};

// View 133 keeps .back at 0 so that its own back row can reset mooseCounter; a shared back button
// would be tested first and skip the reset. View 149 goes back to 123, past the chimney view 148
// that led to it.
constexpr ViewDef kViews[] = {
    {.number = 131, .controls = Controls::Arrows, .left = 1, .right = 96, .rows = kRows131},
    {.number = 132, .back = 109, .overlays = kOverlays132, .rows = kRows132},
    {.number = 133, .back = 0, .entryMessage = 381, .rows = kRows133},
    {.number = 134, .back = 131, .entryMessage = 392, .overlays = kOverlays134, .rows = kRows134},
    {.number = 144, .back = 117, .overlays = kOverlays144, .rows = kRows144},
    {.number = 148, .back = 123, .entryMessage = 409, .rows = kRows148},
    {.number = 149, .back = 123, .entryMessage = 430, .overlays = kOverlays149, .rows = kRows149},
};

}  // namespace

std::span<const ViewDef> hallSideViews() { return kViews; }

}  // namespace dv::rooms
