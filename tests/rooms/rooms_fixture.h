#pragma once
// A launched game standing in one view, with helpers that tap the rows of the room
// tables by their labels (at a point where that row, and no row before it,
// answers) and read back what the rooms drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/shell.h"
#include "rooms/active_spots.h"
#include "rooms/catalogue.h"
#include "rooms/dispatcher.h"
#include "rooms/state_access.h"
#include "support/game_harness.h"

namespace dv::test {

struct TapPoint {
    float x, y;
};

// The point a tap on the row labelled `label` uses (the nth such row that can answer
// now) in the current view, or nullopt: the same point the keyboard focus taps.
inline std::optional<TapPoint> pointForLabel(const Shell& shell, const std::string& label,
                                             int nth = 0) {
    const rooms::ViewDef* view = rooms::findView(shell.view);
    if (!view) return std::nullopt;
    const rooms::ControlRows controls = rooms::controlRows(*view);
    std::vector<const rooms::Hotspot*> candidates;
    for (int i = 0; i < controls.count; ++i) candidates.push_back(&controls.rows[i]);
    for (const rooms::Hotspot& row : view->rows) candidates.push_back(&row);
    for (const rooms::Hotspot* row : candidates) {
        if (label != row->label || !rooms::holds(shell, row->when)) continue;
        const auto p = rooms::tapPoint(shell, *view, controls, *row);
        if (p && nth-- == 0) return TapPoint{p->x, p->y};
    }
    return std::nullopt;
}

class RoomsTest : public ::testing::Test {
protected:
    explicit RoomsTest(HarnessOptions options = {}) : h(std::move(options)) {}
    void SetUp() override { h.launchIntoGame(); }

    Shell& shell() { return h.shell(); }
    Flags& flags() { return h.shell().flags; }
    Item& item(const std::string& key) { return h.shell().items[key]; }

    // Stands in `view` as if the player had walked there.
    void enter(int view) {
        shell().view = view;
        shell().displayImages();
    }
    // The item is found, in the inventory and in hand.
    void hold(const std::string& key) {
        item(key).found = true;
        item(key).presentInInventory = true;
        shell().handHolding = key;
    }
    virtual ~RoomsTest() = default;
    virtual void tapSpot(const std::string& label, int nth = 0) {
        const auto p = pointForLabel(shell(), label, nth);
        ASSERT_TRUE(p) << "no answering '" << label << "' in view " << shell().view;
        tap(p->x, p->y);
    }
    // Closes the zoom screen that a pick-up opened.
    virtual void closeZoom() {
        ASSERT_TRUE(shell().inventoryShown) << "no zoom screen in view " << shell().view;
        tap(512, 300);
    }
    // Taps, waits and alert presses, also written down as lines of a run script.
    void tap(float x, float y) {
        journal.push_back("tap " + std::to_string(int(x)) + " " + std::to_string(int(y)));
        h.tap(x, y);
    }
    void wait(std::int64_t ms) {
        journal.push_back("wait " + std::to_string(ms));
        h.wait(ms);
    }
    void pressAlert(int n) {
        journal.push_back("alert " + std::to_string(n));
        h.pressAlert(n);
    }
    std::vector<std::string> journal;
    std::string shown() { return shell().shownMessage(); }
    static std::string text(int id) { return "T" + std::to_string(id); }

    // The pictures of the overlay slots, bottom to top.
    std::vector<std::string> overlayPictures() {
        std::vector<std::string> files;
        for (const ObjectId id : h.stage().order()) {
            const auto& slots = shell().overlays;
            if (std::find(slots.begin() + 1, slots.end(), id) == slots.end()) continue;
            if (const DisplayObject* o = h.stage().get(id); o && !o->file.empty())
                files.push_back(o->file);
        }
        return files;
    }
    bool heard(const std::string& file) {
        const auto s = h.sounds();
        return std::find(s.begin(), s.end(), file) != s.end();
    }

    GameHarness h;
};

}  // namespace dv::test
