// The index over the area tables and the names used when the tables are printed.
#include "rooms/catalogue.h"

#include "rooms/spot_captions.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace dv::rooms {
namespace {

constexpr int kHighestView = 222;

struct Index {
    std::array<const ViewDef*, kHighestView + 1> byNumber{};
    std::vector<const ViewDef*> sorted;

    Index() {
        for (const auto area : {hallViews(), dartsAndPianoViews(), hallSideViews(), kitchenViews(),
                                roomViews(), outsideViews(), specialViews(), safeViews()}) {
            for (const ViewDef& v : area) {
                if (v.number >= 0 && v.number <= kHighestView) byNumber[v.number] = &v;
            }
        }
        for (const ViewDef* v : byNumber) {
            if (v) sorted.push_back(v);
        }
    }
};

const Index& index() {
    static const Index built;
    return built;
}

}  // namespace

bool sameTest(const Atom& a, const Atom& b) {
    const bool sameItem = (a.item == nullptr && b.item == nullptr) ||
                          (a.item != nullptr && b.item != nullptr && std::string_view(a.item) == b.item);
    return a.test == b.test && sameItem && a.flag == b.flag && a.value == b.value;
}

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
        for (const Rect& c : screenControls()) {
            if (!(r.x1 < c.x2 && c.x1 < r.x2 && r.y1 < c.y2 && c.y1 < r.y2)) continue;
            if (c.x1 + c.x2 > r.x1 + r.x2) r.x2 = std::min(r.x2, c.x1 - kGap);
            else r.x1 = std::max(r.x1, c.x2 + kGap);
        }
        r.x2 = std::max(r.x2, r.x1);
    }
    r.y2 = std::max(r.y2, r.y1);
    return r;
}

const ViewDef* findView(int number) {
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
        case Flag::roomLit: return "roomLit";
        case Flag::mooseCounter: return "mooseCounter";
        case Flag::pov3SafeUnlocked: return "pov3SafeUnlocked";
        case Flag::pov3SafeNum1: return "pov3SafeNum1";
        case Flag::pov3SafeNum2: return "pov3SafeNum2";
        case Flag::pov3SafeNum3: return "pov3SafeNum3";
        case Flag::pov3SafeNum4: return "pov3SafeNum4";
        case Flag::windowHandlePlaced: return "windowHandlePlaced";
        case Flag::wonDarts: return "wonDarts";
        case Flag::dartsThrown: return "dartsThrown";
        case Flag::dart1Thrown: return "dart1Thrown";
        case Flag::dart2Thrown: return "dart2Thrown";
        case Flag::dart3Thrown: return "dart3Thrown";
        case Flag::paperPulled: return "paperPulled";
        case Flag::gameTimer1State: return "gameTimer1State";
        case Flag::jarBroken: return "jarBroken";
        case Flag::doorHandleRemoved: return "doorHandleRemoved";
        case Flag::balloonsPopped: return "balloonsPopped";
        case Flag::pov2SafeUnlocked: return "pov2SafeUnlocked";
        case Flag::pov2SafeNum1: return "pov2SafeNum1";
        case Flag::pov2SafeNum2: return "pov2SafeNum2";
        case Flag::pov2SafeNum3: return "pov2SafeNum3";
        case Flag::pov2SafeNum4: return "pov2SafeNum4";
        case Flag::pianoSequence: return "pianoSequence";
        case Flag::pianoSequenceFound: return "pianoSequenceFound";
        case Flag::pianoOpen: return "pianoOpen";
        case Flag::cabinetOpen: return "cabinetOpen";
        case Flag::clockUnscrewed: return "clockUnscrewed";
        case Flag::fireTimerState: return "fireTimerState";
        case Flag::paperPlaced: return "paperPlaced";
        case Flag::keyDropped: return "keyDropped";
        case Flag::doorUnlocked: return "doorUnlocked";
        case Flag::hidingInterface: return "hidingInterface";
        case Flag::safeDartFound: return "safeDartFound";
        case Flag::messageSuppressed: return "messageSuppressed";
    }
    return "?";
}

bool isNumericFlag(Flag flag) {
    switch (flag) {
        case Flag::mooseCounter:
        case Flag::pov3SafeNum1:
        case Flag::pov3SafeNum2:
        case Flag::pov3SafeNum3:
        case Flag::pov3SafeNum4:
        case Flag::dartsThrown:
        case Flag::gameTimer1State:
        case Flag::pov2SafeNum1:
        case Flag::pov2SafeNum2:
        case Flag::pov2SafeNum3:
        case Flag::pov2SafeNum4:
        case Flag::pianoSequence:
        case Flag::fireTimerState: return true;
        default: return false;
    }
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
