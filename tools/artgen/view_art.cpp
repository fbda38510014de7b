// The view pictures and their overlays, drawn from the rooms' own tables: each
// area has its own look, every hotspot row gets an object under its rectangle (the
// game writes the captions over the picture in the player's language), and every overlay is the same view drawn in the state its condition
// names (the item gone, the door open), cut to the overlay's size and centre.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backdrops.h"
#include "canvas.h"
#include "job.h"
#include "paint.h"
#include "props.h"
#include "rooms/catalogue.h"

namespace dv::artgen {
namespace {

using rooms::Area;
using rooms::Atom;
using rooms::Condition;
using rooms::Hotspot;
using rooms::Overlay;
using rooms::Test;
using rooms::ViewDef;

constexpr int kW = 1024, kH = 640;

Box boxOf(const Rect& r) { return {r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1}; }

double overlapShare(Box a, Box b) {  // share of the smaller box covered by the other
    const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    if (w <= 0 || h <= 0) return 0;
    return w * h / std::max(1.0, std::min(a.w * a.h, b.w * b.h));
}

bool sharedControl(std::string_view label) {
    return label == "back" || label == "audio" || label == "left arrow" || label == "right arrow";
}

// The item a row takes away from its place, if any.
const char* itemTaken(const Hotspot& row) {
    for (std::size_t i = 0; i < row.stepCount; ++i) {
        const rooms::Step& s = row.steps[i];
        if (s.verb == rooms::Verb::Pickup || s.verb == rooms::Verb::MarkFound) return s.a;
    }
    return nullptr;
}

// What the pictures of one view can show: the flags and items its overlays test.
struct Known {
    std::set<std::string, std::less<>> flags, items;
};

Known knownOf(const ViewDef& view) {
    Known k;
    for (const Overlay& o : view.overlays)
        for (std::size_t i = 0; i < o.when.count; ++i) {
            const Atom& a = o.when.atoms[i];
            if (a.item != nullptr) k.items.insert(a.item);
            else k.flags.insert(rooms::flagName(a.flag));
        }
    return k;
}

// The picture itself shows the state that no overlay covers: every item in place,
// and each flag the way the overlays do not draw it.
SceneState baseState(const ViewDef& view) {
    SceneState s;
    s.screen = view.area == Area::Special;
    for (const Hotspot& row : view.rows)
        if (const char* item = itemTaken(row)) s.ownSpots.insert(item);
    for (const Overlay& o : view.overlays)
        for (std::size_t i = 0; i < o.when.count; ++i) {
            const Atom& a = o.when.atoms[i];
            if (a.item == nullptr && a.test == Test::Clear) s.on.insert(rooms::flagName(a.flag));
        }
    return s;
}

// The condition with what each of its tests needs to have happened before.
std::vector<Atom> withRequirements(const Condition& when) {
    std::vector<Atom> atoms(when.atoms.begin(), when.atoms.begin() + when.count);
    for (std::size_t i = 0; i < when.count; ++i) {
        for (const rooms::Requirement& r : rooms::stateRequirements()) {
            if (!rooms::sameTest(r.when, when.atoms[i])) continue;
            atoms.insert(atoms.end(), r.needs.atoms.begin(), r.needs.atoms.begin() + r.needs.count);
        }
    }
    return atoms;
}

SceneState apply(SceneState s, const Condition& when) {
    for (const Atom& a : withRequirements(when)) {
        switch (a.test) {
            case Test::Found: s.gone.insert(a.item); break;
            case Test::NotFound: s.gone.erase(std::string(a.item)); break;
            case Test::Set: s.on.insert(rooms::flagName(a.flag)); break;
            case Test::Clear: s.on.erase(std::string(rooms::flagName(a.flag))); break;
            default: break;
        }
    }
    return s;
}

// Whether a row's object is in the picture of `state`. Conditions on what the
// pictures of the view cannot show (the hand, other progress) count as met, so
// every row is drawn somewhere; only the fire, which has its own layers, is not.
// With `asScenery` false, a flag the object's scenery shows must hold as well: the
// row answers taps in this state rather than only standing there changed.
bool visible(const Hotspot& row, const SceneState& state, const Known& known, bool asScenery = true) {
    if (const char* item = itemTaken(row); item != nullptr && state.taken(item)) return false;
    for (std::size_t i = 0; i < row.when.count; ++i) {
        const Atom& a = row.when.atoms[i];
        if (a.item != nullptr) {
            if (!known.items.contains(a.item)) continue;
            if (a.test == Test::Found && !state.taken(a.item)) return false;
            if (a.test == Test::NotFound && state.taken(a.item)) return false;
            continue;
        }
        const std::string flag = rooms::flagName(a.flag);
        if (flag == "fireTimerState" && a.test == Test::Equals && a.value == 1) return false;
        if (!known.flags.contains(flag) || (asScenery && sceneryShows(row.label, flag))) continue;
        const int value = state.isOn(flag) ? 1 : 0;
        if (a.test == Test::Set && value == 0) return false;
        if (a.test == Test::Clear && value != 0) return false;
        if (a.test == Test::Equals && value != a.value) return false;
        if (a.test == Test::NotEquals && value == a.value) return false;
    }
    return true;
}

// Rows that show one thing: the same caption over nearly the same rectangle
// (the variants of one spot for different states) share one object and caption.
struct Spot {
    std::vector<std::size_t> rows;  // in table order; the first decides the look
    Box box;
    std::string label;
};

std::vector<Spot> spotsOf(const ViewDef& view) {
    std::vector<Spot> spots;
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        const Hotspot& row = view.rows[i];
        if (sharedControl(row.label)) continue;
        const Box b = boxOf(row.rect);
        auto same = std::find_if(spots.begin(), spots.end(), [&](const Spot& s) {
            return s.label == row.label && overlapShare(s.box, b) > 0.6;
        });
        if (same != spots.end())
            same->rows.push_back(i);
        else
            spots.push_back({{i}, b, row.label});
    }
    return spots;
}

// ---- the looks of the areas

void hallLook(cairo_t* cr, bool closeUp, Rng& rng) {
    const double floorY = closeUp ? 520 : 430;
    woodPlanks(cr, 0, 0, kW, floorY, false, closeUp ? 96 : 64, palette::kWood, rng);
    cairo_rectangle(cr, 0, floorY - 90, kW, 12);  // chair rail
    setColor(cr, palette::kWoodDark);
    cairo_fill(cr);
    woodPlanks(cr, 0, floorY, kW, kH - floorY, true, closeUp ? 44 : 30, palette::kWoodDark.shade(1.15), rng);
    if (!closeUp) {
        cairo_rectangle(cr, 0, 0, kW, 34);  // the ceiling beam
        gradientFill(cr, 0, 0, kW, 34, palette::kWoodDark, palette::kWoodDark.shade(0.5));
    }
}

void kitchenLook(cairo_t* cr, bool closeUp, Rng& rng) {
    const double floorY = closeUp ? 560 : 420;
    tiles(cr, 0, 0, kW, floorY, closeUp ? 96 : 64, rgb(222, 214, 190), rgb(196, 160, 120), rng);
    woodPlanks(cr, 0, floorY, kW, kH - floorY, true, 36, palette::kWoodLight.shade(0.75), rng);
}

void roomLook(cairo_t* cr, bool closeUp, Rng& rng) {
    const double floorY = closeUp ? 540 : 440;
    gradientFill(cr, 0, 0, kW, floorY, rgb(52, 78, 60), rgb(34, 52, 40));
    for (double x = 0; x < kW; x += 48) {  // wallpaper stripes
        cairo_rectangle(cr, x, 0, 14, floorY);
        setColor(cr, rgb(160, 140, 90), 0.18);
        cairo_fill(cr);
    }
    woodPlanks(cr, 0, floorY, kW, kH - floorY, true, 32, palette::kWood.shade(0.8), rng);
}

void darkRoomLook(cairo_t* cr, Rng& rng) {
    roomLook(cr, false, rng);
    cairo_rectangle(cr, 0, 0, kW, kH);
    setColor(cr, rgb(2, 2, 4), 0.92);
    cairo_fill(cr);
}

void passageLook(cairo_t* cr, Rng& rng) {
    drawScenery(cr, "stones", {0, 0, kW, kH}, SceneState{}, rng);
    gradientFill(cr, 0, 470, kW, 170, rgb(60, 50, 40), rgb(30, 24, 20));  // the trodden floor
}

void farSideLook(cairo_t* cr, bool closeUp, Rng& rng) {
    const double floorY = closeUp ? 540 : 440;
    woodPlanks(cr, 0, 0, kW, floorY, false, closeUp ? 90 : 60, rgb(120, 112, 100), rng);
    woodPlanks(cr, 0, floorY, kW, kH - floorY, true, 32, rgb(96, 84, 70), rng);
    gradientFill(cr, 0, 0, kW, 60, rgb(60, 50, 60), rgb(120, 112, 100));
}

void specialLook(cairo_t* cr, int number, Rng& rng) {
    if (number == 219) {  // the shot screen: dark, blood-red
        gradientFill(cr, 0, 0, kW, kH, rgb(70, 8, 6), rgb(16, 2, 2));
        for (int i = 0; i < 5; ++i) {
            const double x = rng.range(80, 944), y = rng.range(60, 420);
            cairo_arc(cr, x, y, 9, 0, 2 * 3.14159265);
            setColor(cr, rgb(5, 2, 2));
            cairo_fill(cr);
            cairo_arc(cr, x, y, 14, 0, 2 * 3.14159265);
            setColor(cr, rgb(120, 60, 40), 0.6);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        return;
    }
    townAtDusk(cr, kW, kH, 0.9, rng);  // the end screen: the town at nightfall, darkened
    cairo_rectangle(cr, 0, 0, kW, kH);
    setColor(cr, rgb(6, 4, 10), 0.6);
    cairo_fill(cr);
    for (int i = 0; i < 120; ++i) {
        cairo_arc(cr, rng.range(0, kW), rng.range(0, 300), rng.range(0.5, 1.8), 0, 2 * 3.14159265);
        setColor(cr, rgb(255, 250, 230), rng.range(0.3, 0.9));
        cairo_fill(cr);
    }
}

void areaLook(cairo_t* cr, const ViewDef& view, Rng& rng) {
    const bool closeUp = view.controls == rooms::Controls::Back;
    switch (view.area) {
        case Area::Hall: hallLook(cr, closeUp, rng); break;
        case Area::Kitchen: kitchenLook(cr, closeUp, rng); break;
        case Area::Room:
            if (view.onShow == rooms::OnShow::DarkRoom)
                darkRoomLook(cr, rng);
            else
                roomLook(cr, closeUp, rng);
            break;
        case Area::Passage: passageLook(cr, rng); break;
        case Area::FarSide: farSideLook(cr, closeUp, rng); break;
        case Area::Special: specialLook(cr, view.number, rng); break;
    }
}

// Wrapped texts get a ground of their own: parchment under dark text, a dark
// panel under light text, so the game's labels read over any picture.
void textGrounds(cairo_t* cr, const ViewDef& view) {
    for (const rooms::TextLayer& t : view.texts) {
        if (t.placement != rooms::Placement::Wrapped) continue;
        const bool light = t.color.r + t.color.g + t.color.b > 300;
        const Rect box = rooms::wrappedBox(view, t);
        const double w = box.x2 - box.x1 + 20, h = std::min<double>(box.y2 - box.y1 + 20, kH - box.y1 + 6);
        roundedRect(cr, box.x1 - 10, box.y1 - 10, w, h, 8);
        if (light)
            setColor(cr, rgb(10, 6, 4), 0.6);
        else
            setColor(cr, palette::kParchment, 0.95);
        cairo_fill_preserve(cr);
        setColor(cr, palette::kBrassDark, light ? 0.6 : 1.0);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

// A view without spots of its own is the close-up of the thing tapped to reach
// it (the tune the flour shows): that thing is drawn large.
void closeUpOfWhatLeadsHere(cairo_t* cr, const ViewDef& view, const SceneState& state) {
    for (const ViewDef* other : rooms::allViews()) {
        for (const Hotspot& row : other->rows) {
            for (std::size_t i = 0; i < row.stepCount; ++i) {
                if (row.steps[i].verb != rooms::Verb::Goto || row.steps[i].n != view.number ||
                    other->number == view.number || sharedControl(row.label))
                    continue;
                Rng rng(std::to_string(view.number) + ".jpg/close-up");
                drawScenery(cr, row.label, {132, 110, 760, 380}, state, rng);
                return;
            }
        }
    }
}

// Whether a row of the view takes the item.
bool takesItem(const ViewDef& view, std::string_view item) {
    return std::any_of(view.rows.begin(), view.rows.end(), [&](const Hotspot& r) {
        const char* taken = itemTaken(r);
        return taken != nullptr && item == taken;
    });
}

// An item that a whole-picture variant shows gone but that is taken in a close-up
// (the safe code in the drawer) peeks out of the spot leading there until taken.
void itemsSeenThroughCloseUps(cairo_t* cr, const ViewDef& view, const SceneState& state) {
    for (const Overlay& o : view.overlays) {
        if (!o.full()) continue;
        for (std::size_t i = 0; i < o.when.count; ++i) {
            const Atom& a = o.when.atoms[i];
            if (a.test != Test::Found || state.taken(a.item) || takesItem(view, a.item)) continue;
            for (const Hotspot& row : view.rows) {
                const rooms::Step& first = row.steps[0];
                const ViewDef* closeUp = first.verb == rooms::Verb::Goto ? rooms::findView(first.n) : nullptr;
                if (row.stepCount == 0 || !closeUp || !takesItem(*closeUp, a.item)) continue;
                const Box b = boxOf(row.rect);
                Rng rng(std::to_string(view.number) + ".jpg/" + a.item);
                drawItem(cr, a.item, {b.x + b.w * 0.3, b.y + b.h * 0.1, b.w * 0.4, b.h * 0.45}, rng);
                break;
            }
        }
    }
}

// One whole picture of the view as `state` has it.
void paintView(cairo_t* cr, cairo_surface_t* surface, const ViewDef& view, const SceneState& state) {
    const std::string seed = std::to_string(view.number) + ".jpg";
    const Known known = knownOf(view);
    const std::vector<Spot> spots = spotsOf(view);
    {
        Rng rng(seed + "/look");
        areaLook(cr, view, rng);
    }
    textGrounds(cr, view);
    // Later rows are drawn first: the first row that answers a tap lies on top. The
    // scenery of rows that answer no tap in this state (the open safe once its dials
    // are done with) lies under everything that does.
    for (const bool answering : {false, true}) {
        for (std::size_t k = spots.size(); k-- > 0;) {
            const Spot& s = spots[k];
            const auto holds = [&](bool asScenery) {
                return std::any_of(s.rows.begin(), s.rows.end(), [&](std::size_t i) {
                    return visible(view.rows[i], state, known, asScenery);
                });
            };
            if (!holds(true) || holds(false) != answering) continue;
            Rng rng(seed + "/row" + std::to_string(s.rows.front()));
            drawScenery(cr, s.label, s.box, state, rng);
        }
    }
    // Objects that lie where an overlay will show their empty place.
    for (const Overlay& o : view.overlays) {
        if (o.full()) continue;
        const Box ob{o.cx - o.width / 2, o.cy - o.height / 2, o.width, o.height};
        for (std::size_t i = 0; i < o.when.count; ++i) {
            const Atom& a = o.when.atoms[i];
            if (a.test == Test::Set && std::string_view(rooms::flagName(a.flag)) == "paperPlaced" &&
                state.isOn("paperPlaced")) {
                Rng none(0);
                drawItem(cr, "paper", {ob.x + ob.w * 0.3, ob.y, ob.w * 0.4, ob.h}, none);
            }
            if (a.test != Test::Found || state.taken(a.item)) continue;
            const bool rowDrawsIt = std::any_of(view.rows.begin(), view.rows.end(), [&](const Hotspot& r) {
                const char* item = itemTaken(r);
                return item != nullptr && std::string_view(item) == a.item &&
                       overlapShare(boxOf(r.rect), ob) > 0.3;
            });
            if (rowDrawsIt) continue;
            Rng rng(seed + "/" + a.item);
            drawItem(cr, a.item, {ob.x + 2, ob.y + 2, ob.w - 4, ob.h - 4}, rng);
        }
    }
    itemsSeenThroughCloseUps(cr, view, state);
    if (spots.empty()) closeUpOfWhatLeadsHere(cr, view, state);
    {
        Rng rng(seed + "/light");
        dustyLight(cr, kW, kH, rng, view.area == Area::Special ? 0.3 : 0.8);
        grain(surface, 4, rng);
    }
}

bool writeView(const ViewDef& view, const std::filesystem::path& target, std::string& error) {
    Canvas c(kW, kH);
    paintView(c.cr(), c.surface(), view, baseState(view));
    return c.save(target, error);
}

bool writeOverlay(const ViewDef& view, const Overlay& overlay, const std::filesystem::path& target,
                  std::string& error) {
    Canvas whole(kW, kH);
    paintView(whole.cr(), whole.surface(), view, apply(baseState(view), overlay.when));
    if (overlay.full()) return whole.save(target, error);
    const int w = static_cast<int>(std::lround(overlay.width));
    const int h = static_cast<int>(std::lround(overlay.height));
    Canvas part(w, h);
    cairo_set_source_surface(part.cr(), whole.surface(), -(overlay.cx - overlay.width / 2),
                             -(overlay.cy - overlay.height / 2));
    cairo_paint(part.cr());
    return part.save(target, error);
}

}  // namespace

void addViewArt(JobList& jobs) {
    std::set<std::string> named;
    for (const ViewDef* view : rooms::allViews()) {
        jobs.push_back({std::to_string(view->number) + ".jpg",
                        [view](const std::filesystem::path& t, std::string& e) { return writeView(*view, t, e); }});
        for (const Overlay& overlay : view->overlays) {
            if (!named.insert(overlay.image).second) continue;  // one picture per file name
            const Overlay* o = &overlay;
            jobs.push_back({overlay.image, [view, o](const std::filesystem::path& t, std::string& e) {
                                return writeOverlay(*view, *o, t, e);
                            }});
        }
    }
}

}  // namespace dv::artgen
