#include "rooms/state_access.h"

#include "rooms/world.h"

namespace dv::rooms {
namespace {

// Where each flag lives: a yes/no or a whole-number field of the flag table, or
// the shared message suppression.
struct FlagRef {
    bool Flags::*yesNo = nullptr;
    int Flags::*number = nullptr;
};

FlagRef refOf(Flag flag) {
    switch (flag) {
        case Flag::roomLit: return {&Flags::roomLit};
        case Flag::mooseCounter: return {nullptr, &Flags::mooseCounter};
        case Flag::pov3SafeUnlocked: return {&Flags::pov3SafeUnlocked};
        case Flag::pov3SafeNum1: return {nullptr, &Flags::pov3SafeNum1};
        case Flag::pov3SafeNum2: return {nullptr, &Flags::pov3SafeNum2};
        case Flag::pov3SafeNum3: return {nullptr, &Flags::pov3SafeNum3};
        case Flag::pov3SafeNum4: return {nullptr, &Flags::pov3SafeNum4};
        case Flag::windowHandlePlaced: return {&Flags::windowHandlePlaced};
        case Flag::wonDarts: return {&Flags::wonDarts};
        case Flag::dartsThrown: return {nullptr, &Flags::dartsThrown};
        case Flag::dart1Thrown: return {&Flags::dart1Thrown};
        case Flag::dart2Thrown: return {&Flags::dart2Thrown};
        case Flag::dart3Thrown: return {&Flags::dart3Thrown};
        case Flag::paperPulled: return {&Flags::paperPulled};
        case Flag::gameTimer1State: return {nullptr, &Flags::gameTimer1State};
        case Flag::jarBroken: return {&Flags::jarBroken};
        case Flag::doorHandleRemoved: return {&Flags::doorHandleRemoved};
        case Flag::balloonsPopped: return {&Flags::balloonsPopped};
        case Flag::pov2SafeUnlocked: return {&Flags::pov2SafeUnlocked};
        case Flag::pov2SafeNum1: return {nullptr, &Flags::pov2SafeNum1};
        case Flag::pov2SafeNum2: return {nullptr, &Flags::pov2SafeNum2};
        case Flag::pov2SafeNum3: return {nullptr, &Flags::pov2SafeNum3};
        case Flag::pov2SafeNum4: return {nullptr, &Flags::pov2SafeNum4};
        case Flag::pianoSequence: return {nullptr, &Flags::pianoSequence};
        case Flag::pianoSequenceFound: return {&Flags::pianoSequenceFound};
        case Flag::pianoOpen: return {&Flags::pianoOpen};
        case Flag::cabinetOpen: return {&Flags::cabinetOpen};
        case Flag::clockUnscrewed: return {&Flags::clockUnscrewed};
        case Flag::fireTimerState: return {nullptr, &Flags::fireTimerState};
        case Flag::paperPlaced: return {&Flags::paperPlaced};
        case Flag::keyDropped: return {&Flags::keyDropped};
        case Flag::doorUnlocked: return {&Flags::doorUnlocked};
        case Flag::hidingInterface: return {&Flags::hidingInterface};
        case Flag::safeDartFound: return {&Flags::safeDartFound};
        case Flag::messageSuppressed: return {};
    }
    return {};
}

}  // namespace

int readFlag(const World& shell, Flag flag) {
    if (flag == Flag::messageSuppressed) return shell.messageSuppressed ? 1 : 0;
    const FlagRef ref = refOf(flag);
    if (ref.number) return shell.flags.*ref.number;
    if (ref.yesNo) return (shell.flags.*ref.yesNo) ? 1 : 0;
    return 0;
}

void writeFlag(World& shell, Flag flag, int value) {
    if (flag == Flag::messageSuppressed) {
        shell.messageSuppressed = value != 0;
        return;
    }
    const FlagRef ref = refOf(flag);
    if (ref.number) shell.flags.*ref.number = value;
    if (ref.yesNo) shell.flags.*ref.yesNo = value != 0;
}

bool holds(const World& shell, const Atom& atom) {
    switch (atom.test) {
        case Test::Holding: return shell.handHolding == atom.item;
        case Test::NotHolding: return shell.handHolding != atom.item;
        case Test::Found: return shell.items[atom.item].found;
        case Test::NotFound: return !shell.items[atom.item].found;
        case Test::Present: return shell.items[atom.item].presentInInventory;
        case Test::Set: return readFlag(shell, atom.flag) != 0;
        case Test::Clear: return readFlag(shell, atom.flag) == 0;
        case Test::Equals: return readFlag(shell, atom.flag) == atom.value;
        case Test::NotEquals: return readFlag(shell, atom.flag) != atom.value;
    }
    return false;
}

bool holds(const World& shell, const Condition& condition) {
    for (std::uint8_t i = 0; i < condition.count; ++i) {
        if (!holds(shell, condition.atoms[i])) return false;
    }
    return true;
}

}  // namespace dv::rooms
