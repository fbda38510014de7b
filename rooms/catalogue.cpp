// The index over the area tables and the names used when the tables are printed.
#include "rooms/catalogue.h"

#include "rooms/spot_captions.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>
#include <vector>

namespace dv::rooms {
namespace {

// Sizes the lookup table. A view numbered above 222 is left out of the index, so findView answers
// nullptr for it until this is raised.
constexpr int kHighestView = 222;

// Holds pointers into the area tables, not copies, so those tables have to outlive it.
struct Index {
    std::array<const ViewDef*, kHighestView + 1> byNumber{};
    std::vector<const ViewDef*> sorted;

    Index() {
        for (const auto area : {hallViews(), dartsAndPianoViews(), hallSideViews(), kitchenViews(),
                                roomViews(), outsideViews(), specialViews(), safeViews()}) {
            for (const ViewDef& v : area) {
                // The test keeps the write inside the array. If two tables use the same number,
                // the one read later takes the slot.
                if (v.number >= 0 && v.number <= kHighestView) byNumber[v.number] = &v;
            }
        }
        // Walking the slots upwards yields increasing numbers without a sort and skips the gaps.
        for (const ViewDef* v : byNumber) {
            if (v) sorted.push_back(v);
        }
    }
};

// Built on the first call rather than at start-up, so it does not depend on the order in which
// files initialise their globals.
const Index& index() {
    static const Index built;
    return built;
}

}  // namespace

bool sameTest(const Atom& a, const Atom& b) {
    // Items are compared by text, since equal names may sit at different addresses. The null tests
    // come first because a string_view must not be made from a null pointer.
    const bool sameItem = (a.item == nullptr && b.item == nullptr) ||
                          (a.item != nullptr && b.item != nullptr && std::string_view(a.item) == b.item);
    return a.test == b.test && sameItem && a.flag == b.flag && a.value == b.value;
}

// Example: view 99's label starts as x 225–925, y 440–740. The countdown strip cuts the bottom to
// 568. A control at x 700–820, y 515–635 then lies right of the middle (1520 against 1150), so the
// right edge becomes 690.
Rect wrappedBox(const ViewDef& view, const TextLayer& layer) {
    constexpr Rect kMessageBoard{84, 0, 940, 100};
    constexpr Rect kCountdownStrip{125, 568, 717, 640};
    Rect r{layer.x, layer.y, layer.x + layer.width, layer.y + layer.height};
    r.x2 = std::min(r.x2, float(kScreenWidth));
    r.y2 = std::min(r.y2, float(kScreenHeight));
    const auto across = [&r](const Rect& band) { return r.x1 < band.x2 && r.x2 > band.x1; };
    if (view.area != Area::Special) {
        if (across(kMessageBoard)) r.y1 = std::max(r.y1, kMessageBoard.y2);
        if (across(kCountdownStrip)) r.y2 = std::min(r.y2, kCountdownStrip.y1);
        // The controls at the sides end the lines before them on whichever side they
        // are: right-aligned lines start at the box's right edge.
        constexpr float kGap = 10;
        // Each control is tested against the box as already narrowed, so an earlier cut can decide
        // whether a later control still overlaps, and on which side.
        for (const Rect& c : screenControls()) {
            if (!(r.x1 < c.x2 && c.x1 < r.x2 && r.y1 < c.y2 && c.y1 < r.y2)) continue;
            if (c.x1 + c.x2 > r.x1 + r.x2) r.x2 = std::min(r.x2, c.x1 - kGap);
            else r.x1 = std::max(r.x1, c.x2 + kGap);
        }
        // Cuts from both sides can cross. The box then becomes empty instead of having a negative
        // width.
        r.x2 = std::max(r.x2, r.x1);
    }
    r.y2 = std::max(r.y2, r.y1);
    return r;
}

const ViewDef* findView(int number) {
    // Guards the array access. An unused number within range also gives nullptr, from its empty
    // slot.
    if (number < 0 || number > kHighestView) return nullptr;
    return index().byNumber[number];
}

std::span<const ViewDef* const> allViews() { return index().sorted; }

const char* areaName(Area area) {
    switch (area) {
        case Area::Hall: return "hall";
        case Area::Kitchen: return "kitchen";
        case Area::Room: return "room";
        case Area::Passage: return "passage";
        case Area::FarSide: return "far side";
        case Area::Special: return "special";
    }
    return "?";
}

const char* flagName(Flag flag) {
    switch (flag) {
// The list macro calls this once per room flag, making a case that returns the flag's own
// spelling. Shell flags expand to nothing.
#define DV_ROOM_FLAG(kind, name, value, range) \
    case Flag::name: return #name;
#define DV_SHELL_FLAG(kind, name, value, range)
        DV_GAME_FLAGS(DV_ROOM_FLAG, DV_SHELL_FLAG)
#undef DV_ROOM_FLAG
#undef DV_SHELL_FLAG
        case Flag::messageSuppressed: return "messageSuppressed";
    }
    return "?";
}

bool isNumericFlag(Flag flag) {
    switch (flag) {
// Pastes the kind onto "Flag" to name a type; the flag is numeric exactly when that type is int.
#define DV_ROOM_FLAG(kind, name, value, range) \
    case Flag::name: return std::is_same_v<Flag##kind, int>;
#define DV_SHELL_FLAG(kind, name, value, range)
        DV_GAME_FLAGS(DV_ROOM_FLAG, DV_SHELL_FLAG)
#undef DV_ROOM_FLAG
#undef DV_SHELL_FLAG
        case Flag::messageSuppressed: return false;
    }
    return false;
}

const char* namedStepName(Named step) {
    switch (step) {
        case Named::AddDart: return "add-dart";
        case Named::ThrowDart: return "throw-dart";
        case Named::TuneReset: return "tune-reset";
        case Named::TuneStart: return "tune-start";
        case Named::TuneAdvance: return "tune-advance";
        case Named::MoosePress: return "moose-press";
        case Named::RoomDial: return "room-dial";
        case Named::KitchenDial: return "kitchen-dial";
        case Named::ReturnPaper: return "return-paper";
        case Named::MoreGames: return "more-games";
        case Named::ConfirmRestart: return "confirm-restart";
        case Named::Share: return "share";
        case Named::NextPart: return "next-part";
        case Named::Facebook: return "facebook";
    }
    return "?";
}

}  // namespace dv::rooms
