// The gallery's variants of each view: putting the game into a variant's state
// makes its condition hold and brings up the overlay it stands for.
#include <gtest/gtest.h>

#include <string>

#include "rooms/catalogue.h"
#include "rooms/hotspot_dump.h"
#include "rooms/state_access.h"
#include "rooms/view_variants.h"
#include "support/game_harness.h"

namespace dv::test {
namespace {

TEST(ViewVariants, EachVariantHoldsAndShowsItsOverlays) {
    GameHarness h;
    h.launchIntoGame();
    const SharedState fresh = h.shell();
    int variants = 0;
    for (const rooms::ViewDef* view : rooms::allViews()) {
        for (const rooms::Condition& c : rooms::viewVariants(*view)) {
            ++variants;
            static_cast<SharedState&>(h.shell()) = fresh;
            rooms::satisfy(h.shell(), c);
            h.shell().view = view->number;
            h.shell().displayImages();
            const std::string where =
                "view " + std::to_string(view->number) + " with " + rooms::describe(c);
            EXPECT_TRUE(rooms::holds(h.shell(), c)) << where;
            for (const rooms::Overlay& o : view->overlays) {
                if (rooms::describe(o.when) != rooms::describe(c)) continue;
                EXPECT_TRUE(h.showsPicture(o.image)) << where << ": no " << o.image;
            }
        }
    }
    EXPECT_GT(variants, 0);
}

}  // namespace
}  // namespace dv::test
