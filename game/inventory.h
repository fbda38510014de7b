#pragma once
// The inventory screens: the grid of found items with its buttons, and the zoom
// screen of one item with its description.
#include "engine/geometry.h"
#include "rooms/catalogue.h"

namespace dv {

class Logger;
class Shell;

// Grid geometry: three rows of six cells.
inline constexpr int kGridOriginX = 40, kGridOriginY = 40;
inline constexpr int kCellWidth = 120, kCellHeight = 70;
inline constexpr int kCellGap = 40;
inline constexpr int kGridColumns = 6;

using rooms::kHeldItemBox;

// Buttons of the grid screen, tried in this order after the items. The share
// button reaches below the screen.
inline constexpr Rect kGridBackButton{50, 490, 170, 610};
inline constexpr Rect kRestartButton{204, 488, 594, 608};
inline constexpr Rect kHintsButton{614, 488, 1008, 608};
inline constexpr Rect kShareButton{718, 368, 1006, 838};

// The cell of grid position p (99 lies far below the screen).
Rect gridCell(int position);
// gridCell(), logging the cell.
Rect inventoryCell(int position, const Logger& log);

// Creates the grid screen's lasting objects (back button, share label, item
// description, and the first restart and hint buttons), behind everything.
void createInventoryObjects(Shell& shell);
// Draws the zoom screen or the grid; nothing unless the inventory is open and the
// interface is not hidden.
void displayInventory(Shell& shell);

}  // namespace dv
