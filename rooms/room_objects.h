#pragma once
// The screen objects and the little run-time state that belong to the rooms: the
// thrown darts, the safes' digit labels and the fixed labels of the special views.
// Held by the shell (one per game) and created by the rooms on their first drawing.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/event_loop.h"
#include "engine/stage.h"
#include "rooms/spot_captions.h"

namespace dv::rooms {

struct RoomObjects {
    bool created = false;

    // The three thrown-dart images, and whether a throw of this run placed each
    // (a dart restored from a save file has no position yet).
    std::array<ObjectId, 3> darts{};
    std::array<bool, 3> dartPlaced{};
    // The win that follows the third hit, while its timer runs.
    TimerId winTimer = 0;

    std::array<ObjectId, 4> roomDigits{};
    std::array<ObjectId, 6> kitchenDigits{};  // four dials, then the stuck 7 and 5

    // The fixed labels of the views that have them, in catalogue order, and what
    // those of the view drawn last say, read as one text.
    std::vector<ObjectId> texts;
    std::string shownTexts;

    // Caption plates and their texts, reused from view to view, and where the
    // captions of each view drawn so far go with what they say, in the language they
    // were laid out for (their sizes depend on it).
    struct CaptionLayout {
        std::string language;
        std::vector<CaptionPlace> places;
        std::vector<std::string> texts;  // one a place
    };
    CaptionMode captionMode = CaptionMode::Always;
    std::vector<ObjectId> captionPlates, captionTexts;
    std::map<int, CaptionLayout> captionLayouts;
};

}  // namespace dv::rooms
