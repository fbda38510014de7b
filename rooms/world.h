#pragma once
// What the rooms see of the game: the shared state (inherited, so `shell.view`,
// `shell.flags.roomLit`, `shell.items["knife"]`), the platform, the rooms' own
// screen objects and the few operations a hotspot step or a view's drawing asks
// for. The game's shell is the one implementation; tests may bring a small one.
// The rooms' functions keep calling their world `shell`, after that implementation.
#include <string>
#include <string_view>

#include "engine/platform.h"
#include "model/state.h"
#include "rooms/room_objects.h"

namespace dv::rooms {

// The shell's lasting screen objects that a view raises: its controls and the
// fire layers.
struct ViewControls {
    ObjectId leftArrow = 0, rightArrow = 0, backArrow = 0;
    ObjectId audioIcon = 0;
    ObjectId fire1 = 0, fire2 = 0;
};

class World : public SharedState {
public:
    explicit World(Platform& platform) : platform(platform) {}
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Platform& platform;
    // Darts, digit labels, view labels and captions (rooms/room_objects.h).
    RoomObjects roomObjects;

    // --- messages
    virtual std::string getMessage(int id) const = 0;
    // pendingMessage becomes the text of id, replacing any pending text.
    virtual void setMessage(int id) = 0;

    // --- items
    // False (and nothing changes) when the item is already found.
    virtual bool pickupItem(const std::string& key) = 0;
    virtual void replaceItem(const std::string& oldKey, const std::string& newKey) = 0;
    virtual void removeItem(const std::string& key) = 0;

    // --- sounds, all silent while soundOn is false
    virtual void makeSound(const std::string& file) = 0;
    virtual void makeClickNoise() = 0;
    virtual void makeErrorNoise() = 0;
    virtual void makeAudioOnNoise() = 0;

    // --- screen
    // Composes the whole screen again from the state.
    virtual void displayImages() = 0;
    virtual void drawAudioIcon() = 0;
    // Removes the current background and makes `file` (with extension) the new
    // full-screen one, on top of everything.
    virtual void setBackground(const std::string& file) = 0;
    // Empties `slot` (1..32) and creates the picture there, on top of everything.
    virtual void setOverlay(int slot, const std::string& file, float width, float height,
                            float cx, float cy) = 0;
    virtual ViewControls viewControls() const = 0;
    void toFront(ObjectId id) { platform.stage.toFront(id); }
    void toBack(ObjectId id) { platform.stage.toBack(id); }

    // --- cut-scenes (1..3)
    virtual void startScene(int number) = 0;
    // The position of the scene's next line; 1 before it has played.
    virtual int sceneProgress(int number) const = 0;

    // --- game-level actions the rooms trigger
    virtual void confirmRestart() = 0;
    virtual void shareApp() = 0;
    virtual void showMoreGames() = 0;
    virtual void showNextPartStorePage() = 0;
    // The publisher's page on the social network, where the settings name one.
    virtual void openPublisherPage() = 0;

    void log(std::string_view line) const { platform.log.line(line); }

    virtual ~World() = default;
};

}  // namespace dv::rooms
