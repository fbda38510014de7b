// The hall: views 1, 96 and 122 of its ring and their close-ups (98–130, without
// the piano keys and the dartboard, which have their own file).
#include "rooms/catalogue.h"

namespace dv::rooms {
namespace {

using F = Flag;

// ---- view 1: the bar, where the game starts and the fire burns
constexpr Rect kPoster1 = box(476, 586, 114, 218);
// The poster's WANTED, drawn across it a fifth of the way down.
constexpr Rect kMarks1[] = {box(486, 576, 124, 146)};
// box() takes both x bounds, then both y bounds. While fireTimerState is 1, the left wall,
// cupboard and tables stop answering and the fire takes over that side: a tap at (200, 200)
// normally opens view 105, but during the fire it forces message 321, or runs scene 3 when the
// extinguisher is held. The poster, mirror, window and counter stay open throughout. The arrows
// are tested before these rows, so a tap at (60, 400) still turns the view.
constexpr Hotspot kRows1[] = {
    {"poster", kPoster1, kAlways, {goTo(99)}},
    {"mirror", box(798, 922, 106, 252), kAlways, {goTo(101)}},
    {"window", box(596, 794, 110, 316), kAlways, {goTo(98)}},
    {"bar counter", box(694, 898, 324, 482), kAlways, {goTo(102)}},
    {"left wall", box(156, 470, 124, 354), notEquals(F::fireTimerState, 1), {goTo(105)}},
    {"cupboard", box(2, 150, 130, 360), notEquals(F::fireTimerState, 1), {goTo(104)}},
    {"tables", box(34, 396, 362, 540), notEquals(F::fireTimerState, 1), {goTo(103)}},
    {"fire", box(0, 470, 116, 538),
     {equals(F::fireTimerState, 1), notHolding("fireextinguisher")}, {force(321)}},
    {"fire", box(0, 470, 116, 536), {equals(F::fireTimerState, 1), holding("fireextinguisher")},
     {scene(3)}},
    {"lamp", box(966, 1024, 168, 298), kAlways, {lightCigar()}},
};

// ---- view 96: the hall towards the poker table and the locked door
constexpr Overlay kOverlays96[] = {
    patch(1, found("cigarunlit"), "overview_34.jpg", 84, 246, 82, 493),
    patch(2, kAlways, "overview_37.jpg", 130, 130, 201, 425),
    patch(3, found("fireextinguisher"), "overview_88.jpg", 104, 192, 676, 296),
    patch(4, found("pokercards"), "overview_97.jpg", 46, 64, 339, 458),
    patch(5, found("pokerchips"), "overview_98.jpg", 52, 56, 394, 468),
};
// The poker table's box runs under the left arrow and the audio toggle, which are tested first: a
// tap at (60, 420) turns left, while (300, 500) opens view 109. The floor likewise begins at y
// 480, where the right arrow ends. The boxes of this table do not overlap one another, so their
// order is free.
constexpr Hotspot kRows96[] = {
    {"poker table", box(8, 466, 406, 634), kAlways, {goTo(109)}},
    {"door", box(580, 780, 100, 470), kAlways, {goTo(113)}},
    {"piano", box(790, 1000, 170, 350), kAlways, {goTo(117)}},
    {"shelves", box(230, 430, 90, 300), kAlways, {goTo(120)}},
    {"painting", box(450, 570, 60, 200), kAlways, {goTo(121)}},
    {"lamp", box(30, 110, 40, 150), kAlways, {lightCigar()}},
    {"candle", box(480, 550, 300, 390), kAlways, {lightCigar()}},
    {"lamp", box(880, 970, 40, 150), kAlways, {lightCigar()}},
    {"floor", box(470, 1024, 480, 640), kAlways, {say(394)}},
};

// ---- view 98: the window onto the street
constexpr Hotspot kRows98[] = {
    {"street", box(170, 850, 60, 470), equals(F::gameTimer1State, 0), {scene(1), goTo(98)}},
    {"street", box(170, 850, 60, 470), notEquals(F::gameTimer1State, 0), {goTo(219)}},
    {"window frame", box(0, 1024, 0, 640), kAlways, {say(378)}},
};

// ---- view 99: the poster; its back button starts the opening until it has played
constexpr TextLayer kTexts99[] = {
    {327, Placement::Wrapped, 225, 440, 700, 300, 30, Color{0, 0, 0}},
};
// The lower mark ends at y 394, above the top of the view's label at 440, so the label leaves both
// marks visible.
constexpr Rect kMarks99[] = {box(410, 740, 60, 132), box(492, 658, 328, 394)};  // WANTED, $ 500
// The view has no parent, so the back button is answered here. The two back rows test opposite
// conditions, so exactly one holds: with gameTimer1State at 0 it runs scene 1 and goes to view 98,
// otherwise it returns to view 1. Giving the view a parent would let the shared button answer
// first and skip the scene.
constexpr Hotspot kRows99[] = {
    {"back", kBackRect, equals(F::gameTimer1State, 0), {scene(1), goTo(98)}},
    {"back", kBackRect, notEquals(F::gameTimer1State, 0), {goTo(1)}},
    {"poster", box(200, 950, 40, 430), kAlways, {say(379)}},
};

// ---- view 100: the note with the safe code
constexpr Overlay kOverlays100[] = {fullOverlay(1, found("safecode"), "overview_8.jpg")};
// The safe code lies inside the drawer's box and must stay ahead of it, or the drawer would take
// the tap and the code could not be picked up. The row has no condition, so it keeps answering
// after the find.
constexpr Hotspot kRows100[] = {
    {"safe code", box(390, 640, 220, 420), kAlways, {pickup("safecode")}},
    {"drawer", box(100, 924, 60, 500), kAlways, {say(380)}},
};

// ---- views 101 to 104: the mirror, the counter, the tables and the cupboard
constexpr Hotspot kRows101[] = {
    {"mirror", box(150, 870, 60, 480), kAlways, {say(475)}},
};
// These rows only speak. A tap in the gap between the bottles and the counter, such as (300, 340),
// matches none of them and ends in the error noise.
constexpr Hotspot kRows102[] = {
    {"bottle", box(90, 230, 60, 330), kAlways, {say(383)}},
    {"bottle", box(250, 390, 60, 330), kAlways, {say(383)}},
    {"bottle", box(410, 550, 60, 330), kAlways, {say(383)}},
    {"glasses", box(590, 900, 90, 330), kAlways, {say(382)}},
    {"counter", box(40, 1000, 350, 500), kAlways, {say(384)}},
};
// The cards stop at y 360, where the table begins, so the two boxes share an edge but no area.
constexpr Hotspot kRows103[] = {
    {"cards", box(400, 560, 250, 360), kAlways, {say(242)}},
    {"bottle", box(150, 260, 120, 330), kAlways, {say(383)}},
    {"bottle", box(640, 750, 120, 330), kAlways, {say(383)}},
    {"wine", box(800, 960, 150, 340), kAlways, {say(385)}},
    {"chair", box(60, 330, 360, 520), kAlways, {say(386)}},
    {"table", box(340, 940, 360, 500), kAlways, {say(387)}},
};
// Three boxes stand for the plates, all with message 390, because one box around them would also
// answer in the gaps between them.
constexpr Hotspot kRows104[] = {
    {"lamp", box(450, 570, 40, 170), kAlways, {lightCigar()}},
    {"table", box(120, 900, 400, 500), kAlways, {say(387)}},
    {"wine", box(200, 340, 190, 390), kAlways, {say(385)}},
    {"cupboard", box(620, 900, 120, 390), kAlways, {say(389)}},
    {"plate", box(360, 440, 230, 300), kAlways, {say(390)}},
    {"plate", box(460, 540, 230, 300), kAlways, {say(390)}},
    {"plate", box(360, 540, 310, 380), kAlways, {say(390)}},
};

// ---- view 105: the left wall, with the way to the safe code
constexpr Overlay kOverlays105[] = {fullOverlay(1, found("safecode"), "overview_9.jpg")};
// The drawer is the way to view 100 and its safe code. View 1 leads here only while its fire is
// not burning. The two wine boxes differ: the left one plays the sound and speaks, the right one
// only plays the sound. The door is split into two boxes with a strip at y 320–330 that does not
// answer.
constexpr Hotspot kRows105[] = {
    {"drawer", box(420, 620, 330, 470), kAlways, {goTo(100)}},
    {"cupboard", box(640, 900, 100, 320), kAlways, {say(389)}},
    {"table", box(150, 410, 360, 500), kAlways, {say(387)}},
    {"chair", box(910, 1020, 250, 500), kAlways, {say(386)}},
    {"wine", box(180, 260, 160, 340), kAlways, {play("core/wineopen.wav"), say(385)}},
    {"picture", box(280, 400, 40, 180), kAlways, {say(391)}},
    {"door", box(30, 150, 60, 320), kAlways, {say(294)}},
    {"door", box(30, 150, 330, 510), kAlways, {say(294)}},
    {"plate", box(430, 510, 240, 310), kAlways, {say(390)}},
    {"plate", box(520, 600, 240, 310), kAlways, {say(390)}},
    {"plate", box(430, 600, 170, 230), kAlways, {say(390)}},
    {"lamp", box(460, 580, 20, 150), kAlways, {lightCigar()}},
    {"wine", box(270, 350, 200, 340), kAlways, {play("core/wineopen.wav")}},
};

// ---- view 106: the staircase and the door to the upper room
constexpr Hotspot kRows106[] = {
    {"lamp", box(160, 260, 60, 190), kAlways, {lightCigar()}},
    {"lamp", box(770, 870, 60, 190), kAlways, {lightCigar()}},
    {"door", box(370, 660, 80, 500), equals(F::gameTimer1State, 0), {scene(1), goTo(98)}},
    {"door", box(370, 660, 80, 500), notEquals(F::gameTimer1State, 0), {goTo(173)}},
    {"door", box(40, 300, 210, 520), kAlways, {force(294)}},
    {"door", box(730, 990, 210, 500), kAlways, {force(294)}},
};

// ---- views 107 and 108: the tables by the stairs and the corner
constexpr Hotspot kRows107[] = {
    {"bottle", box(120, 230, 120, 320), kAlways, {say(383)}},
    {"counter", box(40, 500, 340, 500), kAlways, {say(384)}},
    {"counter", box(520, 980, 340, 500), kAlways, {say(384)}},
    {"bottle", box(400, 500, 120, 320), kAlways, {say(383)}},
    {"bottle", box(600, 700, 120, 320), kAlways, {say(383)}},
    {"glasses", box(760, 960, 150, 320), kAlways, {say(382)}},
};
// The lamp is the one row that does more than speak; it uses the same lightCigar() steps as the
// other lamps and candles of the hall.
constexpr Hotspot kRows108[] = {
    {"lamp", box(470, 570, 30, 160), kAlways, {lightCigar()}},
    {"barrel", box(60, 300, 250, 500), kAlways, {say(393)}},
    {"barrel", box(740, 980, 250, 500), kAlways, {say(393)}},
    {"bottle", box(330, 420, 200, 360), kAlways, {say(383)}},
    {"glasses", box(430, 600, 250, 360), kAlways, {say(382)}},
    {"counter", box(320, 700, 380, 500), kAlways, {say(384)}},
    {"bottle", box(620, 710, 200, 360), kAlways, {say(383)}},
    {"bottle", box(130, 220, 60, 220), kAlways, {say(383)}},
};

// ---- view 109: the poker table
constexpr Overlay kOverlays109[] = {
    patch(1, found("cigarunlit"), "overview_24.jpg", 108, 136, 486, 128),
    patch(2, isClear(F::paperPulled), "overview_38.jpg", 246, 166, 759, 211),
    patch(3, found("pokerchips"), "overview_95.jpg", 116, 60, 318, 368),
    patch(4, found("pokercards"), "overview_96.jpg", 102, 58, 433, 341),
};
// The second chair overlaps the first table box at x 560–620, y 430–500, and wins there because it
// comes earlier: a tap at (600, 450) opens view 112 instead of saying 396. The cigar box and paper
// rows have no condition, so their close-ups can still be opened after the cigar is taken or the
// paper is pulled. The floor stops at x 690, just short of the back button at 700.
constexpr Hotspot kRows109[] = {
    {"cigar box", box(430, 542, 60, 196), kAlways, {goTo(110)}},
    {"paper", box(636, 882, 128, 294), kAlways, {goTo(111)}},
    {"cards and chips", box(250, 490, 300, 420), kAlways, {goTo(132)}},
    {"chair", box(40, 230, 200, 500), kAlways, {goTo(112)}},
    {"chair", box(560, 900, 330, 500), kAlways, {goTo(112)}},
    {"glasses", box(250, 400, 140, 280), kAlways, {say(382)}},
    {"bottle", box(120, 220, 40, 190), kAlways, {say(383)}},
    {"bottle", box(900, 1000, 40, 190), kAlways, {say(383)}},
    {"table", box(250, 620, 430, 520), kAlways, {say(396)}},
    {"table", box(140, 240, 510, 540), kAlways, {say(396)}},
    {"table", box(560, 620, 210, 320), kAlways, {say(396)}},
    {"wall", box(0, 1024, 0, 40), kAlways, {say(397)}},
    {"floor", box(130, 690, 540, 640), kAlways, {say(397)}},
};

// ---- views 110 to 112: the cigar box, the stuck paper, the chairs
constexpr Overlay kOverlays110[] = {fullOverlay(1, found("cigarunlit"), "overview_25.jpg")};
// The pictures of views 96, 109 and 110 all test the same find, so the cigar changes in the wide
// view, at the table and in the close-up together. A new name for the item has to be changed in
// all of them.
constexpr Hotspot kRows110[] = {
    {"cigar", box(330, 700, 220, 420), kAlways, {pickup("cigarunlit")}},
};
// The opposite test to view 109's, which draws its paper patch while paperPulled is clear. Both
// must follow the same flag, or the close-up and the table would disagree.
constexpr Overlay kOverlays111[] = {fullOverlay(1, isSet(F::paperPulled), "overview_54.jpg")};
// The knife row comes first because its box lies inside the larger paper box. With the knife held,
// a tap at (500, 300) sets paperPulled and says 429, while (280, 300) misses the inner box and
// still says 428. Once the flag is set, only the last paper row remains, with a slightly narrower
// box, so (280, 300) then matches nothing.
constexpr Hotspot kRows111[] = {
    {"paper", box(380, 640, 200, 420), {holding("knife"), isClear(F::paperPulled)},
     {setFlag(F::paperPulled, 1), say(429)}},
    {"table", box(60, 960, 440, 600), kAlways, {say(396)}},
    {"paper", box(260, 760, 120, 430), isClear(F::paperPulled), {say(428)}},
    {"paper", box(300, 720, 160, 430), isSet(F::paperPulled), {say(429)}},
};
// Both chairs of view 109 lead to this one close-up, so nothing here can depend on which of them
// was tapped.
constexpr Hotspot kRows112[] = {
    {"bottle", box(120, 260, 60, 300), kAlways, {say(383)}},
    {"seat", box(300, 700, 200, 500), kAlways, {say(384)}},
    {"table", box(740, 1000, 60, 400), kAlways, {say(396)}},
};

// ---- views 113 to 116: the locked door, its lock, under it, behind it
constexpr Overlay kOverlays113[] = {
    patch(1, isSet(F::paperPlaced), "overview_81.jpg", 1024, 174, 512, 553),
    fullOverlay(2, isSet(F::doorUnlocked), "overview_83.jpg"),
};
// The flag and the key split these rows into three states. Locked without the key, the gap leads
// to view 115 and the lock and handle to view 114. Locked with the key held, a tap on the lock or
// anywhere in the door's box unlocks it. Once unlocked, only the doorway answers and leads to view
// 116. A tap at (400, 550) thus opens 115, unlocks the door or opens 116 in turn. The gap row must
// keep its key test, since it comes before the door row and would take that tap.
constexpr Hotspot kRows113[] = {
    {"gap under the door", box(150, 880, 470, 640),
     {isClear(F::doorUnlocked), notHolding("key")}, {goTo(115)}},
    {"lock", box(600, 720, 260, 380), {holding("key"), isClear(F::doorUnlocked)},
     {setFlag(F::doorUnlocked, 1), play("core/doorunlock.wav")}},
    {"door", box(58, 800, 2, 606), {holding("key"), isClear(F::doorUnlocked)},
     {setFlag(F::doorUnlocked, 1), play("core/doorunlock.wav")}},
    {"doorway", box(150, 880, 20, 620), isSet(F::doorUnlocked), {goTo(116)}},
    {"lock", box(600, 720, 260, 380), {isClear(F::doorUnlocked), notHolding("key")}, {goTo(114)}},
    {"handle", box(540, 600, 280, 360), {isClear(F::doorUnlocked), notHolding("key")},
     {goTo(114)}},
};
// The two conditions are independent and may hold together, so each overlay has a slot of its own:
// one changes the whole picture, the other patches a single object.
constexpr Overlay kOverlays114[] = {
    fullOverlay(1, isSet(F::keyDropped), "overview_84.jpg"),
    patch(2, found("fireextinguisher"), "overview_87.jpg", 110, 200, 860, 330),
};
// With the screwdriver held, the outcome depends on the paper: if it lies under the door, the key
// drops and keyDropped is set; if not, message 322 is forced and no flag changes. View 115 needs
// both flags before it gives the key. Without the screwdriver, the small keyhole box must precede
// the lock plate around it: (400, 300) says 398, (200, 100) says 399. Those two rows end once the
// key has dropped.
constexpr Hotspot kRows114[] = {
    {"keyhole", box(90, 714, 6, 636), {holding("screwdriver"), isSet(F::paperPlaced)},
     {setFlag(F::keyDropped, 1), play("core/keydrop.wav"), say(323)}},
    {"keyhole", box(90, 714, 6, 636), {holding("screwdriver"), isClear(F::paperPlaced)},
     {force(322)}},
    {"keyhole", box(300, 500, 200, 440), {notHolding("screwdriver"), isClear(F::keyDropped)},
     {say(398)}},
    {"lock plate", box(120, 690, 30, 620), {notHolding("screwdriver"), isClear(F::keyDropped)},
     {say(399)}},
};
// The picture follows paperPlaced alone, so it looks the same before and after the key drops, and
// returns to the plain one when taking the key clears the flag.
constexpr Overlay kOverlays115[] = {fullOverlay(1, isSet(F::paperPlaced), "overview_82.jpg")};
// The middle of the key puzzle, played in two visits. Tapping with the paper held removes it from
// the inventory and sets paperPlaced. After the screwdriver has set keyDropped in view 114, a tap
// here picks up the key, runs the return-paper step and clears paperPlaced. Between the two
// visits, the last row says 400. Clearing the flag stops the key row from answering a second time.
constexpr Hotspot kRows115[] = {
    {"gap under the door", box(4, 1018, 6, 626), {present("paper"), holding("paper")},
     {remove("paper"), setFlag(F::paperPlaced, 1)}},
    {"gap under the door", box(4, 1018, 6, 626), {isSet(F::paperPlaced), isSet(F::keyDropped)},
     {pickup("key"), call(Named::ReturnPaper), setFlag(F::paperPlaced, 0)}},
    {"paper", box(100, 920, 300, 600), {isSet(F::paperPlaced), isClear(F::keyDropped)},
     {say(400)}},
};
// The patch covers exactly the extinguisher's tap box: 200 wide around x 400 is 300–500, and 370
// high around y 335 is 150–520. Move one and the other has to follow.
constexpr Overlay kOverlays116[] = {
    patch(1, found("fireextinguisher"), "overview_86.jpg", 200, 370, 400, 335),
};
// The extinguisher can be picked up once; after that its row fails, and as no other row covers the
// spot, a tap at (400, 300) ends in the error noise. The storeroom's box runs beneath the back
// button, which still works because the shared controls are tested first.
constexpr Hotspot kRows116[] = {
    {"fire extinguisher", box(300, 500, 150, 520), notFound("fireextinguisher"),
     {pickup("fireextinguisher")}},
    {"storeroom", box(586, 1024, 0, 640), kAlways, {force(337)}},
    {"shelf", box(20, 290, 60, 400), kAlways, {say(401)}},
    {"floor", box(130, 580, 530, 640), kAlways, {say(397)}},
};

// ---- views 117 to 121: the piano corner, the shelves and the painting
constexpr Overlay kOverlays117[] = {
    patch(1, found("fireextinguisher"), "overview_89.jpg", 100, 190, 90, 300),
};
// Both halves of the keyboard open view 118, which, like view 144 behind the lid, belongs to
// another area table. The piano's body starts at y 460, below the keys, so it takes no tap meant
// for them.
constexpr Hotspot kRows117[] = {
    {"keyboard", box(230, 520, 330, 450), kAlways, {goTo(118)}},
    {"keyboard", box(520, 800, 330, 450), kAlways, {goTo(118)}},
    {"piano lid", box(230, 800, 120, 320), kAlways, {goTo(144)}},
    {"music stand", box(840, 1000, 90, 330), kAlways, {goTo(119)}},
    {"piano", box(150, 900, 460, 620), kAlways, {say(403)}},
};
// Both sheets give the same message, 406; the gap at x 600–620 between them does not answer.
constexpr Hotspot kRows119[] = {
    {"bottle", box(80, 220, 80, 330), kAlways, {say(383)}},
    {"music sheet", box(300, 600, 80, 470), kAlways, {say(406)}},
    {"music sheet", box(620, 920, 80, 470), kAlways, {say(406)}},
};
// Boxes apart from one another, each with only a message, so rows can be added or reordered freely
// as long as new boxes do not overlap these.
constexpr Hotspot kRows120[] = {
    {"bottle", box(120, 220, 60, 250), kAlways, {say(383)}},
    {"bottle", box(260, 360, 60, 250), kAlways, {say(383)}},
    {"bottle", box(660, 760, 60, 250), kAlways, {say(383)}},
    {"bottle", box(800, 900, 60, 250), kAlways, {say(383)}},
    {"glasses", box(120, 480, 290, 460), kAlways, {say(382)}},
    {"glasses", box(540, 900, 290, 460), kAlways, {say(382)}},
    {"shelf", box(100, 920, 470, 510), kAlways, {say(384)}},
};
// A tap beside the painting finds no row and ends in the error noise, apart from the shared
// controls.
constexpr Hotspot kRows121[] = {
    {"painting", box(200, 820, 60, 500), kAlways, {say(407)}},
};

// ---- view 122: the hall towards the fireplace, the dartboard and the kitchen door
constexpr Overlay kOverlays122[] = {
    patch(1, found("dartboarddart"), "overview_45.jpg", 66, 96, 695, 198),
    patch(2, found("fireplacedart"), "overview_46.jpg", 66, 112, 103, 274),
    patch(3, isSet(F::doorHandleRemoved), "overview_63.jpg", 76, 166, 521, 311),
};
// The fireplace rows test opposite conditions, so one always holds; both go to view 123 with the
// same sound, but the forced message is 472 once the fireplace dart is found and 477 before. The
// lamp lies inside the first wall box and must come before it: (370, 100) reaches the lamp, (200,
// 100) the wall. The left arrow covers part of the fireplace and is tested ahead of it.
constexpr Hotspot kRows122[] = {
    {"fireplace", box(20, 300, 180, 520), found("fireplacedart"),
     {goTo(123), play("core/floorcrack2.wav"), force(472)}},
    {"fireplace", box(20, 300, 180, 520), notFound("fireplacedart"),
     {goTo(123), play("core/floorcrack2.wav"), force(477)}},
    {"dartboard", box(620, 770, 120, 280), kAlways, {goTo(128)}},
    {"kitchen door", box(440, 600, 150, 500), kAlways, {goTo(129)}},
    {"cabinet", box(800, 1000, 180, 350), kAlways, {goTo(130)}},
    {"lamp", box(330, 410, 40, 160), kAlways, {lightCigar()}},
    {"wall", box(130, 430, 0, 170), kAlways, {say(423)}},
    {"wall", box(610, 780, 290, 500), kAlways, {say(423)}},
    {"wall", box(780, 1024, 0, 170), kAlways, {say(423)}},
    {"wall", box(310, 430, 180, 500), kAlways, {say(423)}},
};

// ---- views 123 to 127: the fireplace and around it
constexpr Overlay kOverlays123[] = {
    patch(1, found("fireplacedart"), "overview_85.jpg", 60, 100, 300, 250),
};
// The fireplace row spans nearly the whole picture and has to stay last, or it would swallow the
// taps meant for the close-ups. The logs share a corner with the back button, which wins: a tap at
// (760, 550) returns to view 122, while (900, 500) opens view 127.
constexpr Hotspot kRows123[] = {
    {"mantelpiece", box(200, 420, 160, 330), kAlways, {goTo(124)}},
    {"fire", box(330, 700, 360, 560), kAlways, {goTo(125)}},
    {"poker", box(130, 320, 340, 560), kAlways, {goTo(126)}},
    {"logs", box(720, 960, 400, 600), kAlways, {goTo(127)}},
    {"chimney", box(430, 640, 40, 330), kAlways, {goTo(148)}},
    {"candle", box(660, 760, 120, 330), kAlways, {lightCigar()}},
    {"fireplace", box(100, 1000, 20, 640), kAlways, {say(424)}},
};
// Views 122 and 123 patch their smaller pictures on the same find, so the dart changes in all
// three at once.
constexpr Overlay kOverlays124[] = {fullOverlay(1, found("fireplacedart"), "overview_28.jpg")};
// The dart is marked found and counted through the add-dart step instead of going through pickup.
// The notFound test is what keeps further taps from running add-dart again; afterwards the spot
// between the two mantelpiece boxes answers nothing.
constexpr Hotspot kRows124[] = {
    {"dart", box(420, 620, 200, 430), notFound("fireplacedart"),
     {markFound("fireplacedart"), call(Named::AddDart)}},
    {"mantelpiece", box(40, 400, 120, 500), kAlways, {say(425)}},
    {"mantelpiece", box(640, 990, 120, 500), kAlways, {say(425)}},
};
// The two fire rows share a box and test opposite conditions. Holding the unlit cigar, the tap
// swaps it for the lit one; in any other case, including a tap after the swap, it says 411.
constexpr Hotspot kRows125[] = {
    {"fire", box(260, 760, 200, 520), holding("cigarunlit"), {replace("cigarunlit", "cigarlit")}},
    {"fire", box(260, 760, 200, 520), notHolding("cigarunlit"), {say(411)}},
    {"stones", box(40, 240, 60, 620), kAlways, {say(426)}},
    {"stones", box(780, 990, 60, 620), kAlways, {say(426)}},
    {"stones", box(260, 760, 20, 180), kAlways, {say(426)}},
    {"ashes", box(260, 680, 540, 640), kAlways, {say(426)}},
};
// The fireside box covers almost the whole view and must remain last, so that it only takes taps
// the tools and stands have missed. It repeats the brush's message, 414.
constexpr Hotspot kRows126[] = {
    {"poker", box(420, 520, 60, 470), kAlways, {say(415)}},
    {"brush", box(560, 660, 80, 470), kAlways, {say(414)}},
    {"shovel", box(280, 380, 80, 470), kAlways, {say(413)}},
    {"stand", box(300, 700, 480, 600), kAlways, {say(412)}},
    {"poker", box(690, 790, 100, 470), kAlways, {say(415)}},
    {"stand", box(160, 270, 380, 600), kAlways, {say(412)}},
    {"fireside", box(4, 1020, 4, 636), kAlways, {say(414)}},
};
// The wall ends at y 170 and the logs begin at 180, so neither can take the other's tap.
constexpr Hotspot kRows127[] = {
    {"logs", box(180, 840, 180, 520), kAlways, {say(416)}},
    {"wall", box(0, 1024, 0, 170), kAlways, {say(423)}},
};

// ---- views 129 and 130: the kitchen door and the cabinet by it
constexpr Overlay kOverlays129[] = {fullOverlay(1, isSet(F::doorHandleRemoved), "overview_62.jpg")};
// Opening the door takes two taps on the same box: the first, with the screwdriver held, sets
// doorHandleRemoved; the next goes to view 152 and no longer needs the tool. Without the
// screwdriver only the smaller inner box answers, with 294, so a tap at (100, 150) does nothing
// but make the error noise.
constexpr Hotspot kRows129[] = {
    {"door handle", box(52, 550, 130, 560), {holding("screwdriver"), isClear(F::doorHandleRemoved)},
     {setFlag(F::doorHandleRemoved, 1)}},
    {"kitchen door", box(52, 550, 130, 560), isSet(F::doorHandleRemoved), {goTo(152)}},
    {"door handle", box(150, 450, 200, 480),
     {notHolding("screwdriver"), isClear(F::doorHandleRemoved)}, {say(294)}},
};
// The three glasses boxes and the three cabinet boxes leave narrow gaps between them where a tap
// finds nothing.
constexpr Hotspot kRows130[] = {
    {"bottle", box(100, 200, 60, 260), kAlways, {say(383)}},
    {"cabinet", box(220, 480, 60, 250), kAlways, {say(384)}},
    {"cabinet", box(520, 780, 60, 250), kAlways, {say(384)}},
    {"cabinet", box(800, 1000, 60, 250), kAlways, {say(384)}},
    {"glasses", box(100, 380, 280, 460), kAlways, {say(382)}},
    {"glasses", box(400, 660, 280, 460), kAlways, {say(382)}},
    {"glasses", box(680, 960, 280, 460), kAlways, {say(382)}},
    {"counter", box(130, 690, 470, 600), kAlways, {say(427)}},
};

// Fields left out keep the defaults of ViewDef: the Hall area, a back button, no entry message.
// Designators must follow the order in which ViewDef declares its fields. Views 1, 96 and 122 form
// a ring with 131, whose row is in another table: left from 1 leads to 122, 96, 131, and the right
// links run the other way, so a changed link needs its opposite changed too. The order of rows
// does not matter to lookups, but a number must not be used twice across the tables.
constexpr ViewDef kViews[] = {
    {.number = 1, .controls = Controls::Arrows, .left = 122, .right = 131, .rows = kRows1,
     .onShow = OnShow::Fire, .marks = kMarks1},
    {.number = 96, .controls = Controls::Arrows, .left = 131, .right = 122,
     .overlays = kOverlays96, .rows = kRows96},
    {.number = 98, .back = 1, .rows = kRows98},
    {.number = 99, .back = 0, .entryMessage = 328, .rows = kRows99, .texts = kTexts99,
     .marks = kMarks99},
    {.number = 100, .back = 105, .overlays = kOverlays100, .rows = kRows100},
    {.number = 101, .back = 1, .rows = kRows101},
    {.number = 102, .back = 1, .rows = kRows102},
    {.number = 103, .back = 1, .rows = kRows103},
    {.number = 104, .back = 1, .rows = kRows104},
    {.number = 105, .back = 1, .overlays = kOverlays105, .rows = kRows105},
    {.number = 106, .back = 131, .rows = kRows106},
    {.number = 107, .back = 131, .rows = kRows107},
    {.number = 108, .back = 131, .rows = kRows108},
    {.number = 109, .back = 96, .entryMessage = 395, .overlays = kOverlays109, .rows = kRows109},
    {.number = 110, .back = 109, .overlays = kOverlays110, .rows = kRows110},
    {.number = 111, .back = 109, .overlays = kOverlays111, .rows = kRows111},
    {.number = 112, .back = 109, .rows = kRows112},
    {.number = 113, .back = 96, .overlays = kOverlays113, .rows = kRows113},
    {.number = 114, .back = 113, .entryMessage = 294, .overlays = kOverlays114, .rows = kRows114},
    {.number = 115, .back = 113, .overlays = kOverlays115, .rows = kRows115},
    {.number = 116, .back = 113, .overlays = kOverlays116, .rows = kRows116},
    {.number = 117, .back = 96, .entryMessage = 402, .overlays = kOverlays117, .rows = kRows117},
    {.number = 119, .back = 117, .rows = kRows119},
    {.number = 120, .back = 96, .rows = kRows120},
    {.number = 121, .back = 96, .rows = kRows121},
    {.number = 122, .controls = Controls::Arrows, .left = 96, .right = 1, .entryMessage = 408,
     .overlays = kOverlays122, .rows = kRows122},
    {.number = 123, .back = 122, .overlays = kOverlays123, .rows = kRows123},
    {.number = 124, .back = 123, .overlays = kOverlays124, .rows = kRows124},
    {.number = 125, .back = 123, .rows = kRows125, .onShow = OnShow::FireSound},
    {.number = 126, .back = 123, .rows = kRows126},
    {.number = 127, .back = 123, .rows = kRows127},
    {.number = 129, .back = 122, .overlays = kOverlays129, .rows = kRows129},
    {.number = 130, .back = 122, .rows = kRows130},
};

}  // namespace

// The array is a constant that lives as long as the program, so the pointers the catalogue's index
// keeps into it stay valid.
std::span<const ViewDef> hallViews() { return kViews; }

}  // namespace dv::rooms
