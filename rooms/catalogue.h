#pragma once
// The catalogue of views: how each is drawn and which rows answer its taps. Plain
// constant data, read by the renderer, the dispatcher, the hotspot dump and the art
// generator.
#include <cstdint>
#include <span>

#include "engine/geometry.h"
#include "rooms/rules.h"

namespace dv::rooms {

// The box in the bottom-right corner of every view that opens the inventory while
// the interface shows; no spot of a view takes a tap there then.
inline constexpr Rect kHeldItemBox{824, 520, kScreenWidth, kScreenHeight};

enum class Area : std::uint8_t { Hall, Kitchen, Room, Passage, FarSide, Special };
const char* areaName(Area area);

// What the view draws and answers in its shared controls.
enum class Controls : std::uint8_t { Arrows, LeftOnly, RightOnly, Back, None };

// Extra work some views do while they are drawn.
enum class OnShow : std::uint8_t {
    None,
    Fire,         // the fire layers and their sound while the fire burns
    FireSound,    // the fireplace's crackle
    Darts,        // the thrown darts on the board
    KitchenSafe,  // digit labels and the safe check
    DarkRoom,     // drawn as the lit room once lit
    RoomSafe,     // digit labels and the safe check
    Scene2,       // the shoot-out once the revolver is loaded
    ShotScreen,   // the shot, the hidden interface, the labels
    EndScreen,    // the hidden interface, the labels
};

// An overlay picture put into one of the composer's slots when its condition holds.
struct Overlay {
    int slot = 1;
    Condition when;
    const char* image = "";
    float width = kScreenWidth, height = kScreenHeight;
    float cx = kScreenWidth / 2.0f, cy = kScreenHeight / 2.0f;
    constexpr bool full() const { return width == kScreenWidth && height == kScreenHeight; }
};
// A variant of the whole picture.
constexpr Overlay fullOverlay(int slot, Condition when, const char* image) {
    return {slot, when, image};
}
// A patch over one object of the picture.
constexpr Overlay patch(int slot, Condition when, const char* image, float w, float h, float cx,
                        float cy) {
    return {slot, when, image, w, h, cx, cy};
}

// A fixed label of one view.
enum class Placement : std::uint8_t {
    CentredOnX,  // x is the horizontal centre, y the top
    TopLeft,     // (x, y) is the top-left corner
    Wrapped,     // wrapped in the box width × height whose top-left is (x, y)
};
struct TextLayer {
    int message = 0;
    Placement placement = Placement::TopLeft;
    float x = 0, y = 0, width = 0, height = 0;
    float fontSize = 20;
    Color color{};
};

// One view. `back` names the parent of the back button; a Back view whose `back`
// is 0 draws the button but answers it in its own rows (the button does more
// there than going back).
struct ViewDef {
    int number = 0;
    Area area = Area::Hall;
    Controls controls = Controls::Back;
    int left = 0, right = 0, back = 0;
    int entryMessage = 0;
    Condition entryWhen{};  // the entry message shows only while this holds
    std::span<const Overlay> overlays{};
    std::span<const Hotspot> rows{};
    OnShow onShow = OnShow::None;
    std::span<const TextLayer> texts{};
    // What the player must be able to see of the picture: a puzzle's marks and
    // writing. No caption covers them.
    std::span<const Rect> marks{};
};

// The box a wrapped label is set in: its own, cut to the screen and, on views that
// show the game's interface, to the space between the message board and the
// countdown strip and between the controls at its sides, so that none ever covers a
// line in either direction of writing (the text shrinks instead).
Rect wrappedBox(const ViewDef& view, const TextLayer& layer);

// Rectangles of the shared controls.
inline constexpr Rect kLeftArrowRect = box(5, 125, 360, 480);
inline constexpr Rect kRightArrowRect = box(899, 1019, 360, 480);
inline constexpr Rect kBackRect = box(700, 820, 515, 635);
inline constexpr Rect kAudioRect = box(0, 120, 538, 640);

// What a test's holding means has happened before: the darts are won only with all
// three darts collected, the board's own among them. The pictures of a state show
// what it needs as well.
struct Requirement {
    Atom when;
    Condition needs;
};
std::span<const Requirement> stateRequirements();
// Whether two tests are the same test (same kind, item or flag, and value).
bool sameTest(const Atom& a, const Atom& b);

// The view of that number, or nullptr.
const ViewDef* findView(int number);
// Every view, in increasing number.
std::span<const ViewDef* const> allViews();

// The tables of each area (one file each in rooms/).
std::span<const ViewDef> hallViews();           // 1, 96, 122 and their close-ups
std::span<const ViewDef> dartsAndPianoViews();  // 118, 128
std::span<const ViewDef> hallSideViews();      // 131 and its close-ups, 144, 148, 149
std::span<const ViewDef> kitchenViews();
std::span<const ViewDef> roomViews();
std::span<const ViewDef> outsideViews();  // the passage and the far side
std::span<const ViewDef> specialViews();  // the shot screen and the end screen
std::span<const ViewDef> safeViews();     // 163, 177, 178

}  // namespace dv::rooms
