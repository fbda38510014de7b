#pragma once
// The keys the game answers, by their SDL names, and what each one does.
#include <optional>
#include <string>
#include <string_view>

namespace dv {

enum class Key {
    Up, Down, Left, Right,  // move the focus
    Activate,               // Return, Space: tap the focused control
    Back,                   // Escape: the back button, or the alert's last button
    Inventory,              // I: open the inventory
    Hints,                  // H: open the hints from the inventory
    Captions,               // C: the captions' next mode (always, on hover, off)
    Speech,                 // F2: speech on or off
    FullScreen,             // F11: the window's full screen
};

// The key an SDL key name stands for (as SDL spells it, any case); nullopt for a
// key the game does not answer.
std::optional<Key> keyNamed(std::string_view name);
// Every name keyNamed() accepts, comma-separated, for error messages.
std::string keyNameList();

}  // namespace dv
