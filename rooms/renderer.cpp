// Drawing the current view: background, entry message, overlays, on-show effects,
// controls, and the darts on the board.
#include <string>

#include "rooms/world.h"
#include "rooms/caption_layer.h"
#include "rooms/catalogue.h"
#include "rooms/puzzles.h"
#include "rooms/room_screen.h"
#include "rooms/rooms.h"
#include "rooms/state_access.h"

namespace dv::rooms {
namespace {

constexpr int kLitRoom = 174;

// A message already waiting, such as the moose count, takes precedence over the view's own. An
// entryMessage of 0 means the view has none.
void applyEntryMessage(World& shell, const ViewDef& view) {
    if (view.entryMessage == 0 || !holds(shell, view.entryWhen)) return;
    if (!shell.pendingMessage.empty() || shell.messageSuppressed) return;
    shell.pendingMessage = shell.getMessage(view.entryMessage);
}

// Every overlay whose condition holds is set, in table order, not just the first. Tables that want
// one picture at a time need conditions that exclude each other.
void applyOverlays(World& shell, const ViewDef& view) {
    for (const Overlay& overlay : view.overlays) {
        if (!holds(shell, overlay.when)) continue;
        shell.setOverlay(overlay.slot, overlay.image, overlay.width, overlay.height, overlay.cx,
                         overlay.cy);
    }
}

void raiseAudioIcon(World& shell) {
    if (!shell.inputLocked) shell.toFront(shell.viewControls().audioIcon);
}

// Each toFront call puts its object above the earlier ones. The audio icon therefore ends above
// the side arrows, but below the back arrow.
void raiseControls(World& shell, const ViewDef& view) {
    switch (view.controls) {
        case Controls::Arrows:
            shell.toFront(shell.viewControls().leftArrow);
            shell.toFront(shell.viewControls().rightArrow);
            raiseAudioIcon(shell);
            break;
        case Controls::LeftOnly:
            shell.toFront(shell.viewControls().leftArrow);
            raiseAudioIcon(shell);
            break;
        case Controls::RightOnly:
            shell.toFront(shell.viewControls().rightArrow);
            raiseAudioIcon(shell);
            break;
        case Controls::Back:
            raiseAudioIcon(shell);
            shell.toFront(shell.viewControls().backArrow);
            break;
        case Controls::None: raiseAudioIcon(shell); break;
    }
}

// Restored darts are put in place before the raising. After the win the last loop sends all three
// back again, so it must come after the first.
void raiseDarts(World& shell) {
    placeRestoredDarts(shell);
    const bool thrown[] = {shell.flags.dart1Thrown, shell.flags.dart2Thrown,
                           shell.flags.dart3Thrown};
    for (int i = 0; i < 3; ++i) {
        if (thrown[i]) shell.toFront(shell.roomObjects.darts[i]);
    }
    if (shell.flags.wonDarts) {
        for (const ObjectId dart : shell.roomObjects.darts) shell.toBack(dart);
    }
}

bool shouldStartShootOut(const World& shell) {
    // Played once per game: after a relaunch the scene's line position is back at
    // its start, but `lastScene` remembers that it has been played.
    return shell.items["revolverloaded"].found && shell.sceneProgress(2) == 1 &&
           shell.lastScene < 2;
}

// Returns false when the effect drew another view in this one's place.
bool runOnShow(World& shell, const ViewDef& view) {
    // DarkRoom and Darts do nothing here because drawView handles them itself, before and after
    // this call.
    switch (view.onShow) {
        case OnShow::None:
        case OnShow::DarkRoom:
        case OnShow::Darts: break;
        case OnShow::Fire:
            if (shell.flags.fireTimerState == 1) {
                shell.toFront(shell.viewControls().fire1);
                shell.toFront(shell.viewControls().fire2);
                shell.makeSound("core/fire.wav");
            }
            break;
        case OnShow::FireSound: shell.makeSound("core/fire.wav"); break;
        case OnShow::KitchenSafe:
            for (const ObjectId digit : shell.roomObjects.kitchenDigits) shell.toFront(digit);
            // A safe left on the right digits opens while its dials are being drawn. Passing false
            // stops checkSafe from starting a new composition inside this one; the false result
            // makes drawView draw the open view.
            if (checkKitchenSafe(shell, false)) return false;
            break;
        case OnShow::RoomSafe:
            for (const ObjectId digit : shell.roomObjects.roomDigits) shell.toFront(digit);
            if (checkRoomSafe(shell, false)) return false;
            break;
        case OnShow::Scene2:
            if (shouldStartShootOut(shell)) shell.startScene(2);
            break;
        case OnShow::ShotScreen:
            // The flag is set right afterwards, so drawing the screen again while it stays set
            // does not repeat the shot.
            if (!shell.flags.hidingInterface) shell.makeSound("core/gunshot_single.wav");
            shell.flags.hidingInterface = true;
            break;
        case OnShow::EndScreen: shell.flags.hidingInterface = true; break;
    }
    return true;
}

// The order matters: the view and the darts state are settled first, then come background, message
// and overlays, and the controls last so that they lie on top.
void drawView(World& shell, const ViewDef* view) {
    if (view->onShow == OnShow::DarkRoom && shell.flags.roomLit) {
        // The lit room is drawn in place of the dark one, without any message.
        shell.view = kLitRoom;
        // Clearing removes a message already waiting, and the suppression below stops
        // applyEntryMessage from adding one for the lit room.
        shell.pendingMessage.clear();
        shell.messageSuppressed = true;
        view = findView(kLitRoom);
    }
    // A running timer means the third hit was just made, and winDarts will finish it. Only with no
    // timer is the win completed here, before drawing, so that raiseDarts already sees wonDarts.
    if (view->onShow == OnShow::Darts && shell.flags.dartsThrown >= 3 && !shell.flags.wonDarts &&
        shell.roomObjects.winTimer == 0) {
        // A game saved between the third hit and the win.
        completeDartsWin(shell);
    }
    shell.setBackground(std::to_string(view->number) + ".jpg");
    applyEntryMessage(shell, *view);
    applyOverlays(shell, *view);
    showTextLayers(shell, *view);
    // The old view stops here without controls or captions. checkSafe has already changed
    // shell.view, so the opened view is drawn from its background up; the test against the same
    // view prevents endless recursion.
    if (!runOnShow(shell, *view)) {
        const ViewDef* opened = findView(shell.view);
        if (opened && opened != view) drawView(shell, opened);
        return;
    }
    raiseControls(shell, *view);
    // Raised after the controls, so until the win the thrown darts lie above them.
    if (view->onShow == OnShow::Darts) raiseDarts(shell);
    showCaptions(shell, *view);
}

}  // namespace

bool isView(int view) { return findView(view) != nullptr; }

// The room objects must exist before drawing, since the dial labels and darts are raised by id. A
// number without a view, say 999, gets only the background 999.jpg, with no overlays or controls.
void renderView(World& shell) {
    ensureRoomObjects(shell);
    shell.roomObjects.shownTexts.clear();
    const ViewDef* view = findView(shell.view);
    if (!view) {
        shell.setBackground(std::to_string(shell.view) + ".jpg");
        return;
    }
    drawView(shell, view);
}

}  // namespace dv::rooms
