#pragma once
// The game shell: the rooms' world (the platform, the shared state, inherited so
// `shell.view`, `shell.flags.roomLit`, `shell.items["knife"]`, and the operations the
// rooms ask for), the composer and the shared screen objects, the countdown and the
// three cut-scenes.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform.h"
#include "game/context.h"
#include "game/countdown.h"
#include "game/messages.h"
#include "game/scene.h"
#include "game/screen.h"
#include "model/state.h"
#include "rooms/world.h"

namespace dv {

// The inclusive point-in-rectangle test behind every hotspot and button.
constexpr bool isInRect(float x1, float y1, float x2, float y2, float px, float py) {
    return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

inline constexpr int kOverlaySlots = 32;

// Display objects created once at start-up and raised or lowered as needed.
struct ScreenObjects {
    ObjectId splashImage = 0;   // full screen, carries the one touch listener
    ObjectId rightsNotice = 0;
    ObjectId leftArrow = 0, rightArrow = 0, backArrow = 0;
    ObjectId audioIcon = 0;
    ObjectId messageBoardBack = 0, messageBoardText = 0;
    ObjectId heldItemImage = 0;
    std::array<ObjectId, 4> borders{};  // bottom, top, right, left

    // intro
    ObjectId loaderImage = 0, loaderText = 0;
    ObjectId titleText = 0, continuePrompt = 0, prologueText = 0;

    // inventory and hint screens
    ObjectId inventoryBackButton = 0;
    ObjectId restartButton = 0, restartLabel = 0;
    ObjectId hintButton = 0, hintLabel = 0;
    ObjectId shareLabel = 0;
    ObjectId itemDescriptionText = 0;
    ObjectId hintText = 0;

    // cut-scenes and ambient layers
    ObjectId sceneContinueLabel = 0;
    ObjectId fire1 = 0, fire2 = 0, fog = 0, smoke1 = 0, smoke2 = 0;
};

class Shell final : public rooms::World, public ScreenState {
public:
    explicit Shell(Platform& platform);
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    GameContext context;
    ScreenObjects objects;

    // Slots 1..32 (index 0 unused); 0 = empty.
    std::array<ObjectId, kOverlaySlots + 1> overlays{};
    ObjectId background = 0;

    Countdown countdown;
    Scene scene1, scene2, scene3;

    std::string currentLanguage = "en";
    MessageTable messageTable;

    int loaderTickLimit = 60;
    std::vector<int> prologueMessageIds{257, 258, 259, 260, 261};

    // --- messages
    std::string getMessage(int id) const override;
    // pendingMessage becomes the text of id, replacing any pending text.
    void setMessage(int id) override;

    // --- items
    // False (and nothing changes) when the item is already found.
    bool pickupItem(const std::string& key) override;
    void replaceItem(const std::string& oldKey, const std::string& newKey) override;
    void removeItem(const std::string& key) override;

    // --- sounds, all silent while soundOn is false
    void makeSound(const std::string& file) override;
    void makeClickNoise() override;
    void makeErrorNoise() override;
    void makeAudioOnNoise() override;

    // --- screen
    void displayImages() override;
    void startDisplay();
    void renderView();
    // `name` without extension; becomes the full-screen background name + ".jpg".
    void showImage(const std::string& name);
    // Removes the current background and makes `file` (with extension) the new
    // full-screen one, on top of everything.
    void setBackground(const std::string& file) override;
    void removeBackground();
    // Empties `slot` (1..32) and creates the picture there, on top of everything.
    void setOverlay(int slot, const std::string& file, float width, float height, float cx,
                    float cy) override;
    void clearOverlay(int slot);
    void clearOverlays();
    void drawAudioIcon() override;
    rooms::ViewControls viewControls() const override;

    // --- scenes
    Scene& scene(int number);  // 1..3; anything else gives scene1
    Scene* visibleScene();     // first visible of scene1..3, or nullptr
    int visibleSceneNumber() const;
    void startScene(int number) override { scene(number).start(); }
    int sceneProgress(int number) const override;

    // --- game-level actions the rooms trigger
    void processFullGameReset() { context.processFullGameReset(); }
    void confirmRestart() override;
    void shareApp() override { context.services.shareApp(); }
    void showMoreGames() override { context.services.drawCarousel(false, true); }
    void showNextPartStorePage() override { context.services.showNextPartStorePage(); }
    void openPublisherPage() override;
    void callHome(const std::string& primary, const std::string& secondary);

    // --- speech (heard only while the player has it on)
    void speak(std::string_view text) { platform.speech.say(text); }
    // Speaks the text of a screen that is composed again and again while it stays
    // (zoom, hint, prologue) only when it differs from the last such text.
    void speakScreenText(const std::string& text);

    // What the message board showed in the latest composition ("" when hidden).
    const std::string& shownMessage() const { return shownMessage_; }
    // Whether the latest composition brought the countdown to the front.
    bool countdownShown() const { return countdownShown_; }

    // Shell internals, used by the intro, the composer and the reset.
    TimerId loaderTimer = 0;  // the pending loader kick or step
    // Every composition after the intro saves the game first; measurements of the
    // drawing alone switch this off.
    bool saveOnCompose = true;
    // Whether the data folder is still there; the first time it is found gone, says so.
    bool dataFolderPresent();
    bool dataFolderGone = false;

private:
    void composeViewScreen();
    void composeCountdown();
    void composeScenes();
    void hideInterface();

    std::string shownMessage_;
    bool countdownShown_ = false;
    std::string spokenScreenText_;
    std::string composedSpeech_;   // what this composition reads out, once, at its end
    std::string spokenViewTexts_;  // the view texts read last
};

}  // namespace dv
