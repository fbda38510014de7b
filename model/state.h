#pragma once
// The shared game state: the variables every screen and room reads and writes by
// name, the item table and the progress flags. Plain records; the save file
// (game/save_file.h) walks them field by field.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/flags.h"

namespace dv {

// One inventory item. Stages of one object (the two revolvers, the darts, the
// cigars) share an inventory position and only one of them is present at a time.
struct Item {
    std::string key;
    bool found = false;
    bool defaultfound = false;  // what `found` becomes at a full reset
    bool presentInInventory = false;
    int messageid = 1;           // description on the zoom screen
    int inventoryposition = 99;  // grid cell 0..17; 99 keeps it out of the grid
    bool isrealstate = false;    // saved and restored, no effect on play
};

// Grid position that keeps an item off screen (the two dart markers).
inline constexpr int kHiddenInventoryPosition = 99;

// The items in declaration order, which is also the order of the save file and of
// the inventory grid. Lookups are by key; the table never grows or shrinks.
class ItemTable {
public:
    ItemTable();  // the 24 items with their launch values

    // Unknown keys yield nullptr.
    Item* find(std::string_view key);
    const Item* find(std::string_view key) const;
    // Unknown keys yield a scratch record that belongs to no item, so a typo in a
    // room table cannot crash the game; it simply changes nothing that is shown.
    Item& operator[](std::string_view key);
    const Item& operator[](std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    std::vector<Item>::iterator begin() { return items_.begin(); }
    std::vector<Item>::iterator end() { return items_.end(); }
    std::vector<Item>::const_iterator begin() const { return items_.begin(); }
    std::vector<Item>::const_iterator end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }

private:
    std::vector<Item> items_;
    Item scratch_;
};

// The shared variables of a game, at their launch values.
struct SharedState {
    // Saved with the game.
    int view = 1;
    std::string handHolding = "hand";  // "hand" is the bare hand
    int lastScene = 0;                 // 1..3, 0 = none
    bool soundOn = true;
    bool inputLocked = false;  // only ever set by a loaded save file

    // Not saved.
    std::string pendingMessage;      // for the message board of the next composition
    bool messageSuppressed = false;  // the next composition shows no message

    ItemTable items;
    Flags flags;
};

}  // namespace dv
