// The showcase of one game, the touches of every control and the store pages.
#include <unordered_map>

#include "engine/platform.h"
#include "services/carousel/carousel.h"
#include "services/carousel/carousel_layout.h"
#include "engine/store_pages.h"

namespace dv::carousel {

using namespace layout;

// Opens, switches and closes the showcase of one game, and routes touches by two shared states:
// CAROUSEL_GAMEOVER_SHOWING and carousel_showcaseGameID, which is 0 while the icons glide. Opening
// a showcase stops the gliding cycle; closing it hands the icon back through
// moveGameIconOffScreenWithDelay, which starts the cycle again. A switch fades the old showcase
// out and opens the new one from a timer. The showcase buttons look up the game's store page, then
// open it and report the game's code, or show an alert when there is none. hoverTargets lists the
// controls by the same two states.
void Carousel::fade(ObjectId id, float alpha, std::int64_t ms) {
    Tween t;
    t.alpha = alpha;
    t.durationMs = ms;
    platform_.animator().to(id, std::move(t), platform_.loop.nowMs());
}

void Carousel::showcaseGame(CarouselSettings&, int number) {
    Slot* shown = slot(number);
    if (!CAROUSEL_DISPLAYED || !shown) return;
    // While this is not 0, both halves of the cycle return early, so no icon starts to glide under
    // the showcase.
    carousel_showcaseGameID = number;
    platform_.loop.cancel(nextGameIconStartEvent);
    nextGameIconStartEvent = 0;
    hidePoint();
    platform_.animator().cancelAll();

    Stage& stage = platform_.stage;
    const ScreenPieces& p = pieces_;
    for (const ObjectId id : {p.showcaseDim, p.showcasePanel, p.nextLabel, p.nextMask,
                              p.previousLabel, p.previousMask})
        stage.toFront(id);
    // cancelAll may have stopped the hand half faded, so its fade is started again here; the hand
    // is already parked.
    resetPoint();
    stage.toFront(shown->icon);
    for (const ObjectId id : shown->showcasePieces()) stage.toFront(id);
    // The other icons stay hidden even after the showcase closes, until moveNextGameIcontoCenter
    // shows each one on its own turn.
    for (const Slot& other : slots_)
        if (other.icon != shown->icon)
            if (DisplayObject* icon = stage.get(other.icon)) icon->visible = false;
    if (DisplayObject* icon = stage.get(shown->icon)) icon->visible = true;

    Tween grow;
    grow.x = kShowcaseIconX;
    grow.y = kIconY;
    grow.width = gameIconImageWidth;
    grow.height = gameIconImageHeight;
    grow.alpha = 1;
    grow.durationMs = 600;
    grow.easing = Easing::InQuad;
    platform_.animator().to(shown->icon, std::move(grow), platform_.loop.nowMs());
    fade(p.showcaseDim, 0.6f, 200);
    for (const ObjectId id : {p.showcasePanel, p.previousLabel, p.nextLabel}) fade(id, 1, 600);
    // The masks stop just above zero: they are practically invisible, yet hoverTargets, which
    // skips objects with an alpha of 0, still finds them.
    for (const ObjectId id : {p.previousMask, p.nextMask}) fade(id, 0.02f, 600);
    fade(shown->showcaseTitle, 1, 600);
    for (const ObjectId id : {shown->showcaseDesc, shown->showcaseButton1, shown->showcaseButton2})
        fade(id, 1, 900);
    for (const ObjectId id : {shown->showcaseButton1TouchMask, shown->showcaseButton2TouchMask})
        fade(id, 0.01f, 900);
}

void Carousel::switchShowcase(int number) {
    const Slot* current = slot(carousel_showcaseGameID);
    Slot* next = slot(number);
    if (!current || !next) return;
    makeSoundFXbutton();
    platform_.animator().cancelAll();
    const ScreenPieces& p = pieces_;
    // The dim layer is left out of these fades, so the screen behind stays dark between the two
    // showcases.
    for (const ObjectId id : {p.showcasePanel, p.previousLabel, p.previousMask, p.nextLabel, p.nextMask})
        fade(id, 0, 200);
    for (const ObjectId id : current->showcasePieces()) fade(id, 0, 100);
    fade(current->icon, 0, 100);
    // The next icon waits hidden and small beyond the left edge, from where showcaseGame lets it
    // grow into place.
    if (DisplayObject* icon = platform_.stage.get(next->icon)) {
        icon->visible = false;
        icon->width = kSmallWidth;
        icon->height = kSmallHeight;
        icon->x = kSwitchIconX;
    }
    // The longest fade takes 200 ms, so the old pieces are gone when the new showcase opens at 300
    // ms. carousel_showcaseGameID keeps the old number until then: a second tap on the same label
    // within that time counts from the same slot and replaces the timer with one for the same
    // target.
    platform_.loop.cancel(switchEvent_);
    switchEvent_ = platform_.loop.after(300, [this, number] {
        switchEvent_ = 0;
        if (settings_) showcaseGame(*settings_, number);
    });
}

void Carousel::handleTapEventBackground(CarouselSettings&) {
    if (CAROUSEL_GAMEOVER_SHOWING) {
        log("End of game pop-up closed.");
        makeSoundFXclose();
        // The cycle keeps running behind the panel; with the flag still set, the next icon to set
        // off would raise the panel again through showGameEndInFront.
        CAROUSEL_GAMEOVER_SHOWING = false;
        showGameEndInBack();
        return;
    }
    if (const Slot* shown = slot(carousel_showcaseGameID)) {
        log("Showcase closed.");
        makeSoundFXclose();
        platform_.animator().cancelAll();
        // A switch still under way would open its showcase again.
        platform_.loop.cancel(switchEvent_);
        switchEvent_ = 0;
        // The closed game becomes the current slot, and the showcase id must be 0 before
        // moveGameIconOffScreenWithDelay, which would otherwise return at once. Closing slot 3 of
        // 5 sends icon 3 off without a rest and leaves gameIndexPointer at 4, so the cycle goes on
        // with its neighbour.
        gameIndexPointer = carousel_showcaseGameID;
        carousel_showcaseGameID = 0;
        for (const ObjectId id : shown->showcasePieces()) fade(id, 0, 100);
        moveGameIconOffScreenWithDelay(false);
        const ScreenPieces& p = pieces_;
        for (const ObjectId id : {p.showcaseDim, p.showcasePanel, p.previousLabel, p.previousMask,
                                  p.nextLabel, p.nextMask})
            fade(id, 0, 200);
        return;
    }
    log("Nothing was touched of interest!");
}

// ---------------------------------------------------------------- touches

bool Carousel::onIcon(int number, const TouchEvent& ev) {
    if (ev.phase != TouchPhase::Began) return true;
    if (!CAROUSEL_DISPLAYED || carousel_showcaseGameID != 0 || CAROUSEL_GAMEOVER_SHOWING) return true;
    makeSoundFXbutton();
    if (settings_) showcaseGame(*settings_, number);
    return true;
}

bool Carousel::onFacebook(const TouchEvent& ev) {
    if (CAROUSEL_GAMEOVER_SHOWING || carousel_showcaseGameID != 0) return false;
    if (ev.phase != TouchPhase::Began) return true;
    log("Go to Facebook.");
    makeSoundFXbutton();
    openPublisherPage("publisher.facebook_url");
    return true;
}

bool Carousel::onBottomRight(const TouchEvent& ev) {
    if (CAROUSEL_GAMEOVER_SHOWING || carousel_showcaseGameID != 0) return false;
    if (ev.phase != TouchPhase::Began) return true;
    makeSoundFXbutton();
    if (CAROUSEL_IS_EXITABLE_CAROUSEL) {
        log("Exit Carousel selected.");
        // The carousel is taken down before the game's callback, which draws the game's own screen
        // again.
        stopCarousel();
        if (CAROUSEL_EXIT_FUNC) CAROUSEL_EXIT_FUNC();
        return true;
    }
    log("Restart game selected.");
    stopCarousel();
    if (CAROUSEL_RESTART_FUNC) CAROUSEL_RESTART_FUNC();
    return true;
}

bool Carousel::onEndOfGameButton(int button, const TouchEvent& ev) {
    if (!CAROUSEL_GAMEOVER_SHOWING) return false;
    if (ev.phase != TouchPhase::Began) return true;
    makeSoundFXbutton();
    // The panel is closed before the action runs, so a button without an action still closes it,
    // and a second tap finds the buttons inactive.
    CAROUSEL_GAMEOVER_SHOWING = false;
    showGameEndInBack();
    if (!settings_) return true;
    const auto& action = button == 1 ? settings_->SHOWCASE_ENDOFGAME_BUTTON1_FUNC
                                     : settings_->SHOWCASE_ENDOFGAME_BUTTON2_FUNC;
    if (action) action();
    return true;
}

// The first button leads to the full version. The second leads to the lite version only for a game
// with a trial, and otherwise to the full version too.
bool Carousel::onShowcaseButton(int button, const TouchEvent& ev) {
    const Slot* shown = slot(carousel_showcaseGameID);
    if (!shown) return false;
    if (ev.phase != TouchPhase::Began || !settings_) return true;
    if (button == 1) {
        log("PRESSED TOP BUTTON. FULL");
        makeSoundFXbutton();
        loadFullVersion(*settings_);
    } else if (shown->game.trial) {
        makeSoundFXbutton();
        log("PRESSED BOTTOM BUTTON. LITE");
        loadliteVersion(*settings_);
    } else {
        makeSoundFXbutton();
        log("PRESSED BOTTOM BUTTON. FULL");
        loadFullVersion(*settings_);
    }
    return true;
}

// The left label moves up the list and the right one down, wrapping at both ends.
bool Carousel::onStripLabel(int step, const TouchEvent& ev) {
    if (carousel_showcaseGameID == 0) return false;
    if (ev.phase != TouchPhase::Began) return true;
    // With five slots, step 1 from slot 5 gives 6 and wraps to 1; step -1 from slot 1 gives 0 and
    // wraps to 5.
    int target = carousel_showcaseGameID + step;
    if (target > slotCount()) target = 1;
    if (target < 1) target = slotCount();
    switchShowcase(target);
    return true;
}

// ---------------------------------------------------------------- store pages

void Carousel::loadFullVersion(CarouselSettings& settings) { loadVersionGeneric(settings, false); }
void Carousel::loadliteVersion(CarouselSettings& settings) { loadVersionGeneric(settings, true); }

void Carousel::loadVersionGeneric(CarouselSettings& settings, bool lite) {
    const Slot* shown = slot(carousel_showcaseGameID);
    if (!shown) return;
    const StoreIdentity& links = lite ? shown->game.lite : shown->game.full;
    const std::string market = effectiveMarket(platform_.device.info(), settings);
    // A missing id, or one that is not a plain store id, reads as not in this store.
    const std::optional<std::string> address = storeProductPage(market, links);
    if (!address) {
        showNotAvailable(settings);
        return;
    }
    if (market == "windows") platform_.system.openUrl(*address);
    else platform_.system.showProductPage(*address);
    // Reached only when a page was found, so a game missing from this store is not reported. A
    // game without a short code is reported by the package name of the version that was opened,
    // full or lite.
    const std::string code = !shown->game.shortcode.empty() ? shown->game.shortcode
                                                            : links.androidAppPackageName;
    letQuorvaneKnowCarouselAppWasTapped(settings, code);
}

void Carousel::letQuorvaneKnowCarouselAppWasTapped(CarouselSettings& settings, const std::string& code) {
    log("Calling home to say that carousel image was taped!");
    if (settings.REPORT_CAROUSEL_TAPPED) settings.REPORT_CAROUSEL_TAPPED(code);
}

void Carousel::showNotAvailable(const CarouselSettings& settings) {
    Alert alert;
    alert.title = settings.NOT_AVAILALBE_TITLE;
    alert.message = settings.NOT_AVAILALBE_DESCIP;
    // The handler counts the buttons from 1 in this order: Close is 1 and needs no action,
    // Facebook is 2 and Twitter is 3.
    alert.buttons = {settings.NOT_AVAILALBE_CLOSE, "Facebook", "Twitter"};
    alert.onButton = [this](int button) {
        if (button == 2) openPublisherPage("publisher.facebook_url");
        if (button == 3) openPublisherPage("publisher.twitter_url");
    };
    platform_.alerts.show(std::move(alert));
}

void Carousel::openPublisherPage(const std::string& key) {
    const std::string address = platform_.settings.get(key);
    if (address == "NOT_SET" || address.empty()) {
        log("no address set for " + key);
        return;
    }
    platform_.system.openUrl(address);
}

// ---------------------------------------------------------------- hover

std::vector<HoverTarget> Carousel::hoverTargets() const {
    std::vector<HoverTarget> targets;
    if (!CAROUSEL_DISPLAYED) return targets;
    const Rect screen{0, 0, kScreenWidth, kScreenHeight};
    const std::string& language = platform_.stage.textLanguage();
    const auto add = [&](ObjectId id, const std::string& label, const std::string& caption = "") {
        const DisplayObject* o = object(id);
        if (!o || !o->visible || o->alpha <= 0) return;
        // An icon gliding off the screen, or drifting back beyond it, cannot be tapped.
        const Rect r = platform_.stage.bounds(*o);
        // An icon waiting at x -500 with a width of 100 ends left of 0 and is left out; one that
        // is partly on the screen stays in with its whole rectangle.
        if (r.x2 <= screen.x1 || r.x1 >= screen.x2 || r.y2 <= screen.y1 || r.y1 >= screen.y2) return;
        // Named in the game's language, so the caption is set in its face.
        targets.push_back({r, label, caption.empty() ? label : caption, language});
    };
    const ScreenPieces& p = pieces_;
    if (CAROUSEL_GAMEOVER_SHOWING) {
        add(p.endButton1Band, CAROUSEL_STRINGS.SHOWCASE_ENDOFGAME_BUTTON1_STRING);
        add(p.endButton2Band, CAROUSEL_STRINGS.SHOWCASE_ENDOFGAME_BUTTON2_STRING);
    } else if (carousel_showcaseGameID != 0) {
        // Slots are numbered from 1, so showcase 3 is slots_[2]. The mask gives the area to hover
        // over, the button's label its text.
        const Slot& shown = slots_[static_cast<std::size_t>(carousel_showcaseGameID - 1)];
        add(shown.showcaseButton1TouchMask, object(shown.showcaseButton1)->text);
        add(shown.showcaseButton2TouchMask, object(shown.showcaseButton2)->text);
        add(p.nextMask, CAROUSEL_STRINGS.STOCK_STRING_NEXTGAME);
        add(p.previousMask, CAROUSEL_STRINGS.STOCK_STRING_PREVIOUSGAME);
    } else {
        // An exit is the screen's way back (Escape reaches it); a restart is not.
        if (CAROUSEL_IS_EXITABLE_CAROUSEL)
            add(p.rightMask, "close", object(p.rightLabel)->text);
        else
            add(p.rightMask, object(p.rightLabel)->text);
        add(p.facebookMask, CAROUSEL_STRINGS.STOCK_STRING_FACEBOOK);
        // Icons overlap while they glide: the one drawn on top comes first.
        std::unordered_map<ObjectId, const Slot*> byIcon;
        for (const Slot& s : slots_) byIcon.emplace(s.icon, &s);
        const std::vector<ObjectId>& order = platform_.stage.order();
        // The stage order runs from back to front, so it is walked in reverse; ids that are not
        // icons are skipped.
        for (auto id = order.rbegin(); id != order.rend(); ++id)
            if (const auto s = byIcon.find(*id); s != byIcon.end()) add(*id, s->second->game.title);
    }
    return targets;
}

}  // namespace dv::carousel
