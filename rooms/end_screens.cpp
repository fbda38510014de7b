// The two screens outside the building: the shot (219) and the end (220). Both
// hide the interface while they are drawn.
#include "rooms/catalogue.h"

namespace dv::rooms {
namespace {

using F = Flag;

constexpr Color kWhite{255, 255, 255};

// Only the wrapped line carries a box, 615 by 58; the two top-left lines leave those fields at
// zero.
constexpr TextLayer kTexts219[] = {
    {338, Placement::TopLeft, 86, 87, 0, 0, 65, kWhite},
    {339, Placement::Wrapped, 314, 233, 615, 58, 25, kWhite},
    {342, Placement::TopLeft, 604, 469, 0, 0, 36, kWhite},
};
// The row clears the flag itself, so that view 98 is not composed with the interface still hidden.
constexpr Hotspot kRows219[] = {
    {"try again", box(490, 956, 442, 540), kAlways,
     {setFlag(F::hidingInterface, 0), goTo(98)}},
};

// The four centred lines lie on the button rectangles below: message 372 at 750, 237 falls inside
// "more games", x 522 to 982 and y 206 to 306. Move a label and its rectangle together.
constexpr TextLayer kTexts220[] = {
    {346, Placement::CentredOnX, 750, 104, 0, 0, 36, kWhite},
    {372, Placement::CentredOnX, 750, 237, 0, 0, 36, kWhite},
    {347, Placement::CentredOnX, 750, 366, 0, 0, 36, kWhite},
    {348, Placement::CentredOnX, 750, 495, 0, 0, 36, kWhite},
    {345, Placement::Wrapped, 33, 160, 410, 600, 23, kWhite},
};
constexpr Hotspot kRows220[] = {
    {"restart", box(516, 982, 466, 564), kAlways, {play(kClickSound), call(Named::ConfirmRestart)}},
    {"share", box(522, 988, 340, 436), kAlways, {call(Named::Share)}},
    {"more games", box(522, 982, 206, 306), kAlways, {call(Named::MoreGames)}},
    {"next part", box(522, 988, 78, 176), kAlways, {call(Named::NextPart)}},
    {"facebook", box(152, 294, 376, 508), kAlways, {call(Named::Facebook)}},
};

// No back value is given, so the way out of each screen has to come from its own rows.
constexpr ViewDef kViews[] = {
    {.number = 219, .area = Area::Special, .controls = Controls::None, .rows = kRows219,
     .onShow = OnShow::ShotScreen, .texts = kTexts219},
    {.number = 220, .area = Area::Special, .controls = Controls::None, .rows = kRows220,
     .onShow = OnShow::EndScreen, .texts = kTexts220},
};

}  // namespace

std::span<const ViewDef> specialViews() { return kViews; }

}  // namespace dv::rooms
