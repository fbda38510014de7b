/*
 * Carries out the puzzle steps that the room tables cannot express as plain data: darts, piano
 * tune, moose head and the two safes. A table row names a step, and runNamedStep picks the
 * function and hands on the argument where one is needed. Progress is kept in the world's flags,
 * items and room objects, not here. A third dart hit finishes later, through a timer that calls
 * winDarts, and turning a dial checks its safe at once.
 */
#include "rooms/puzzles.h"

#include <array>
#include <string>

#include "rooms/world.h"
#include "rooms/room_screen.h"
#include "rooms/state_access.h"

namespace dv::rooms {
namespace {

// ---- darts

constexpr int kDartsToWin = 3;
constexpr std::int64_t kWinDelayMs = 1000;
// Indexed by the hit count, like the dart images, so both must keep the same order and hold
// kDartsToWin entries.
constexpr std::array<Flag, 3> kDartFlags{Flag::dart1Thrown, Flag::dart2Thrown, Flag::dart3Thrown};

// The board's centre area, where every hit lands, and the wider area of a miss,
// which never lands in the centre column or row.
constexpr int kHitX1 = 469, kHitX2 = 495, kHitY1 = 318, kHitY2 = 343;
constexpr int kMissX1 = 340, kMissX2 = 610, kMissY1 = 180, kMissY2 = 420;
// These bands enclose the hit area (469 to 495 lies within 450 to 500), so a miss cannot look like
// a hit. The miss area must reach beyond them, or the redraw loops in throwDart would never end.
constexpr int kCentreColumnX1 = 450, kCentreColumnX2 = 500;
constexpr int kCentreRowY1 = 315, kCentreRowY2 = 350;

// Places the dart of the current count at (x, y); once three have hit, no image
// moves any more.
void placeNextDart(World& shell, float x, float y) {
    // The count of hits is the index of the next image: after one hit it is 1, the second dart. A
    // miss leaves the count alone, so the next throw moves the same image.
    const int index = shell.flags.dartsThrown;
    if (index < 0 || index >= kDartsToWin) return;
    RoomObjects& objects = shell.roomObjects;
    if (DisplayObject* dart = shell.platform.stage.get(objects.darts[index])) {
        dart->x = x;
        dart->y = y;
    }
    objects.dartPlaced[index] = true;
    writeFlag(shell, kDartFlags[index], 1);
}

void sendDartsBehind(World& shell) {
    for (const ObjectId dart : shell.roomObjects.darts) shell.toBack(dart);
}

// ---- piano

constexpr int kTuneLength = 5;
constexpr int kPianoInside = 144;

// Accepts a note only straight after the one before it: with the sequence at 2, note 3 moves it to
// 3, while 4 or a repeated 2 sets it to 0.
void advanceTune(World& shell, int note) {
    int& sequence = shell.flags.pianoSequence;
    if (sequence != note - 1) {
        sequence = 0;
        return;
    }
    sequence = note;
    // The tune can be played again later, but only its first completion plays the sound and
    // changes the view.
    if (note == kTuneLength && !shell.flags.pianoOpen) {
        shell.flags.pianoOpen = true;
        shell.makeSound("core/pianoopen.wav");
        shell.view = kPianoInside;
    }
}

// ---- moose

constexpr int kMoosePresses = 27;
constexpr int kMooseOpen = 134;
constexpr int kMooseCountMessage = 377;

// Press 27 brings the counter to 27 and still shows the count; press 28 opens the head. The
// counter is not reset here, so later presses open it again.
void pressMoose(World& shell) {
    int& counter = shell.flags.mooseCounter;
    if (counter >= kMoosePresses) {
        shell.view = kMooseOpen;
        shell.makeSound("core/openmoose.wav");
        return;
    }
    ++counter;
    shell.makeSound("core/click_moose.wav");
    std::string text = shell.getMessage(kMooseCountMessage);
    const std::string count = std::to_string(counter);
    // The search resumes after the inserted number, so every placeholder is filled; a message
    // without one stays as it is.
    for (std::size_t at = text.find("YYYY"); at != std::string::npos;
         at = text.find("YYYY", at + count.size())) {
        text.replace(at, 4, count);
    }
    shell.pendingMessage = text;
}

// ---- safes

using Digits = std::array<int, 4>;

// The pointer carries no length, so acceptedCount must match the combination array.
struct SafeDef {
    std::array<Flag, 4> dials;
    Flag unlocked;
    const Digits* accepted;
    int acceptedCount;
    int openView;
};

constexpr Digits kRoomCombinations[] = {{5, 2, 2, 5}};
constexpr Digits kKitchenCombinations[] = {{1, 2, 2, 5}, {2, 5, 1, 2}};

constexpr SafeDef kRoomSafe{
    {Flag::pov3SafeNum1, Flag::pov3SafeNum2, Flag::pov3SafeNum3, Flag::pov3SafeNum4},
    Flag::pov3SafeUnlocked, kRoomCombinations, 1, 177};
constexpr SafeDef kKitchenSafe{
    {Flag::pov2SafeNum1, Flag::pov2SafeNum2, Flag::pov2SafeNum3, Flag::pov2SafeNum4},
    Flag::pov2SafeUnlocked, kKitchenCombinations, 2, 164};

// Does not look at the unlocked flag, so an accepted combination left on the dials opens the safe
// again at the next check.
bool checkSafe(World& shell, const SafeDef& safe, ObjectId* labels, bool composeOnOpen) {
    Digits digits{};
    for (int i = 0; i < 4; ++i) digits[i] = readFlag(shell, safe.dials[i]);
    bool opened = false;
    for (int c = 0; c < safe.acceptedCount; ++c) {
        if (digits == safe.accepted[c]) opened = true;
    }
    if (opened) {
        writeFlag(shell, safe.unlocked, 1);
        shell.makeSound("core/safeopen.wav");
        shell.view = safe.openView;
        if (composeOnOpen) shell.displayImages();
    }
    for (int i = 0; i < 4; ++i) setDigit(shell, labels[i], digits[i]);
    return opened;
}

// A dial turns up by one and wraps: 9 gives 20 % 10 = 0, and a stray -3 gives 8. Dial numbers
// outside 1 to 4 are ignored.
void turnDial(World& shell, const SafeDef& safe, int dial) {
    if (dial < 1 || dial > 4) return;
    const Flag flag = safe.dials[dial - 1];
    // The remainder first: a dial holding any number still turns to a digit.
    writeFlag(shell, flag, (readFlag(shell, flag) % 10 + 11) % 10);
    // Compares addresses, so callers must pass one of the two constants; a copy of the room safe
    // would be checked as the kitchen's.
    if (&safe == &kRoomSafe) {
        checkRoomSafe(shell, true);
    } else {
        checkKitchenSafe(shell, true);
    }
}

}  // namespace

// One item stands for the whole set. Testing the larger set first gives the right step even if the
// single dart still counts as found.
void addDart(World& shell) {
    if (shell.items["twodarts"].found) {
        shell.replaceItem("twodarts", "threedarts");
    } else if (shell.items["singledart"].found) {
        shell.replaceItem("singledart", "twodarts");
    } else {
        shell.pickupItem("singledart");
    }
}

void throwDart(World& shell) {
    shell.makeSound("core/dart.wav");
    Device& device = shell.platform.device;
    const bool hit = device.randomInt(0, 4) < 3;
    if (hit) {
        const int x = device.randomInt(kHitX1, kHitX2);
        const int y = device.randomInt(kHitY1, kHitY2);
        // Must come before the count goes up, since the count selects the image; otherwise the
        // first hit would move the second dart.
        placeNextDart(shell, float(x), float(y));
        ++shell.flags.dartsThrown;
        // Equality starts the timer once: a fourth hit makes the count 4 and does not start
        // another.
        if (shell.flags.dartsThrown == kDartsToWin) {
            shell.setMessage(293);
            shell.roomObjects.winTimer =
                shell.platform.loop.after(kWinDelayMs, [&shell] { winDarts(shell); });
        }
        return;
    }
    shell.setMessage(292);
    // Each coordinate is redrawn on its own until it leaves its band; x 470 is drawn again, while
    // 450, on the edge, is kept.
    int x = device.randomInt(kMissX1, kMissX2);
    int y = device.randomInt(kMissY1, kMissY2);
    while (kCentreColumnX1 < x && x < kCentreColumnX2) x = device.randomInt(kMissX1, kMissX2);
    while (kCentreRowY1 < y && y < kCentreRowY2) y = device.randomInt(kMissY1, kMissY2);
    placeNextDart(shell, float(x), float(y));
}

// Tests nothing itself, so the caller must make sure that the win is due and not yet recorded.
void completeDartsWin(World& shell) {
    shell.flags.wonDarts = true;
    shell.makeSound("core/trapdartdoor.wav");
    sendDartsBehind(shell);
    shell.setMessage(293);
}

void winDarts(World& shell) {
    shell.roomObjects.winTimer = 0;
    // A full reset within the delay has taken the hits away: nothing to win.
    if (shell.flags.dartsThrown < kDartsToWin || shell.flags.wonDarts) return;
    // The win is recorded first so that the recomposition already sees it.
    completeDartsWin(shell);
    shell.displayImages();
}

bool checkRoomSafe(World& shell, bool composeOnOpen) {
    return checkSafe(shell, kRoomSafe, shell.roomObjects.roomDigits.data(), composeOnOpen);
}

// The kitchen array has six labels; only the first four, the dials, are updated.
bool checkKitchenSafe(World& shell, bool composeOnOpen) {
    return checkSafe(shell, kKitchenSafe, shell.roomObjects.kitchenDigits.data(), composeOnOpen);
}

void runNamedStep(World& shell, Named step, int arg) {
    switch (step) {
        case Named::AddDart: addDart(shell); break;
        case Named::ThrowDart: throwDart(shell); break;
        case Named::TuneReset: shell.flags.pianoSequence = 0; break;
        // Sets the sequence outright, so the first note restarts the tune from any point;
        // advanceTune would accept it only from 0.
        case Named::TuneStart: shell.flags.pianoSequence = 1; break;
        case Named::TuneAdvance: advanceTune(shell, arg); break;
        case Named::MoosePress: pressMoose(shell); break;
        case Named::RoomDial: turnDial(shell, kRoomSafe, arg); break;
        case Named::KitchenDial: turnDial(shell, kKitchenSafe, arg); break;
        case Named::ReturnPaper: shell.items["paper"].presentInInventory = true; break;
        case Named::MoreGames: shell.showMoreGames(); break;
        case Named::ConfirmRestart: shell.confirmRestart(); break;
        case Named::Share: shell.shareApp(); break;
        case Named::NextPart: shell.showNextPartStorePage(); break;
        case Named::Facebook: shell.openPublisherPage(); break;
    }
}

}  // namespace dv::rooms
