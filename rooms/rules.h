#pragma once
// The vocabulary of the room tables: conditions on the game state, the steps a
// hotspot performs, and the rows that tie them to a rectangle. Everything here is
// plain constant data; rooms/dispatcher.cpp interprets it.
#include <array>
#include <cstdint>
#include <initializer_list>

#include "engine/geometry.h"
#include "model/flags.h"

namespace dv::rooms {

// The progress flags the rooms read or write (the ROOM rows of model/flags.h), plus
// `messageSuppressed`, which two safe rows clear.
enum class Flag : std::uint8_t {
#define DV_ROOM_FLAG(kind, name, value, range) name,
#define DV_SHELL_FLAG(kind, name, value, range)
    DV_GAME_FLAGS(DV_ROOM_FLAG, DV_SHELL_FLAG)
#undef DV_ROOM_FLAG
#undef DV_SHELL_FLAG
    messageSuppressed,
};
const char* flagName(Flag flag);
// Whether the flag holds a whole number rather than a yes/no value.
bool isNumericFlag(Flag flag);

// One test on the state. Item tests name an item key; flag tests a Flag and, for
// the numeric ones, a value.
enum class Test : std::uint8_t {
    Holding,     // handHolding == item
    NotHolding,  // handHolding != item
    Found,       // items[item].found
    NotFound,
    Present,     // items[item].presentInInventory
    Set,         // flag is true (non-zero)
    Clear,       // flag is false (zero)
    Equals,      // flag == value
    NotEquals,   // flag != value
};

struct Atom {
    Test test = Test::Set;
    const char* item = nullptr;
    Flag flag = Flag::roomLit;
    int value = 0;
};

constexpr Atom holding(const char* item) { return {Test::Holding, item}; }
constexpr Atom notHolding(const char* item) { return {Test::NotHolding, item}; }
constexpr Atom found(const char* item) { return {Test::Found, item}; }
constexpr Atom notFound(const char* item) { return {Test::NotFound, item}; }
constexpr Atom present(const char* item) { return {Test::Present, item}; }
constexpr Atom isSet(Flag f) { return {Test::Set, nullptr, f}; }
constexpr Atom isClear(Flag f) { return {Test::Clear, nullptr, f}; }
constexpr Atom equals(Flag f, int v) { return {Test::Equals, nullptr, f, v}; }
constexpr Atom notEquals(Flag f, int v) { return {Test::NotEquals, nullptr, f, v}; }

// A conjunction of up to three tests; no tests means "always".
struct Condition {
    std::array<Atom, 3> atoms{};
    std::uint8_t count = 0;

    constexpr Condition() = default;
    constexpr Condition(std::initializer_list<Atom> list) {
        for (const Atom& a : list) atoms[count++] = a;
    }
    constexpr Condition(Atom a) : Condition({a}) {}
    constexpr bool always() const { return count == 0; }
};
inline constexpr Condition kAlways{};

// The puzzle steps that need code.
enum class Named : std::uint8_t {
    AddDart,         // one more dart in the player's set (1 → 2 → 3)
    ThrowDart,       // one throw at the board of the darts view
    TuneReset,       // a wrong piano key: the tune starts over
    TuneStart,       // C: the tune is at its first note, whatever it was
    TuneAdvance,     // the note after `arg - 1`; the last one opens the piano
    MoosePress,      // the counter on the moose head
    RoomDial,        // turn dial `arg` of the room safe and check it
    KitchenDial,     // turn dial `arg` of the kitchen safe and check it
    ReturnPaper,     // the paper goes back into the inventory
    MoreGames,       // the exitable more-games carousel
    ConfirmRestart,  // the alert that offers a full reset
    Share,           // the share dialog
    NextPart,        // the store page of the next game of the series
    Facebook,        // the publisher's page in the browser
};
const char* namedStepName(Named step);

enum class Verb : std::uint8_t {
    Goto,         // n: view
    Say,          // n: message, only when none is pending
    Force,        // n: message, replacing any pending one
    Pickup,       // a: item
    Replace,      // a: old item, b: new item
    Remove,       // a: item
    MarkFound,    // a: item, found without entering the inventory
    SetFlag,      // flag := n
    Play,         // a: sound file
    LightCigar,   // the unlit cigar in hand becomes the lit one; then say 388
    Scene,        // n: cut-scene to start
    SoundToggle,  // the shared audio control
    Call,         // call: named step, n: its argument
};

struct Step {
    Verb verb = Verb::Goto;
    int n = 0;
    const char* a = nullptr;
    const char* b = nullptr;
    Flag flag = Flag::roomLit;
    Named call = Named::AddDart;
};

constexpr Step goTo(int view) { return {Verb::Goto, view}; }
constexpr Step say(int message) { return {Verb::Say, message}; }
constexpr Step force(int message) { return {Verb::Force, message}; }
constexpr Step pickup(const char* item) { return {Verb::Pickup, 0, item}; }
constexpr Step replace(const char* from, const char* to) { return {Verb::Replace, 0, from, to}; }
constexpr Step remove(const char* item) { return {Verb::Remove, 0, item}; }
constexpr Step markFound(const char* item) { return {Verb::MarkFound, 0, item}; }
constexpr Step setFlag(Flag f, int value) { return {Verb::SetFlag, value, nullptr, nullptr, f}; }
constexpr Step play(const char* file) { return {Verb::Play, 0, file}; }
constexpr Step lightCigar() { return {Verb::LightCigar}; }
constexpr Step scene(int number) { return {Verb::Scene, number}; }
constexpr Step soundToggle() { return {Verb::SoundToggle}; }
constexpr Step call(Named step, int arg = 0) {
    return {Verb::Call, arg, nullptr, nullptr, Flag::roomLit, step};
}

inline constexpr const char* kClickSound = "core/click_x.wav";

// Rectangles are written as in the artwork notes: x from–to, then y from–to.
constexpr Rect box(int x1, int x2, int y1, int y2) {
    return Rect{float(x1), float(y1), float(x2), float(y2)};
}

// One row of a view: where, when, what, and a short name of the thing tapped
// (the art draws that thing; its caption message names it on screen).
struct Hotspot {
    Rect rect;
    Condition when;
    std::array<Step, 4> steps{};
    std::uint8_t stepCount = 0;
    const char* label = "";

    constexpr Hotspot() = default;
    constexpr Hotspot(const char* name, Rect r, Condition c, std::initializer_list<Step> list)
        : rect(r), when(c), label(name) {
        for (const Step& s : list) steps[stepCount++] = s;
    }
};

}  // namespace dv::rooms
