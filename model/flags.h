#pragma once
// Every progress flag of the game, written once: its kind (a yes/no value or a
// whole number), its name (also the member of Flags), its default and the values
// play can give it (FlagRange). The flags the room tables read and write are listed
// with ROOM, those only the shell keeps with SHELL; the Flags record below, the
// rooms' Flag list and lookups and the save file's flag fields are all made from
// this one table, in the save file's order.
#define DV_GAME_FLAGS(ROOM, SHELL)                                                      \
    SHELL(Number, tutorialStep, 0, Any)                                                 \
    ROOM(YesNo, roomLit, false, YesNo)                                                  \
    ROOM(Number, mooseCounter, 0, Count)                                                \
    ROOM(YesNo, pov3SafeUnlocked, false, YesNo)                                         \
    ROOM(Number, pov3SafeNum1, 0, Digit)                                                \
    ROOM(Number, pov3SafeNum2, 0, Digit)                                                \
    ROOM(Number, pov3SafeNum3, 0, Digit)                                                \
    ROOM(Number, pov3SafeNum4, 0, Digit)                                                \
    ROOM(YesNo, windowHandlePlaced, false, YesNo)                                       \
    ROOM(YesNo, wonDarts, false, YesNo)                                                 \
    ROOM(YesNo, dart1Thrown, false, YesNo)                                              \
    ROOM(YesNo, dart2Thrown, false, YesNo)                                              \
    ROOM(YesNo, dart3Thrown, false, YesNo)                                              \
    ROOM(Number, dartsThrown, 0, Count)                                                 \
    ROOM(YesNo, paperPulled, false, YesNo)                                              \
    SHELL(YesNo, sceneInProgress, false, YesNo)                                         \
    SHELL(Number, gameTimer1, 1800, UpToStart) /* seconds left on the first countdown */\
    ROOM(Number, gameTimer1State, 0, OnOff)                                             \
    ROOM(YesNo, jarBroken, false, YesNo)                                                \
    ROOM(YesNo, doorHandleRemoved, false, YesNo)                                        \
    ROOM(YesNo, balloonsPopped, false, YesNo)                                           \
    ROOM(YesNo, pov2SafeUnlocked, false, YesNo)                                         \
    ROOM(Number, pov2SafeNum1, 0, Digit)                                                \
    ROOM(Number, pov2SafeNum2, 0, Digit)                                                \
    ROOM(Number, pov2SafeNum3, 0, Digit)                                                \
    ROOM(Number, pov2SafeNum4, 0, Digit)                                                \
    ROOM(YesNo, pianoSequenceFound, false, YesNo)                                       \
    ROOM(YesNo, pianoOpen, false, YesNo)                                                \
    ROOM(Number, pianoSequence, 0, PianoStep)                                           \
    ROOM(YesNo, cabinetOpen, false, YesNo)                                              \
    ROOM(YesNo, clockUnscrewed, false, YesNo)                                           \
    SHELL(YesNo, canAdvanceScene, true, YesNo)                                          \
    ROOM(Number, fireTimerState, 0, OnOff)                                              \
    SHELL(Number, fireTimer, 1200, UpToStart) /* seconds left on the fire countdown */  \
    ROOM(YesNo, paperPlaced, false, YesNo)                                              \
    ROOM(YesNo, keyDropped, false, YesNo)                                               \
    ROOM(YesNo, doorUnlocked, false, YesNo)                                             \
    ROOM(YesNo, hidingInterface, false, YesNo)                                          \
    ROOM(YesNo, safeDartFound, false, YesNo)

namespace dv {

// The values play can give a flag; a loaded save is clamped into them.
enum class FlagRange {
    YesNo,      // true or false
    Any,        // any whole number
    Count,      // a count of taps or throws: never below zero
    Digit,      // a dial: 0 to 9
    OnOff,      // a countdown's state: 0 or 1
    PianoStep,  // the piano's progress: 0 to 5
    UpToStart,  // a countdown's seconds: 0 to its start value
};

// The C++ type of each kind of flag.
using FlagYesNo = bool;
using FlagNumber = int;

// Every progress flag of the game, with its default.
struct Flags {
#define DV_FLAG_MEMBER(kind, name, value, range) Flag##kind name = value;
    DV_GAME_FLAGS(DV_FLAG_MEMBER, DV_FLAG_MEMBER)
#undef DV_FLAG_MEMBER
};

}  // namespace dv
