/*
 * Builds the item table from a constant list and answers lookups by key. The constructor copies
 * the rows in order into a vector that is not resized afterwards, so a pointer from find() stays
 * valid as long as the table itself. Both index operators go through find() and fall back to one
 * scratch record, so callers that must tell a missing item from a real one need find() or
 * contains().
 */
#include "model/state.h"

namespace dv {

namespace {

struct ItemDefault {
    const char* key;
    bool found;
    bool presentInInventory;
    int messageid;
    int inventoryposition;
};

// Declaration order: also the order of the save file and of the grid.
constexpr std::array<ItemDefault, 24> kItemDefaults = {{
    {"hand", true, true, 1, 0},
    {"revolverempty", true, true, 280, 1},
    {"revolverloaded", false, true, 281, 1},
    {"hammer", false, true, 262, 3},
    {"singledart", false, true, 263, 4},
    {"twodarts", false, true, 269, 4},
    {"threedarts", false, true, 270, 4},
    {"fireplacedart", false, false, 1, kHiddenInventoryPosition},
    {"dartboarddart", false, false, 1, kHiddenInventoryPosition},
    {"cigarunlit", false, true, 264, 5},
    {"cigarlit", false, true, 265, 5},
    {"pokercards", false, true, 266, 6},
    {"pokerchips", false, true, 267, 7},
    {"safecode", false, true, 268, 2},
    {"knife", false, false, 271, 8},
    {"windowhandle", false, false, 272, 9},
    {"screwdriver", false, false, 283, 10},
    {"money", false, false, 284, 11},
    {"flour", false, false, 286, 12},
    {"paper", false, false, 285, 13},
    {"crowbar", false, false, 290, 14},
    {"shotgun", false, false, 291, 15},
    {"key", false, false, 324, 16},
    {"fireextinguisher", false, false, 325, 17},
}};

}  // namespace

ItemTable::ItemTable() {
    items_.reserve(kItemDefaults.size());
    for (const ItemDefault& d : kItemDefaults) {
        Item item;
        item.key = d.key;
        item.found = d.found;
        // The launch value is kept a second time because play changes `found`, and a full reset
        // needs the original.
        item.defaultfound = d.found;
        item.presentInInventory = d.presentInInventory;
        item.messageid = d.messageid;
        item.inventoryposition = d.inventoryposition;
        items_.push_back(std::move(item));
    }
    scratch_.key = "";
}

// Linear scan with an exact, case-sensitive match; the first item with the key wins, so keys must
// be unique.
Item* ItemTable::find(std::string_view key) {
    for (Item& item : items_)
        if (item.key == key) return &item;
    return nullptr;
}

const Item* ItemTable::find(std::string_view key) const {
    for (const Item& item : items_)
        if (item.key == key) return &item;
    return nullptr;
}

Item& ItemTable::operator[](std::string_view key) {
    if (Item* item = find(key)) return *item;
    // Clears what an earlier caller wrote under an unknown key. The record is shared, so a
    // reference from one failed lookup is wiped by the next.
    scratch_ = Item{};
    return scratch_;
}

const Item& ItemTable::operator[](std::string_view key) const {
    if (const Item* item = find(key)) return *item;
    return scratch_;
}

}  // namespace dv
