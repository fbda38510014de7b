/*
 * Answers the room tables' conditions from the shared state and lets flags be read and written as
 * plain integers. refOf() maps a flag to a pointer to its field, which readFlag() and writeFlag()
 * apply to the given shell. Conditions are checked atom by atom, and the flag tests go through
 * readFlag().
 */
#include "rooms/state_access.h"

#include "rooms/world.h"

namespace dv::rooms {
namespace {

// Where each flag lives: a yes/no or a whole-number field of the flag table, or
// the shared message suppression.
struct FlagRef {
    // At most one pointer is set; both stay null for the message suppression, which readFlag() and
    // writeFlag() handle before they ask refOf().
    bool Flags::*yesNo = nullptr;
    int Flags::*number = nullptr;
};

constexpr FlagRef refTo(bool Flags::*member) { return {member}; }
constexpr FlagRef refTo(int Flags::*member) { return {nullptr, member}; }

FlagRef refOf(Flag flag) {
    switch (flag) {
#define DV_ROOM_FLAG(kind, name, value, range) \
    case Flag::name: return refTo(&Flags::name);
#define DV_SHELL_FLAG(kind, name, value, range)
        DV_GAME_FLAGS(DV_ROOM_FLAG, DV_SHELL_FLAG)
#undef DV_ROOM_FLAG
#undef DV_SHELL_FLAG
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
    // A yes/no flag given 5 is stored as true and reads back as 1, so an Equals test for 5 fails
    // on it.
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

// The atoms are joined by "and", stopping at the first that fails; a condition with count 0 holds.
bool holds(const World& shell, const Condition& condition) {
    for (std::uint8_t i = 0; i < condition.count; ++i) {
        if (!holds(shell, condition.atoms[i])) return false;
    }
    return true;
}

}  // namespace dv::rooms
