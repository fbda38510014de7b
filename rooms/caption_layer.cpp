/*
 * Draws the captions of a view's hotspots from a pool of plate and text pairs. Each showCaptions
 * call hides the whole pool, takes the view's layout from layoutFor, and gives the next free pair
 * to each place that has an active row. Pool and layouts are kept in shell.roomObjects, so later
 * compositions reuse them.
 */
#include "rooms/caption_layer.h"

#include <string>

#include "rooms/world.h"
#include "rooms/spot_captions.h"
#include "rooms/state_access.h"

namespace dv::rooms {
namespace {

constexpr float kCaptionSize = 17;
constexpr Color kPlate{236, 224, 190};
constexpr Color kInk{48, 32, 18};
constexpr float kPlateAlpha = 0.92f;
constexpr float kCorner = 5;

// The pool's n-th plate and text, created on first use.
void ensurePool(World& shell, std::size_t n) {
    RoomObjects& o = shell.roomObjects;
    Stage& stage = shell.platform.stage;
    // Plates and texts are added together, so one index names a matching pair. The pool never
    // shrinks.
    while (o.captionTexts.size() < n) {
        const ObjectId plate = stage.newRoundedRect(0, 0, 1, 1, kCorner, kPlate);
        const ObjectId text = stage.newText("", 0, 0, kCaptionSize, false, TextAlign::Center);
        stage.get(plate)->alpha = kPlateAlpha;
        stage.get(text)->color = kInk;
        // New pairs start hidden, since layoutFor may create one merely to measure with.
        stage.get(plate)->visible = stage.get(text)->visible = false;
        o.captionPlates.push_back(plate);
        o.captionTexts.push_back(text);
    }
}

// Laid out once per view and language: a composition only places what it holds.
const RoomObjects::CaptionLayout& layoutFor(World& shell, const ViewDef& view) {
    RoomObjects& o = shell.roomObjects;
    Stage& stage = shell.platform.stage;
    const std::string& language = stage.textLanguage();
    // One layout is kept per view. After a language change the stored language differs, and the
    // new layout overwrites the old one.
    if (const auto it = o.captionLayouts.find(view.number);
        it != o.captionLayouts.end() && it->second.language == language) {
        return it->second;
    }
    ensurePool(shell, 1);
    // Measuring borrows the first pooled text and leaves its last label and width there. That does
    // no harm, because showCaptions sets both again before it shows the pair.
    DisplayObject* probe = stage.get(o.captionTexts.front());
    const auto measure = [&](std::string_view label, float maxWidth, float& w, float& h) {
        probe->text = captionText(shell, label);
        probe->maxWidth = maxWidth;
        const Rect b = stage.bounds(*probe);
        w = b.x2 - b.x1;
        h = b.y2 - b.y1;
    };
    RoomObjects::CaptionLayout layout{language, layoutCaptions(view, measure), {}};
    // Keeps texts parallel to places: texts[k] belongs to places[k].
    for (const CaptionPlace& place : layout.places) layout.texts.push_back(captionText(shell, place.label));
    return o.captionLayouts.insert_or_assign(view.number, std::move(layout)).first->second;
}

// A place may stand for several rows, and one active row is enough to show it. The rows are
// indices into view.rows, so the layout must come from this same view.
bool anyHolds(const World& shell, const ViewDef& view, const CaptionPlace& place) {
    for (const std::size_t row : place.rows) {
        if (holds(shell, view.rows[row].when)) return true;
    }
    return false;
}

}  // namespace

std::string captionText(const World& shell, std::string_view label) {
    // Message 0 means the label has no translation entry, and the label itself is shown.
    const int message = captionMessage(label);
    return message != 0 ? shell.getMessage(message) : std::string(label);
}

void showCaptions(World& shell, const ViewDef& view) {
    RoomObjects& o = shell.roomObjects;
    Stage& stage = shell.platform.stage;
    // Hiding everything first clears pairs left from the previous view, and all captions when the
    // mode is not Always.
    for (std::size_t i = 0; i < o.captionTexts.size(); ++i) {
        stage.get(o.captionPlates[i])->visible = stage.get(o.captionTexts[i])->visible = false;
    }
    if (o.captionMode != CaptionMode::Always) return;
    const RoomObjects::CaptionLayout& layout = layoutFor(shell, view);
    // Counts pairs in use, while k counts places. If place 1 of 0 to 2 is inactive, place 2 takes
    // pair 1 but still reads texts[2].
    std::size_t used = 0;
    for (std::size_t k = 0; k < layout.places.size(); ++k) {
        const CaptionPlace& place = layout.places[k];
        if (!anyHolds(shell, view, place)) continue;
        ensurePool(shell, used + 1);
        DisplayObject* plate = stage.get(o.captionPlates[used]);
        DisplayObject* text = stage.get(o.captionTexts[used]);
        const Rect& r = place.plate;
        // Objects are positioned by their centre: a plate from 10 to 50 gets x 30 and width 40.
        plate->x = text->x = (r.x1 + r.x2) / 2;
        plate->y = text->y = (r.y1 + r.y2) / 2;
        plate->width = r.x2 - r.x1;
        plate->height = r.y2 - r.y1;
        if (text->text != layout.texts[k]) text->text = layout.texts[k];
        text->maxWidth = place.maxTextWidth;
        plate->visible = text->visible = true;
        // The plate is raised before its text, otherwise it would cover the words.
        stage.toFront(o.captionPlates[used]);
        stage.toFront(o.captionTexts[used]);
        ++used;
    }
}

}  // namespace dv::rooms
