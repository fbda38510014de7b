/*
 * Carries the game's shared actions and composes the picture from the current state. Item actions
 * only change state; displayImages later turns it into stage objects: it asks for a save, picks a
 * path by baseScreen, then composes inventory or view, countdown and scenes. The steps depend on
 * that order, as later ones move objects in front of earlier ones. Text to be read aloud gathers
 * in composedSpeech_ on the way and is spoken once.
 */
#include "game/shell.h"

#include "engine/files.h"

#include "game/hints.h"
#include "game/intro.h"
#include "game/inventory.h"
#include "game/save_file.h"
#include "rooms/rooms.h"

namespace dv {

namespace {
constexpr float kCentreX = kScreenWidth / 2.0f;
constexpr float kCentreY = kScreenHeight / 2.0f;
}  // namespace

// The scenes receive the shell while it is still being built, so their constructor may only store
// the reference, as it does now.
Shell::Shell(Platform& p)
    : World(p), countdown(*this), scene1(*this, 1), scene2(*this, 2), scene3(*this, 3) {}

// ---------------------------------------------------------------- messages

std::string Shell::getMessage(int id) const { return messageTable.get(currentLanguage, id); }

// The text is looked up now, in the current language, and waits for the next view composition; a
// second call before then replaces it.
void Shell::setMessage(int id) { pendingMessage = getMessage(id); }

// ---------------------------------------------------------------- items

bool Shell::pickupItem(const std::string& key) {
    Item* item = items.find(key);
    if (!item) {
        log("pickupItem: no item '" + key + "'");
        return false;
    }
    // `found` outlives the item, since removeItem clears only presentInInventory, so an item that
    // was used up cannot be picked up again.
    if (item->found) return false;
    item->found = true;
    item->presentInInventory = true;
    handHolding = key;
    // With both set, baseScreen gives Zoom. The view is not composed until the inventory closes,
    // so a pending message waits for it.
    inventoryShown = true;
    zoomedItem = key;
    return true;
}

void Shell::replaceItem(const std::string& oldKey, const std::string& newKey) {
    Item* oldItem = items.find(oldKey);
    Item* newItem = items.find(newKey);
    // Both keys are checked before anything changes, so an unknown one cannot leave the old item
    // gone without its successor.
    if (!oldItem || !newItem) {
        log("replaceItem: no item '" + (oldItem ? newKey : oldKey) + "'");
        return;
    }
    oldItem->presentInInventory = false;
    newItem->found = true;
    newItem->presentInInventory = true;
    // The new item takes over the old one's place: a replaced item at position 4 leaves its
    // successor at 4.
    newItem->inventoryposition = oldItem->inventoryposition;
    handHolding = newKey;
    inventoryShown = true;
    zoomedItem = newKey;
}

void Shell::removeItem(const std::string& key) {
    if (Item* item = items.find(key)) item->presentInInventory = false;
    // Without this the hand would go on holding an item that is no longer in the inventory.
    if (handHolding == key) handHolding = "hand";
}

// ---------------------------------------------------------------- sounds

void Shell::makeSound(const std::string& file) {
    if (soundOn) platform.audio.play(file);
}
void Shell::makeClickNoise() { makeSound("core/click_x.wav"); }
void Shell::makeErrorNoise() { makeSound("core/error.wav"); }
void Shell::makeAudioOnNoise() { makeSound("core/audioon.wav"); }

// ---------------------------------------------------------------- pictures

void Shell::removeBackground() {
    platform.stage.remove(background);
    background = 0;
}

void Shell::setBackground(const std::string& file) {
    removeBackground();
    background = platform.stage.newImage(file, kScreenWidth, kScreenHeight, kCentreX, kCentreY);
}

void Shell::showImage(const std::string& name) {
    log("Displaying '" + name + "'");
    setBackground(name + ".jpg");
}

void Shell::setOverlay(int slot, const std::string& file, float width, float height, float cx,
                       float cy) {
    if (slot < 1 || slot > kOverlaySlots) {
        log("overlay slot " + std::to_string(slot) + " does not exist");
        return;
    }
    clearOverlay(slot);
    overlays[slot] = platform.stage.newImage(file, width, height, cx, cy);
}

void Shell::clearOverlay(int slot) {
    if (slot < 1 || slot > kOverlaySlots) return;
    platform.stage.remove(overlays[slot]);
    overlays[slot] = 0;
}

void Shell::clearOverlays() {
    for (int slot = 1; slot <= kOverlaySlots; ++slot) clearOverlay(slot);
}

void Shell::drawAudioIcon() {
    platform.stage.remove(objects.audioIcon);
    objects.audioIcon = platform.stage.newImage(
        soundOn ? "core/audio_true.png" : "core/audio_false.png", 117, 106, 61.5f, 593);
    // Works once: the next view composition drops any pending message instead of showing it, and
    // clears the flag.
    messageSuppressed = true;
}

// ---------------------------------------------------------------- scenes

Scene& Shell::scene(int number) {
    // Any number other than 2 or 3 gives scene 1, so a caller that must reject bad numbers checks
    // the range first, as composeScenes does.
    if (number == 2) return scene2;
    if (number == 3) return scene3;
    return scene1;
}

int Shell::sceneProgress(int number) const {
    const Scene& s = number == 2 ? scene2 : number == 3 ? scene3 : scene1;
    return s.dialoguePos;
}

rooms::ViewControls Shell::viewControls() const {
    return {objects.leftArrow, objects.rightArrow, objects.backArrow,
            objects.audioIcon, objects.fire1,     objects.fire2};
}

Scene* Shell::visibleScene() {
    for (Scene* s : {&scene1, &scene2, &scene3})
        if (s->visible) return s;
    return nullptr;
}

int Shell::visibleSceneNumber() const {
    for (const Scene* s : {&scene1, &scene2, &scene3})
        if (s->visible) return s->number();
    return 0;
}

// ---------------------------------------------------------------- actions

void Shell::confirmRestart() {
    Alert alert;
    alert.title = getMessage(249);
    alert.message = getMessage(245);
    alert.buttons = {getMessage(246), getMessage(247)};
    alert.onButton = [this](int button) {
        if (button == 1) processFullGameReset();
    };
    platform.alerts.show(std::move(alert));
}

void Shell::openPublisherPage() {
    const std::string url = platform.settings.get("publisher.facebook_url");
    if (url.empty() || url == "NOT_SET") {
        log("The publisher's page is not configured");
        return;
    }
    platform.system.openUrl(url);
}

void Shell::callHome(const std::string& primary, const std::string& secondary) {
    if (context.useBackbone) context.services.callHome(primary, secondary);
}

// ---------------------------------------------------------------- composer

void Shell::startDisplay() {
    displayImages();
    // Tested after composing, because displayImages can itself end the intro, and then no loader
    // is due.
    if (!introRunning) return;
    // Cancelling first keeps a repeated call from leaving two loader timers pending.
    platform.loop.cancel(loaderTimer);
    loaderTimer = platform.loop.after(4500, [this] { startLoader(*this); });
}

void Shell::renderView() {
    log("Displaying View '" + std::to_string(view) + "'");
    removeBackground();
    rooms::renderView(*this);
}

// A data folder removed while the game runs is not made again: the lock taken in it
// at start would no longer guard the new one, so a second copy of the game could
// write the same save. The game plays on without saving and says so once.
bool Shell::dataFolderPresent() {
    if (Files::isFolder(platform.files.documentsDir())) return true;
    if (!dataFolderGone) log("FILES: the data folder is gone; the game plays on without saving.");
    dataFolderGone = true;
    return false;
}

void Shell::displayImages() {
    shownMessage_.clear();
    countdownShown_ = false;

    clearOverlays();
    toBack(objects.rightsNotice);
    // The composition that ends the intro does not save here, because introRunning still holds at
    // this point; the next one does.
    if (!introRunning && saveOnCompose && dataFolderPresent())
        persistState(*this, context, PersistMode::Save,
                     platform.files.documentsDir() / kSaveFileName, platform.log);

    // Asks for the base screen, not the top one, so that the view is still composed beneath an ad,
    // a cut-scene or a locked input.
    switch (baseScreen(*this)) {
        case Screen::Carousel:
        case Screen::News: return;  // the services draw their own screens
        case Screen::Intro:
            if (!composeIntro(*this)) return;
            break;  // the intro's last step ends it: the view comes up now
        case Screen::Hint: displayHint(*this); return;
        default: break;
    }
    displayInventory(*this);
    // Must come before composeCountdown: this step assigns composedSpeech_, while the countdown
    // appends to it, and the other order would lose the announcement.
    if (!inventoryShown) composeViewScreen();
    composeCountdown();
    // The screen's message, its texts and the countdown coming up are read as one,
    // or each would cut off the one before.
    speak(composedSpeech_);
    composedSpeech_.clear();
    composeScenes();
    // Has to be last, since the steps above bring the same objects to the front again.
    if (flags.hidingInterface) hideInterface();
}

void Shell::speakScreenText(const std::string& text) {
    // Composing the same screen again stays silent. composeViewScreen empties the remembered text,
    // so the screen is read afresh after a visit to a view.
    if (text == spokenScreenText_) return;
    spokenScreenText_ = text;
    speak(text);
}

void Shell::composeViewScreen() {
    spokenScreenText_.clear();
    renderView();
    // A view's texts are read when they come up, not again on every tap there.
    const std::string& viewTexts = roomObjects.shownTexts;
    composedSpeech_ = viewTexts == spokenViewTexts_ ? std::string() : viewTexts;
    // Remembered even when empty: going from a view with texts to one without and back reads the
    // texts again.
    spokenViewTexts_ = viewTexts;
    if (flags.fireTimerState == 1) {
        for (ObjectId smoke : {objects.smoke1, objects.smoke2}) {
            if (DisplayObject* o = platform.stage.get(smoke)) o->alpha = 1;
            toFront(smoke);
        }
    }
    // A message lasts for one composition. It is cleared whether shown or suppressed, so a
    // suppressed one never turns up later.
    if (!pendingMessage.empty() && !messageSuppressed) {
        if (DisplayObject* text = platform.stage.get(objects.messageBoardText))
            text->text = pendingMessage;
        toFront(objects.messageBoardBack);
        toFront(objects.messageBoardText);
        shownMessage_ = pendingMessage;
        composedSpeech_ = spokenTogether({pendingMessage, composedSpeech_});
        pendingMessage.clear();
    } else {
        messageSuppressed = false;
        pendingMessage.clear();
    }
    // Raised after the smoke and the message board so that the borders lie over both.
    for (ObjectId border : objects.borders) toFront(border);

    platform.stage.remove(objects.heldItemImage);
    // Zeroed because a bare hand creates no new picture, and hideInterface would otherwise use the
    // id of a removed one.
    objects.heldItemImage = 0;
    // Only an item's own picture: the held item names a file under inventory/.
    if (!handHolding.empty() && items.contains(handHolding))
        objects.heldItemImage =
            platform.stage.newImage("inventory/" + handHolding + ".png", 200, 120, 924, 580);
}

void Shell::composeCountdown() {
    const bool eitherState = flags.fireTimerState == 1 || flags.gameTimer1State == 1;
    // Once the game has ended on the end screen the countdown stays stopped.
    const bool gameEnded = view == 220;
    // A state flag at 1 with the countdown stopped starts it here, whichever action set the flag.
    // When both flags are 1 the fire label wins.
    if (!countdown.running && !gameEnded) {
        if (flags.fireTimerState == 1) {
            countdown.useFireLabel();
            countdown.start();
        } else if (flags.gameTimer1State == 1) {
            countdown.useFirstLabel();
            countdown.start();
        }
    }
    // Held back while the inventory is open, so the announcement is made on the return to the
    // view.
    if (countdown.running && !countdown.announced && !inventoryShown) {
        countdown.announced = true;
        composedSpeech_ = spokenTogether({composedSpeech_, countdown.announcement()});
    }
    if (countdown.running) {
        // The inventory only hides the countdown; it keeps running meanwhile.
        if (inventoryShown) countdown.hide();
        else countdown.show();
    }
    // Goes by the state flags, not by `running`, so a stopped countdown is still brought to the
    // front while its flag is 1.
    if (!inventoryShown && eitherState) {
        toFront(countdown.bgObj);
        toFront(countdown.descObj);
        toFront(countdown.textObj);
        countdownShown_ = true;
    }
}

void Shell::composeScenes() {
    // The flag can be set while no scene is visible, as `visible` belongs to the Scene object.
    // With lastScene 2, scene2 starts from its first line, which makes it visible for the loop
    // below; with 0 the flag is dropped.
    if (flags.sceneInProgress && visibleScene() == nullptr) {
        if (lastScene >= 1 && lastScene <= 3) {
            scene(lastScene).start();
        } else {
            // A scene marked as running without a number would swallow every tap.
            log("no scene " + std::to_string(lastScene) + " to resume");
            flags.sceneInProgress = false;
        }
    }
    for (Scene* s : {&scene1, &scene2, &scene3})
        if (s->visible) {
            s->show();
            // The scene's full-screen picture covers the countdown that composeCountdown has just
            // reported as shown.
            countdownShown_ = false;
        }
}

void Shell::hideInterface() {
    // Moved behind rather than removed, so the ids stay valid and a later composition can raise
    // the objects again. hidingInterface is left set, so this repeats until other code clears it.
    for (ObjectId id : {objects.smoke1, objects.smoke2, countdown.bgObj, countdown.descObj,
                        countdown.textObj, objects.heldItemImage, objects.audioIcon})
        toBack(id);
    countdownShown_ = false;
}

}  // namespace dv
