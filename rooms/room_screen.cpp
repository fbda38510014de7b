/*
 * Builds the rooms' dart images, safe digits and view labels once, then updates those same objects
 * as views are drawn. Creation takes digit positions from the hotspot rows of the safe views and
 * appends one label per text layer, in catalogue order. Showing a view walks the catalogue in that
 * same order to find its labels again, so the order must not change between the two. The object
 * ids live in the shell's RoomObjects, and ensureRoomObjects has to run before the other functions
 * have anything to change.
 */
#include "rooms/room_screen.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rooms/world.h"
#include "rooms/state_access.h"

namespace dv::rooms {
namespace {

constexpr float kDigitFontSize = 120;
constexpr Color kBlack{0, 0, 0};

struct Point {
    float x, y;
};
// Paired by index with the centres from digitCentres: four dials first, then the left and right
// stuck digits.
constexpr std::array<const char*, 6> kKitchenStartDigits{"0", "0", "0", "0", "7", "5"};
constexpr int kRoomDials = 178, kKitchenDials = 163;

Point centreOf(const Rect& r) { return {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2}; }

// The centre of the frame each digit of a dial view sits in: the dials' own rows in
// table order, then the two halves of the stuck digits' frame.
std::vector<Point> digitCentres(int viewNumber) {
    std::vector<Point> centres;
    const ViewDef* view = findView(viewNumber);
    if (!view) return centres;
    for (const Hotspot& row : view->rows) {
        const std::string_view label = row.label;
        // Rows are recognised by their label text, so renaming a dial row in safes.cpp would drop
        // its digit and shift the later ones to wrong slots.
        if (label.starts_with("dial ")) centres.push_back(centreOf(row.rect));
        if (label == "stuck digits") {
            const Rect& r = row.rect;
            // The centres of two equal halves lie a quarter in from each side. For the frame x
            // 688–958 the quarter is 67.5, giving 755.5 and 890.5.
            const float quarter = (r.x2 - r.x1) / 4;
            centres.push_back({r.x1 + quarter, (r.y1 + r.y2) / 2});
            centres.push_back({r.x2 - quarter, (r.y1 + r.y2) / 2});
        }
    }
    return centres;
}

// Where restored darts stand: three hits around the centre, a miss off centre.
constexpr std::array<Point, 3> kRestoredHits{{{474, 322}, {489, 329}, {480, 339}}};
constexpr Point kRestoredMiss{395, 240};

// A text whose top edge is at `top`; the stage anchors texts by their centre.
void alignTop(Stage& stage, ObjectId id, float top) {
    DisplayObject* text = stage.get(id);
    if (!text) return;
    const Rect bounds = stage.bounds(*text);
    text->y += top - bounds.y1;
}

// A digit whose glyph is centred in its frame, whatever the metrics of the face
// the player's language draws it in.
ObjectId newDigit(Stage& stage, const char* text, Point centre) {
    const ObjectId id = stage.newText(text, centre.x, centre.y, kDigitFontSize, false,
                                      TextAlign::Center);
    if (DisplayObject* digit = stage.get(id)) {
        digit->inkCentred = true;
        digit->color = kBlack;
    }
    stage.toBack(id);
    return id;
}

// The text starts empty because showTextLayers fills it in at each drawing, in the current
// language. Only position, size and colour are fixed here.
ObjectId newTextLayer(Stage& stage, const ViewDef& view, const TextLayer& layer) {
    ObjectId id = 0;
    switch (layer.placement) {
        case Placement::CentredOnX:
            id = stage.newText("", layer.x, layer.y, layer.fontSize, false, TextAlign::Center);
            break;
        case Placement::TopLeft:
            id = stage.newText("", layer.x, layer.y, layer.fontSize, false, TextAlign::Left);
            break;
        case Placement::Wrapped: {
            const Rect box = wrappedBox(view, layer);
            id = stage.newTextBox("", box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1, layer.fontSize);
            break;
        }
    }
    if (DisplayObject* text = stage.get(id)) text->color = layer.color;
    stage.toBack(id);
    return id;
}

// The slot of a view's label among the rooms' text objects.
int firstTextSlot(const ViewDef& view) {
    int slot = 0;
    for (const ViewDef* v : allViews()) {
        // The slot is the number of labels held by the views before this one: after views with 2,
        // 0 and 3 labels it is 5. Views match by address, so a copy of a ViewDef gives -1.
        if (v == &view) return slot;
        slot += int(v->texts.size());
    }
    return -1;
}

}  // namespace

void ensureRoomObjects(World& shell) {
    RoomObjects& objects = shell.roomObjects;
    if (objects.created) return;
    objects.created = true;
    Stage& stage = shell.platform.stage;
    for (ObjectId& dart : objects.darts) {
        dart = stage.newImage("core/dart3.png", 50, 50, 25, 25);
        stage.toBack(dart);
    }
    const std::vector<Point> room = digitCentres(kRoomDials);
    // Stops at the shorter of the two lists; digits without a centre keep id 0.
    for (std::size_t i = 0; i < objects.roomDigits.size() && i < room.size(); ++i) {
        objects.roomDigits[i] = newDigit(stage, "0", room[i]);
    }
    const std::vector<Point> kitchen = digitCentres(kKitchenDials);
    for (std::size_t i = 0; i < objects.kitchenDigits.size() && i < kitchen.size(); ++i) {
        objects.kitchenDigits[i] = newDigit(stage, kKitchenStartDigits[i], kitchen[i]);
    }
    for (const ViewDef* view : allViews()) {
        for (const TextLayer& layer : view->texts) {
            objects.texts.push_back(newTextLayer(stage, *view, layer));
        }
    }
}

void setDigit(World& shell, ObjectId label, int digit) {
    if (DisplayObject* text = shell.platform.stage.get(label)) text->text = std::to_string(digit);
}

void showTextLayers(World& shell, const ViewDef& view) {
    // Cleared before any early return, so the previous view's text does not linger.
    shell.roomObjects.shownTexts.clear();
    const int first = firstTextSlot(view);
    if (first < 0) return;
    Stage& stage = shell.platform.stage;
    for (std::size_t i = 0; i < view.texts.size(); ++i) {
        const std::size_t slot = std::size_t(first) + i;
        if (slot >= shell.roomObjects.texts.size()) return;
        const ObjectId id = shell.roomObjects.texts[slot];
        const TextLayer& layer = view.texts[i];
        DisplayObject* text = stage.get(id);
        if (!text) continue;
        text->text = shell.getMessage(layer.message);
        shell.roomObjects.shownTexts = spokenTogether({shell.roomObjects.shownTexts, text->text});
        // The new text must already be set, because its bounds depend on it. With a top of 200 and
        // a centred text 40 high, the bounds start at 180 and alignTop moves y to 220. Wrapped
        // texts keep the box they were created with.
        if (layer.placement != Placement::Wrapped) {
            text->y = layer.y;
            alignTop(stage, id, layer.y);
        }
        stage.toFront(id);
    }
}

void placeRestoredDarts(World& shell) {
    RoomObjects& objects = shell.roomObjects;
    const std::array<bool, 3> thrown{shell.flags.dart1Thrown, shell.flags.dart2Thrown,
                                     shell.flags.dart3Thrown};
    for (std::size_t i = 0; i < objects.darts.size(); ++i) {
        // A dart placed by a throw of this run keeps its position.
        if (!thrown[i] || objects.dartPlaced[i]) continue;
        // With two darts thrown and dartsThrown at 1, the first stands at (474, 322) and the
        // second at the miss, (395, 240).
        const Point at = int(i) < shell.flags.dartsThrown ? kRestoredHits[i] : kRestoredMiss;
        if (DisplayObject* dart = shell.platform.stage.get(objects.darts[i])) {
            dart->x = at.x;
            dart->y = at.y;
        }
        objects.dartPlaced[i] = true;
    }
}

}  // namespace dv::rooms
