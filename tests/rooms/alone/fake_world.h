/*
 * Stands in for the game's shell so that room code can run and be checked by what it asked for.
 * Requests with an outside effect become short strings in the order they came, while the
 * background keeps just its latest file and compositions are merely counted. Picking up an item
 * also changes the inherited item state, so later row conditions can see it.
 */
#pragma once
// A world for the rooms with no game behind it: the engine's own pieces on a virtual
// clock, and every operation a room asks for written down in `calls`.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/machine.h"
#include "rooms/world.h"

namespace dv::test {

// The machine of the fake world; a base class so it exists before the world does.
struct FakeMachine : Machine {
    FakeMachine()
        : Machine({.files = Files{"resources", "documents", "caches"},
                   .soundDir = std::filesystem::temp_directory_path()}) {}
};

// The order of the bases matters: they are constructed left to right, so with World first its
// constructor would be handed a platform that does not exist yet.
class FakeWorld final : private FakeMachine, public rooms::World {
public:
    FakeWorld() : World(FakeMachine::platform) {}

    std::vector<std::string> calls;
    std::string background;
    int compositions = 0;

    std::string getMessage(int id) const override { return "message " + std::to_string(id); }
    void setMessage(int id) override { pendingMessage = getMessage(id); }
    // The call is recorded before the checks, so a refused pickup shows in the list too. An
    // unknown key or an item already found returns false and leaves the hand as it was.
    bool pickupItem(const std::string& key) override {
        calls.push_back("pickup " + key);
        Item* item = items.find(key);
        if (!item || item->found) return false;
        item->found = item->presentInInventory = true;
        handHolding = key;
        return true;
    }
    // Recorded only: the items and the hand stay unchanged, as with removeItem.
    void replaceItem(const std::string& oldKey, const std::string& newKey) override {
        calls.push_back("replace " + oldKey + " " + newKey);
    }
    void removeItem(const std::string& key) override { calls.push_back("remove " + key); }
    void makeSound(const std::string& file) override { calls.push_back("sound " + file); }
    void makeClickNoise() override { calls.push_back("click"); }
    void makeErrorNoise() override { calls.push_back("error"); }
    void makeAudioOnNoise() override { calls.push_back("audio on"); }
    // Counts without drawing or adding to the list, so a test can compare the list exactly and
    // must call renderView itself to get a background.
    void displayImages() override { ++compositions; }
    void drawAudioIcon() override { calls.push_back("audio icon"); }
    void setBackground(const std::string& file) override { background = file; }
    // Position and size are dropped; slot 2 with a.jpg reads "overlay 2 a.jpg".
    void setOverlay(int slot, const std::string& file, float, float, float, float) override {
        calls.push_back("overlay " + std::to_string(slot) + " " + file);
    }
    rooms::ViewControls viewControls() const override { return {}; }
    void startScene(int number) override { calls.push_back("scene " + std::to_string(number)); }
    int sceneProgress(int) const override { return 1; }
    void confirmRestart() override { calls.push_back("confirm restart"); }
    void shareApp() override { calls.push_back("share"); }
    void showMoreGames() override { calls.push_back("more games"); }
    void showNextPartStorePage() override { calls.push_back("next part"); }
    void openPublisherPage() override { calls.push_back("publisher page"); }
};

}  // namespace dv::test
