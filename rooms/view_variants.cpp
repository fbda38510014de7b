/*
 * Lists the conditions that change a view's picture and drives the shell towards one of them by
 * plain assignments. Overlay conditions come first, then the one belonging to the view's onShow
 * effect. Atoms are met in order and recursion brings in their requirements, so a later assignment
 * to the same field overrides an earlier one.
 */
#include "rooms/view_variants.h"

#include <set>
#include <string>

#include "rooms/world.h"
#include "rooms/hotspot_dump.h"
#include "rooms/state_access.h"

namespace dv::rooms {

void satisfy(World& shell, const Condition& condition) {
    for (int i = 0; i < condition.count; ++i) {
        const Atom& a = condition.atoms[static_cast<std::size_t>(i)];
        // A null item must not reach the std::string constructor, so it becomes an empty key.
        const std::string item = a.item ? a.item : "";
        switch (a.test) {
            case Test::Holding:
                shell.items[item].found = true;
                shell.items[item].presentInInventory = true;
                shell.handHolding = item;
                break;
            case Test::NotHolding:
                // Only the hand is changed; the item stays found and in the inventory.
                if (shell.handHolding == item) shell.handHolding = "hand";
                break;
            case Test::Found: shell.items[item].found = true; break;
            case Test::NotFound: shell.items[item].found = false; break;
            case Test::Present:
                shell.items[item].found = true;
                shell.items[item].presentInInventory = true;
                break;
            case Test::Set: writeFlag(shell, a.flag, 1); break;
            case Test::Clear: writeFlag(shell, a.flag, 0); break;
            case Test::Equals: writeFlag(shell, a.flag, a.value); break;
            case Test::NotEquals:
                // One differing value is enough: "not 0" writes 1, while "not 3" writes 0.
                writeFlag(shell, a.flag, a.value == 0 ? 1 : 0);
                break;
        }
        // What the state needs to have happened comes with it (won darts: all taken).
        for (const Requirement& r : stateRequirements()) {
            // Runs after the atom's own assignment, so the requirement has the last word on a
            // shared field. The requirements must not form a cycle, or the recursion would not
            // end.
            if (sameTest(r.when, a)) satisfy(shell, r.needs);
        }
    }
}

std::vector<Condition> viewVariants(const ViewDef& view) {
    std::vector<Condition> out;
    std::set<std::string> seen;
    // The described text serves as the identity, so two overlays with the same condition give one
    // variant. Conditions that always hold add no state of their own.
    const auto add = [&](const Condition& c) {
        if (!c.always() && seen.insert(describe(c)).second) out.push_back(c);
    };
    for (const Overlay& o : view.overlays) add(o.when);
    switch (view.onShow) {
        case OnShow::DarkRoom: add(isSet(Flag::roomLit)); break;
        case OnShow::Fire: add(equals(Flag::fireTimerState, 1)); break;
        case OnShow::Darts:
            add({equals(Flag::dartsThrown, 3), isSet(Flag::dart1Thrown),
                 isSet(Flag::dart2Thrown)});
            break;
        default: break;
    }
    return out;
}

}  // namespace dv::rooms
