/*
 * Drives the game on a headless run and photographs it state by state. After one pass through the
 * intro, the shared state is saved as a baseline, and the view, focus, inventory and hint pictures
 * each start from that baseline on the same run. Scenes and the carousel play on freshly started
 * games instead, since they move the game along by themselves. Each picture written is remembered
 * with its caption, and the two lists end up in the index and the contact sheets. The order
 * matters: the baseline must be taken after the intro and before the first view.
 */
#include "app/gallery.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/backend/headless/picture_run.h"
#include "engine/backend/sdl/contact_sheet.h"
#include "game/ads_wiring.h"
#include "game/cutscenes.h"
#include "game/game.h"
#include "game/hints.h"
#include "game/scene.h"
#include "game/shell.h"
#include "rooms/catalogue.h"
#include "rooms/hotspot_dump.h"
#include "rooms/view_variants.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

// Time for fades and the first steps of animations before a picture is taken.
constexpr std::int64_t kSettleMs = 300;

// The pattern must hold exactly one int conversion: "view-%03d" with 7 gives "view-007". Text
// beyond 63 characters is cut off.
std::string numbered(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

struct Picture {
    fs::path file;
    std::string caption;
};

class Gallery {
public:
    Gallery(const BackendOptions& options, fs::path dir) : options_(options), dir_(std::move(dir)) {}

    int run() {
        std::error_code ec;
        // Creating the subfolder creates dir_ on the way, and folders that already exist are no
        // error.
        fs::create_directories(dir_ / "spots", ec);
        if (ec) {
            std::cerr << "dustvale: cannot create " << dir_.string() << ": " << ec.message() << "\n";
            return 1;
        }
        if (!start()) return 1;
        intro();
        // Assigning the Shell to a SharedState copies only that base part of it, which is what
        // restore() later puts back.
        fresh_ = shell();
        // The loop variable hides the method of the same name, hence this->view.
        for (const rooms::ViewDef* view : rooms::allViews()) this->view(*view);
        focusRing();
        inventory();
        hints();
        for (int n = 1; n <= 3; ++n) scene(n);
        carousel();
        return finish();
    }

private:
    // Can be called again at any time: it replaces both the game and its run, so references
    // obtained from shell() before the call are dead after it.
    bool start() {
        run_.reset();  // the platform goes before the game that used it, as in a run
        game_ = std::make_unique<Game>(holdBackAdEngine);
        std::string error;
        run_ = PictureRun::start(*game_, options_, &error);
        if (!run_) std::cerr << "dustvale: " << error << "\n";
        return run_ != nullptr;
    }
    Shell& shell() { return *game_->shell(); }
    // The cast limits the assignment to the SharedState part; whatever else the Shell holds keeps
    // its present value.
    void restore() { static_cast<SharedState&>(shell()) = fresh_; }
    // Changes to the shell's fields are followed by this call before a picture: it has the images
    // laid out anew and lets the run's time pass until fades have settled.
    void compose() {
        shell().displayImages();
        run_->wait(kSettleMs);
    }

    // A picture that cannot be written does not stop the gallery. It is left out of the index and
    // sheets, and failed_ turns the exit status into 1.
    void take(const std::string& name, const std::string& caption, bool spots = false) {
        // The subfolder keeps the two pictures of a view apart, as both are called, say,
        // view-007.png.
        const fs::path file = (spots ? dir_ / "spots" : dir_) / (name + ".png");
        if (!run_->shot(file, spots)) {
            std::cerr << "dustvale: cannot write " << file.string() << "\n";
            failed_ = true;
            return;
        }
        (spots ? spots_ : pictures_).push_back({file, caption});
    }

    void intro() {
        run_->wait(1000);
        take("intro-1-splash", "splash");
        run_->wait(4000);
        take("intro-2-loader", "loader");
        run_->wait(35 * 80);  // the loader has run its course
        take("intro-3-title", "title");
        run_->tap(512, 320);
        run_->wait(kSettleMs);
        take("intro-4-prologue", "prologue");
        // With the tap on the title this makes six, the same number scene() and carousel() use to
        // get past the intro.
        for (int i = 0; i < 5; ++i) run_->tap(512, 320);
        run_->wait(kSettleMs);
    }

    void view(const rooms::ViewDef& def) {
        const std::string name = numbered("view-%03d", def.number);
        restore();
        shell().view = def.number;
        compose();
        take(name, "view " + std::to_string(def.number));
        take(name, "view " + std::to_string(def.number) + " spots", true);
        int n = 0;
        for (const rooms::Condition& c : rooms::viewVariants(def)) {
            // Restoring before each variant keeps the conditions from piling up. The view number
            // is set after satisfy(), so it holds whatever that call changed.
            restore();
            rooms::satisfy(shell(), c);
            shell().view = def.number;
            compose();
            // The second variant of view 7 is written as view-007-2.png with a caption starting
            // "7: ".
            take(name + numbered("-%d", ++n), std::to_string(def.number) + ": " + rooms::describe(c));
        }
    }

    // The keyboard's focus ring and its caption on the first view, as a key shows it.
    void focusRing() {
        restore();
        shell().view = 1;
        compose();
        run_->key(Key::Right);
        take("focus-ring", "focus ring");
        // Marks the pointer as in use again, because the inventory pictures follow on this same
        // run.
        run_->pointerUsed();
    }

    void inventory() {
        restore();
        // Stages of one object share a cell; the first of each is shown.
        std::set<int> cells;
        std::string first;
        for (Item& item : shell().items) {
            if (item.inventoryposition == kHiddenInventoryPosition) continue;
            // insert() reports false for a cell already filled: of two items at position 4, only
            // the first in the list is marked as found.
            if (!cells.insert(item.inventoryposition).second) continue;
            item.found = item.presentInInventory = true;
            if (first.empty() && item.key != "hand") first = item.key;
        }
        shell().inventoryShown = true;
        compose();
        take("inventory", "inventory");
        // No restore() here, so the zoom opens over the inventory just filled.
        shell().zoomedItem = first;
        compose();
        take("zoom-" + first, "zoom: " + first);
    }

    void hints() {
        restore();
        shell().inventoryShown = true;
        shell().hintShown = true;
        // Works on the restored baseline, so the hint chosen is the one for the progress right
        // after the intro.
        selectHintByProgress(shell());
        compose();
        take("hints", "hint screen");
    }

    void scene(int n) {
        // A game of its own for each scene, so that no scene's steps leak into another.
        if (!start()) {
            failed_ = true;
            return;
        }
        // The intro without pictures: 4500 + 2800 = 7300 ms of waiting, then one tap for the title
        // and five for the prologue.
        run_->wait(4500 + 35 * 80);
        for (int i = 0; i < 6; ++i) run_->tap(512, 320);
        // Over the view it plays over in the game, whose edges show beside its picture.
        shell().view = sceneStageView(n);
        // The view has to be laid out before the scene starts over it.
        compose();
        shell().scene(n).start();
        run_->wait(1500);
        take(numbered("scene-%d", n), "scene " + std::to_string(n));
        run_->tap(512, 320);
        run_->wait(1500);
        take(numbered("scene-%d-next", n), "scene " + std::to_string(n) + ", next line");
    }

    // The carousel as the end of the game opens it: the end-of-game panel, the
    // gliding icons once it is closed, and the showcase of the icon in the middle.
    void carousel() {
        if (!start()) {
            failed_ = true;
            return;
        }
        run_->wait(4500 + 35 * 80);
        for (int i = 0; i < 6; ++i) run_->tap(512, 320);
        // If the carousel does not open, its pictures are skipped without setting failed_.
        if (!shell().context.services.drawCarousel(true, false)) return;
        run_->wait(800);
        take("carousel-1-end-of-game", "carousel: end of game");
        run_->tap(512, 560);  // beside the panel's buttons
        run_->wait(1500);
        take("carousel-2-cycling", "carousel");
        // The waits since the panel was closed add up to 1500 + 1320 = 2820 ms. The tap below
        // relies on that sum, so changing either wait moves the icon away from the tapped point.
        run_->wait(1320);  // the next icon rests in the middle
        run_->tap(512, 305);
        run_->wait(1000);
        take("carousel-3-showcase", "carousel: showcase");
    }

    int finish() {
        std::ofstream index(dir_ / "index.txt");
        for (const auto* list : {&pictures_, &spots_}) {
            for (const Picture& p : *list) {
                // Paths are written relative to dir_, for example "spots/view-007.png", a tab and
                // "view 7 spots", so the folder can be moved as a whole.
                index << fs::relative(p.file, dir_).string() << '\t' << p.caption << '\n';
            }
        }
        // Used for the sheet titles only; the options themselves keep the empty language.
        const std::string lang = options_.lang.empty() ? "en" : options_.lang;
        const auto sheet = [&](const std::vector<Picture>& list, const std::string& title,
                               const fs::path& out) {
            std::vector<sdl::SheetEntry> entries;
            for (const Picture& p : list) entries.push_back({p.file, p.caption});
            if (!sdl::writeContactSheet(entries, title, out, 8, &run_->platform().log)) {
                std::cerr << "dustvale: cannot write " << out.string() << "\n";
                failed_ = true;
            }
        };
        sheet(pictures_, "Dustvale: every screen (" + lang + ")", dir_ / "contact-sheet.png");
        sheet(spots_, "Dustvale: the spots of every view (" + lang + ")",
              dir_ / "contact-sheet-spots.png");
        std::cout << "gallery: " << pictures_.size() + spots_.size() << " pictures and 2 contact "
                  << "sheets in " << dir_.string() << std::endl;
        return failed_ ? 1 : 0;
    }

    BackendOptions options_;
    fs::path dir_;
    std::unique_ptr<Game> game_;
    // Declared after game_ because members are destroyed in reverse order: the run must go before
    // the game it uses, as in start().
    std::unique_ptr<PictureRun> run_;
    SharedState fresh_;
    std::vector<Picture> pictures_, spots_;
    bool failed_ = false;
};

}  // namespace

int runGallery(const BackendOptions& options, const fs::path& dir) {
    return Gallery(options, dir).run();
}

}  // namespace dv
