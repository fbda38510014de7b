/*
 * Draws the open inventory, either as a grid of found items with its buttons or as one zoomed item
 * with its description. displayInventory() chooses by zoomedItem, so clearing that name and
 * composing again leads back to the grid. The labels and buttons are lasting objects whose ids are
 * in shell.objects; they start behind everything and are brought forward or created again when a
 * screen needs them.
 */
#include "game/inventory.h"

#include "engine/logger.h"
#include "game/shell.h"

namespace dv {

namespace {

constexpr Color kWhite{255, 255, 255};
constexpr Color kLightGrey{200, 200, 200};

ObjectId newLabel(Stage& stage, const std::string& text, float x, float y, float size, Color colour) {
    const ObjectId id = stage.newText(text, x, y, size);
    if (DisplayObject* o = stage.get(id)) o->color = colour;
    return id;
}

// The button picture and its label, created again on top of everything.
void recreateButton(Shell& shell, ObjectId& button, ObjectId& label, float cx, int messageId) {
    Stage& stage = shell.platform.stage;
    // The old objects must go before their ids are overwritten, or they would stay on the stage
    // with nothing left to remove them by. Both ids are references, so the new values land in the
    // caller's ScreenObjects.
    stage.remove(button);
    stage.remove(label);
    button = stage.newImage("core/button.png", 400, 120, cx, 550);
    label = newLabel(stage, shell.getMessage(messageId), cx, 522, 36, kWhite);
    if (DisplayObject* o = stage.get(label)) o->maxWidth = 380;  // inside the button
}

void drawZoom(Shell& shell) {
    shell.setBackground("inventory/" + shell.zoomedItem + "_zoom.jpg");
    const Item* item = shell.items.find(shell.zoomedItem);
    // An item missing from the catalogue gives an empty description, which also clears the text of
    // the item shown before.
    const std::string description = item ? shell.getMessage(item->messageid) : std::string();
    if (DisplayObject* text = shell.platform.stage.get(shell.objects.itemDescriptionText))
        text->text = description;
    shell.speakScreenText(description);
    shell.toFront(shell.objects.itemDescriptionText);
}

void drawGrid(Shell& shell) {
    shell.setBackground("inventory/background.jpg");
    int slot = 1;
    for (const Item& item : shell.items) {
        if (!item.found || !item.presentInInventory) continue;
        // Each drawn item takes one overlay slot, so items beyond the last slot are left out. The
        // slot only counts drawn items; the cell comes from the item's own position, so an item
        // keeps its place whatever else is held.
        if (slot > kOverlaySlots) break;
        const Rect cell = inventoryCell(item.inventoryposition, shell.platform.log);
        shell.setOverlay(slot++, "inventory/" + item.key + ".png", kCellWidth, kCellHeight,
                         (cell.x1 + cell.x2) / 2, (cell.y1 + cell.y2) / 2);
    }
    ScreenObjects& o = shell.objects;
    recreateButton(shell, o.restartButton, o.restartLabel, 402, 243);
    shell.toFront(o.shareLabel);
    recreateButton(shell, o.hintButton, o.hintLabel, 812, 244);
    shell.toFront(o.inventoryBackButton);
    if (shell.context.useAds) shell.context.services.displayAdIfEnoughTimeHasPassed();
}

}  // namespace

Rect inventoryCell(int position, const Logger& log) {
    log.line(std::to_string(position) + ": Grx = " + std::to_string(position % kGridColumns) +
             " Gry = " + std::to_string(position / kGridColumns));
    return gridCell(position);
}

// Cells are numbered along the rows from 0. Position 8 is column 2, row 1: left 40 + 160 * 2 = 360
// and top 40 + 110 * 1 = 150. Position 99 has its top at 1800.
Rect gridCell(int position) {
    const int column = position % kGridColumns;
    const int row = position / kGridColumns;
    const float left = kGridOriginX + static_cast<float>((kCellGap + kCellWidth) * column);
    const float top = kGridOriginY + static_cast<float>((kCellGap + kCellHeight) * row);
    return Rect{left, top, left + kCellWidth, top + kCellHeight};
}

void createInventoryObjects(Shell& shell) {
    Stage& stage = shell.platform.stage;
    ScreenObjects& o = shell.objects;
    o.inventoryBackButton = stage.newImage("core/back2.png", 120, 120, 110, 550);
    recreateButton(shell, o.restartButton, o.restartLabel, 402, 243);
    recreateButton(shell, o.hintButton, o.hintLabel, 812, 244);
    o.shareLabel = newLabel(stage, shell.getMessage(347), 852, 395, 36, kWhite);
    o.itemDescriptionText = newLabel(stage, "", 512, 506, 40, kLightGrey);
    for (ObjectId id : {o.inventoryBackButton, o.restartButton, o.restartLabel, o.hintButton,
                        o.hintLabel, o.shareLabel, o.itemDescriptionText})
        stage.toBack(id);
}

void displayInventory(Shell& shell) {
    if (!shell.inventoryShown || shell.flags.hidingInterface) return;
    shell.log("Displaying inventory");
    shell.removeBackground();
    if (!shell.zoomedItem.empty()) drawZoom(shell);
    else drawGrid(shell);
}

}  // namespace dv
