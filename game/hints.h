#pragma once
// Graded hints for the goal the player is stuck on; the last hint of each chain is
// the solution, shown only after a confirmation.
#include <string>
#include <string_view>

#include "engine/geometry.h"

namespace dv {

class Shell;

// Buttons of the hint screen.
inline constexpr Rect kHintBackButton{34, 477, 179, 620};
inline constexpr Rect kNextHintButton{593, 484, 1015, 620};

struct HintEntry {
    std::string_view key;
    std::string_view nexthint;  // "" for the last of a chain
    bool isNextSol = false;     // the next hint is the solution
    int messageid = 0;
};

// nullptr for a key that is not in the table.
const HintEntry* findHint(std::string_view key);
std::size_t hintCount();

// The first hint of the chain that fits the progress.
std::string hintForProgress(const Shell& shell);
void selectHintByProgress(Shell& shell);
void advanceHint(Shell& shell);
void displayHint(Shell& shell);
void confirmSolution(Shell& shell);

}  // namespace dv
