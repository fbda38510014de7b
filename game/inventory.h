#pragma once
// The inventory screens: the grid of found items with its buttons, and the zoom
// screen of one item with its description.
#include "engine/geometry.h"

namespace dv {

class Logger;
class Shell;

// Grid geometry: three rows of six cells.
inline constexpr int kGridOriginX = 40, kGridOriginY = 40;
inline constexpr int kCellWidth = 120, kCellHeight = 70;
inline constexpr int kCellGap = 40;
inline constexpr int kGridColumns = 6;

// The cell of grid position p (99 lies far below the screen). Logs the cell.
Rect inventoryCell(int position, const Logger& log);

// Creates the grid screen's lasting objects (back button, share label, item
// description, and the first restart and hint buttons), behind everything.
void createInventoryObjects(Shell& shell);
// Draws the zoom screen or the grid; nothing unless the inventory is open and the
// interface is not hidden.
void displayInventory(Shell& shell);

}  // namespace dv
