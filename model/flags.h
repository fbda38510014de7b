#pragma once
// Every progress flag of the game, written once: its kind (a yes/no value or a
// whole number), its name (also the member of Flags) and its default. The flags the
// room tables read and write are listed with ROOM, those only the shell keeps with
// SHELL; the Flags record below and the rooms' Flag list and lookups are all made
// from this one table. The save file keeps its own, fixed field order.
#define DV_GAME_FLAGS(ROOM, SHELL)                                              \
    SHELL(Number, tutorialStep, 0)                                              \
    ROOM(YesNo, roomLit, false)                                                 \
    ROOM(Number, mooseCounter, 0)                                               \
    ROOM(YesNo, pov3SafeUnlocked, false)                                        \
    ROOM(Number, pov3SafeNum1, 0)                                               \
    ROOM(Number, pov3SafeNum2, 0)                                               \
    ROOM(Number, pov3SafeNum3, 0)                                               \
    ROOM(Number, pov3SafeNum4, 0)                                               \
    ROOM(YesNo, windowHandlePlaced, false)                                      \
    ROOM(YesNo, wonDarts, false)                                                \
    ROOM(Number, dartsThrown, 0)                                                \
    ROOM(YesNo, dart1Thrown, false)                                             \
    ROOM(YesNo, dart2Thrown, false)                                             \
    ROOM(YesNo, dart3Thrown, false)                                             \
    ROOM(YesNo, paperPulled, false)                                             \
    SHELL(YesNo, sceneInProgress, false)                                        \
    SHELL(Number, gameTimer1, 1800) /* seconds left on the first countdown */   \
    ROOM(Number, gameTimer1State, 0)                                            \
    ROOM(YesNo, jarBroken, false)                                               \
    ROOM(YesNo, doorHandleRemoved, false)                                       \
    ROOM(YesNo, balloonsPopped, false)                                          \
    ROOM(YesNo, pov2SafeUnlocked, false)                                        \
    ROOM(Number, pov2SafeNum1, 0)                                               \
    ROOM(Number, pov2SafeNum2, 0)                                               \
    ROOM(Number, pov2SafeNum3, 0)                                               \
    ROOM(Number, pov2SafeNum4, 0)                                               \
    ROOM(Number, pianoSequence, 0)                                              \
    ROOM(YesNo, pianoSequenceFound, false)                                      \
    ROOM(YesNo, pianoOpen, false)                                               \
    ROOM(YesNo, cabinetOpen, false)                                             \
    ROOM(YesNo, clockUnscrewed, false)                                          \
    SHELL(YesNo, canAdvanceScene, true)                                         \
    ROOM(Number, fireTimerState, 0)                                             \
    SHELL(Number, fireTimer, 1200) /* seconds left on the fire countdown */     \
    ROOM(YesNo, paperPlaced, false)                                             \
    ROOM(YesNo, keyDropped, false)                                              \
    ROOM(YesNo, doorUnlocked, false)                                            \
    ROOM(YesNo, hidingInterface, false)                                         \
    ROOM(YesNo, safeDartFound, false)

namespace dv {

// The C++ type of each kind of flag.
using FlagYesNo = bool;
using FlagNumber = int;

// Every progress flag of the game, with its default.
struct Flags {
#define DV_FLAG_MEMBER(kind, name, value) Flag##kind name = value;
    DV_GAME_FLAGS(DV_FLAG_MEMBER, DV_FLAG_MEMBER)
#undef DV_FLAG_MEMBER
};

}  // namespace dv
