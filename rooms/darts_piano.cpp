// The piano keyboard (view 118) and the dartboard (view 128).
#include "rooms/catalogue.h"

namespace dv::rooms {
namespace {

using F = Flag;

// Each key plays its note, then moves the tune: C always starts it, the next
// notes of C, D sharp, E, F sharp, G advance it in turn, anything else resets it.
constexpr Hotspot key(const char* note, Rect rect, const char* sound, Step effect) {
    // Builds an unconditional row; the note name serves as its label.
    return {note, rect, kAlways, {play(sound), effect}};
}
constexpr Step kReset = call(Named::TuneReset);
// Several boxes together cover one key's drawn shape, and where boxes overlap the earlier row
// wins: (60, 320) lies in a B box and a C box and plays B. The shared controls come before all of
// these, so (705, 550) goes back although a G box contains it. The number given to TuneAdvance is
// the note's place in the tune with C as the first, so all boxes of a note must carry the same
// one.
constexpr Hotspot kRows118[] = {
    key("B", box(4, 104, 88, 268), "core/b.wav", kReset),
    key("B", box(110, 138, 80, 220), "core/b.wav", kReset),
    key("B", box(140, 174, 62, 148), "core/b.wav", kReset),
    key("B", box(100, 124, 136, 242), "core/b.wav", kReset),
    key("B", box(2, 44, 236, 402), "core/b.wav", kReset),
    key("B", box(48, 98, 258, 296), "core/b.wav", kReset),
    key("B", box(46, 74, 296, 346), "core/b.wav", kReset),
    key("B", box(2, 46, 572, 602), "core/b.wav", kReset),
    key("B", box(0, 26, 530, 578), "core/b.wav", kReset),
    key("B", box(0, 22, 384, 532), "core/b.wav", kReset),
    key("C", box(30, 156, 428, 602), "core/c.wav", call(Named::TuneStart)),
    key("C", box(30, 168, 296, 446), "core/c.wav", call(Named::TuneStart)),
    key("C", box(104, 178, 198, 304), "core/c.wav", call(Named::TuneStart)),
    key("C", box(170, 200, 286, 354), "core/c.wav", call(Named::TuneStart)),
    key("C", box(160, 190, 128, 276), "core/c.wav", call(Named::TuneStart)),
    key("C", box(194, 226, 108, 176), "core/c.wav", call(Named::TuneStart)),
    key("C", box(196, 212, 170, 220), "core/c.wav", call(Named::TuneStart)),
    key("C sharp", box(196, 252, 222, 288), "core/c_sharp.wav", kReset),
    key("C sharp", box(224, 270, 88, 222), "core/c_sharp.wav", kReset),
    key("C sharp", box(254, 294, 72, 146), "core/c_sharp.wav", kReset),
    key("D", box(168, 300, 360, 616), "core/d.wav", kReset),
    key("D", box(206, 320, 296, 362), "core/d.wav", kReset),
    key("D", box(262, 304, 236, 298), "core/d.wav", kReset),
    key("D", box(280, 314, 196, 238), "core/d.wav", kReset),
    key("D", box(294, 326, 128, 194), "core/d.wav", kReset),
    key("D", box(310, 338, 102, 134), "core/d.wav", kReset),
    key("D sharp", box(308, 372, 234, 294), "core/d_sharp.wav", call(Named::TuneAdvance, 2)),
    key("D sharp", box(322, 378, 164, 236), "core/d_sharp.wav", call(Named::TuneAdvance, 2)),
    key("D sharp", box(346, 390, 70, 164), "core/d_sharp.wav", call(Named::TuneAdvance, 2)),
    key("E", box(326, 448, 298, 598), "core/e.wav", call(Named::TuneAdvance, 3)),
    key("E", box(302, 350, 360, 606), "core/e.wav", call(Named::TuneAdvance, 3)),
    key("E", box(396, 452, 90, 304), "core/e.wav", call(Named::TuneAdvance, 3)),
    key("E", box(384, 416, 170, 314), "core/e.wav", call(Named::TuneAdvance, 3)),
    key("F", box(442, 570, 298, 598), "core/f.wav", kReset),
    key("F", box(460, 526, 92, 308), "core/f.wav", kReset),
    key("F sharp", box(528, 576, 78, 294), "core/f_sharp.wav", call(Named::TuneAdvance, 4)),
    key("F sharp", box(568, 592, 200, 300), "core/f_sharp.wav", call(Named::TuneAdvance, 4)),
    key("G", box(572, 688, 294, 614), "core/g.wav", call(Named::TuneAdvance, 5)),
    key("G", box(674, 714, 368, 594), "core/g.wav", call(Named::TuneAdvance, 5)),
    key("G", box(592, 636, 152, 290), "core/g.wav", call(Named::TuneAdvance, 5)),
    key("G", box(580, 620, 72, 186), "core/g.wav", call(Named::TuneAdvance, 5)),
    key("broken keys", box(630, 1024, 70, 294), "core/broken.wav", kReset),
    key("broken keys", box(686, 1024, 286, 376), "core/broken.wav", kReset),
    key("broken keys", box(718, 1024, 376, 594), "core/broken.wav", kReset),
};

// The patch covers x 544 to 746 and y 134 to 322, which encloses the stuck dart's tap box. After
// the win the second overlay's condition holds, and taking the knife makes the third hold as well,
// hence the separate slots.
constexpr Overlay kOverlays128[] = {
    patch(1, found("dartboarddart"), "overview_40.jpg", 202, 188, 645, 228),
    fullOverlay(2, isSet(F::wonDarts), "overview_52.jpg"),
    fullOverlay(3, {isSet(F::wonDarts), found("knife")}, "overview_53.jpg"),
};
// The small targets stand before the board, whose boxes contain them. A tap at (600, 230) takes
// the stuck dart first; once that is marked found its row no longer holds, and the same tap
// reaches the board. The two board rows exclude each other through "threedarts": with all three
// darts a tap throws, otherwise it shows message 326. After the win neither holds, which leaves
// the knife as the one row still to answer.
constexpr Hotspot kRows128[] = {
    {"stuck dart", box(578, 686, 182, 278), notFound("dartboarddart"),
     {markFound("dartboarddart"), call(Named::AddDart)}},
    {"knife", box(330, 594, 172, 374), {isSet(F::wonDarts), notFound("knife")}, {pickup("knife")}},
    {"dartboard", box(212, 754, 48, 586), {found("threedarts"), isClear(F::wonDarts)},
     {call(Named::ThrowDart)}},
    {"dartboard", box(210, 754, 44, 588), {notFound("threedarts"), isClear(F::wonDarts)},
     {force(326)}},
};

constexpr Rect kMarks128[] = {box(450, 514, 285, 349)};  // the bullseye

// The darts from the board and the fireplace are recorded as hidden marker items, the one from the
// safe as a flag, so the list mixes both kinds of test.
constexpr Requirement kRequirements[] = {
    {isSet(F::wonDarts), {found("dartboarddart"), found("fireplacedart"), isSet(F::safeDartFound)}},
};

// Fields left out take the ViewDef defaults: both views belong to the hall and have a back button,
// and their non-zero `back` makes controlRows() answer it. Designated initialisers must keep the
// order in which the struct declares its fields.
constexpr ViewDef kViews[] = {
    {.number = 118, .back = 117, .rows = kRows118},
    {.number = 128, .back = 122, .overlays = kOverlays128, .rows = kRows128,
     .onShow = OnShow::Darts, .marks = kMarks128},
};

}  // namespace

// The span points at a constant array that lives as long as the program, as the catalogue's index
// requires.
std::span<const ViewDef> dartsAndPianoViews() { return kViews; }

// This is the single definition of the function, so a requirement that concerns another area's
// state also belongs in the array above.
std::span<const Requirement> stateRequirements() { return kRequirements; }

}  // namespace dv::rooms
