/*
 * Keeps the hints as one table of chains, linked by key, and shows one of them at a time. The
 * shell's currentHintKey is the only position: hintForProgress() picks the start of a chain from
 * the flags and found items, advanceHint() follows the link to the next row, and displayHint()
 * draws whatever the key names. confirmSolution() puts a question in front of that same step.
 * Changing the key draws nothing by itself, so a composition has to follow.
 */
#include "game/hints.h"

#include <array>

#include "game/shell.h"

namespace dv {

namespace {

// Each nexthint must be the key of another row or empty, and isNextSol is set on the last row but
// one of a chain. The key also names the picture, hints/<key>.jpg. The array size must follow the
// rows: with too few rows the rest would be filled with empty keys, which findHint("") would then
// match.
constexpr std::array<HintEntry, 46> kHints = {{
    {"look1", "look2", true, 480},
    {"look2", "", false, 481},
    {"lightroom1", "lightroom2", false, 484},
    {"lightroom2", "lightroom3", false, 485},
    {"lightroom3", "lightroom4", true, 486},
    {"lightroom4", "", false, 487},
    {"openroomsafe1", "openroomsafe2", false, 488},
    {"openroomsafe2", "openroomsafe3", true, 489},
    {"openroomsafe3", "", false, 490},
    {"findknife1", "findknife2", false, 491},
    {"findknife2", "findknife3", false, 492},
    {"findknife3", "findknife4", false, 493},
    {"findknife4", "findknife5", true, 494},
    {"findknife5", "", false, 495},
    {"findhammer1", "findhammer2", false, 496},
    {"findhammer2", "findhammer3", false, 497},
    {"findhammer3", "findhammer4", true, 498},
    {"findhammer4", "", false, 499},
    {"openwindow1", "openwindow2", false, 500},
    {"openwindow2", "openwindow3", true, 501},
    {"openwindow3", "", false, 502},
    {"findgun1", "findgun2", true, 503},
    {"findgun2", "", false, 504},
    {"findscrewdriver1", "findscrewdriver2", true, 505},
    {"findscrewdriver2", "", false, 506},
    {"openkitchen1", "openkitchen2", false, 507},
    {"openkitchen2", "openkitchen3", true, 508},
    {"openkitchen3", "", false, 509},
    {"opensafekitchen1", "opensafekitchen2", false, 510},
    {"opensafekitchen2", "opensafekitchen3", true, 511},
    {"opensafekitchen3", "", false, 512},
    {"foundpianotune1", "foundpianotune2", false, 513},
    {"foundpianotune2", "foundpianotune3", true, 514},
    {"foundpianotune3", "", false, 515},
    {"findcrowbar1", "findcrowbar2", false, 516},
    {"findcrowbar2", "findcrowbar3", true, 517},
    {"findcrowbar3", "", false, 518},
    {"findshares1", "findshares2", true, 519},
    {"findshares2", "", false, 520},
    {"findfireextinguisher1", "findfireextinguisher2", false, 521},
    {"findfireextinguisher2", "findfireextinguisher3", false, 522},
    {"findfireextinguisher3", "findfireextinguisher4", false, 523},
    {"findfireextinguisher4", "findfireextinguisher5", true, 524},
    {"findfireextinguisher5", "", false, 525},
    {"putfireout1", "putfireout2", true, 482},
    {"putfireout2", "", false, 483},
}};

bool found(const Shell& shell, std::string_view key) { return shell.items[key].found; }

// Does nothing if the object is no longer on the stage.
void setText(Shell& shell, ObjectId id, const std::string& text) {
    if (DisplayObject* o = shell.platform.stage.get(id)) o->text = text;
}

}  // namespace

// The pointer leads into the constant table, so it stays valid when currentHintKey changes. An
// empty key gives nullptr, as no row has one.
const HintEntry* findHint(std::string_view key) {
    for (const HintEntry& entry : kHints)
        if (entry.key == key) return &entry;
    return nullptr;
}

std::size_t hintCount() { return kHints.size(); }

// The tests stand in the order of the goals, and the first one not reached decides. With the room
// lit and the safe open but no knife, the answer is "findknife1", even if the hammer has been
// found. The last chain has no test of its own and is what remains when the others are done.
std::string hintForProgress(const Shell& shell) {
    const Flags& f = shell.flags;
    if (f.gameTimer1State == 0) return "look1";
    if (!f.roomLit) return "lightroom1";
    if (!f.pov3SafeUnlocked) return "openroomsafe1";
    if (!found(shell, "knife")) return "findknife1";
    if (!found(shell, "hammer")) return "findhammer1";
    if (!f.windowHandlePlaced) return "openwindow1";
    if (!found(shell, "revolverloaded")) return "findgun1";
    if (!found(shell, "screwdriver")) return "findscrewdriver1";
    if (!f.doorHandleRemoved) return "openkitchen1";
    if (!f.pov2SafeUnlocked) return "opensafekitchen1";
    if (!f.pianoSequenceFound) return "foundpianotune1";
    if (!found(shell, "crowbar")) return "findcrowbar1";
    if (!found(shell, "paper")) return "findshares1";
    if (!found(shell, "fireextinguisher")) return "findfireextinguisher1";
    return "putfireout1";
}

// Goes back to the first hint of the chain: a player who had reached "findknife3" and still has no
// knife starts again at "findknife1".
void selectHintByProgress(Shell& shell) {
    shell.currentHintKey = hintForProgress(shell);
    shell.log("### Setting hint to " + shell.currentHintKey);
}

void advanceHint(Shell& shell) {
    // From the last row of a chain the key becomes empty, and an unknown key is left as it is.
    if (const HintEntry* hint = findHint(shell.currentHintKey))
        shell.currentHintKey = std::string(hint->nexthint);
}

void displayHint(Shell& shell) {
    if (!shell.hintShown) return;
    shell.log("### Hint: " + shell.currentHintKey);
    shell.removeBackground();
    shell.showImage("hints/back");
    const HintEntry* hint = findHint(shell.currentHintKey);
    ScreenObjects& o = shell.objects;
    Stage& stage = shell.platform.stage;
    // The text box is made anew for each composition, so the old one is removed first. Setting the
    // id to 0 keeps it from naming a removed object when the key has no hint.
    stage.remove(o.hintText);
    o.hintText = 0;
    if (hint) {
        shell.setOverlay(1, "hints/" + shell.currentHintKey + ".jpg", 786, 230, 513, 343);
        o.hintText = stage.newTextBox(shell.getMessage(hint->messageid), 123, 82, 796, 80, 30,
                                      true);
        shell.speakScreenText(shell.getMessage(hint->messageid));
        // The last hint of a chain fails this test, so its button and label are not brought
        // forward. "lightroom1" gets message 251 on the label, while "lightroom3", whose next hint
        // is the solution, gets 252.
        if (hint->isNextSol || !hint->nexthint.empty()) {
            // This is the label of the inventory grid, used here with another text; drawGrid()
            // creates it again with its own.
            setText(shell, o.hintLabel, shell.getMessage(hint->isNextSol ? 252 : 251) + " >>");
            shell.toFront(o.hintButton);
            shell.toFront(o.hintLabel);
        }
    }
    shell.toFront(o.inventoryBackButton);
}

// Does not check that the next hint is the solution; that is up to the caller. Nothing changes
// until the alert is answered.
void confirmSolution(Shell& shell) {
    Alert alert;
    alert.title = shell.getMessage(253);
    alert.message = shell.getMessage(254);
    alert.buttons = {shell.getMessage(255), shell.getMessage(256)};
    alert.onButton = [&shell](int button) {
        // Any answer but the first button leaves the present hint on the screen.
        if (button != 1) return;
        advanceHint(shell);
        shell.displayImages();
    };
    shell.platform.alerts.show(std::move(alert));
}

}  // namespace dv
