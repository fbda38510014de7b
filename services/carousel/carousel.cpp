/*
 * Puts up the carousel's screen and takes it down again. drawCarousel clears a screen that is
 * still up, stores the flags and the settings pointer, creates the shared pieces, turns the
 * shuffled games list into slots and only then starts the gliding cycle. Display objects are held
 * as stage ids in pieces_ and slots_, which the touch handlers and stopCarousel rely on. Pieces
 * not yet wanted wait behind the backdrop, and listen ties a piece's touches to its alpha. A draw
 * that cannot go on ends in stopCarousel, the same path as a normal close.
 */
#include "services/carousel/carousel.h"

#include <numeric>
#include <unordered_map>

#include "engine/log_text.h"
#include "engine/picture_limits.h"
#include "engine/platform.h"
#include "engine/text_direction.h"
#include "services/carousel/carousel_layout.h"

namespace dv::carousel {

using namespace layout;

namespace {

// A bold heading in the band [left, left + width], starting on the side its language
// starts a line: at the right edge in a right-to-left language.
ObjectId newHeading(Stage& stage, const std::string& text, float left, float y, float size,
                    float width) {
    const bool rtl = readsRightToLeft(stage.textLanguage());
    // The x given is the edge the text is anchored to, so it moves together with the alignment:
    // left 76 and width 480 anchor at 76 for left-to-right and at 556 for right-to-left.
    const ObjectId id = stage.newText(text, rtl ? left + width : left, y, size, true,
                                      rtl ? TextAlign::Right : TextAlign::Left);
    stage.get(id)->maxWidth = width;
    return id;
}

// The screen's title above the panels, smaller where the player's face is too tall
// for the band at its own size.
void fitInTitleBand(Stage& stage, ObjectId title) {
    constexpr float kSmallest = 20;
    DisplayObject* t = stage.get(title);
    // Sizes go down by 2, so a title at 40 gets at most ten cuts; at 20 the loop ends even if the
    // text still does not fit. The bounds are measured afresh on each pass because they depend on
    // the size just changed. On a screen 640 high the band ends at 320 - 262 - 2 = 56.
    while (t->fontSize > kSmallest) {
        const Rect b = stage.bounds(*t);
        if (b.y1 >= 0 && b.y2 <= kTitleBandBottom) break;
        t->fontSize -= 2;
    }
}

}  // namespace

Carousel::Carousel(Platform& platform) : platform_(platform) {}

// The platform may already be gone when the game is torn down, so nothing of it
// is touched here.
Carousel::~Carousel() = default;

void Carousel::log(const std::string& line) const { platform_.log.line("CAROUSEL: " + line); }

const DisplayObject* Carousel::object(ObjectId id) const { return platform_.stage.get(id); }

// Slot numbers start at 1 and 0 stands for "none", so 0 gives nullptr just as a number past the
// end does. The pointer is good only until slots_ grows or is cleared.
Carousel::Slot* Carousel::slot(int number) {
    if (number < 1 || number > slotCount()) return nullptr;
    return &slots_[static_cast<std::size_t>(number - 1)];
}

ObjectId Carousel::iconOf(int number) const {
    if (number < 1 || number > slotCount()) return 0;
    return slots_[static_cast<std::size_t>(number - 1)].icon;
}

void Carousel::setupCompatibleResources(const CarouselSettings& settings) {
    // Stored without a dot, since the names handed to playFx already end in one.
    soundExtension_ = effectiveMarket(platform_.device.info(), settings) == "windows" ? "ogg" : "mp3";
}

// A touchable piece takes touches only while it can be seen at all: one faded
// out to nothing lets them through to what lies beneath.
void Carousel::listen(ObjectId id, std::function<bool(const TouchEvent&)> handler) {
    // The handler keeps the id and looks the object up at each touch, so it sees the current alpha
    // and a piece that no longer exists is ignored. Any alpha above zero counts: a mask at 0.01 is
    // next to invisible yet takes touches, and setting it to 0 switches it off.
    platform_.stage.setListener(id, [this, id, handler = std::move(handler)](const TouchEvent& ev) {
        const DisplayObject* o = object(id);
        if (!o || o->alpha <= 0) return false;
        return handler(ev);
    });
}

bool Carousel::drawCarousel(CarouselSettings& settings, bool endOfGame, bool exitable) {
    // buildScreen overwrites the ids in pieces_, so an earlier screen has to go first; otherwise
    // its objects could no longer be found and removed.
    if (CAROUSEL_DISPLAYED) stopCarousel();
    settings_ = &settings;
    // Copied once per draw: changing the record while the screen is up does not alter the sounds.
    CAROUSEL_MUTE = settings.IS_GAME_MUTED;
    setupCompatibleResources(settings);
    CAROUSEL_DISPLAYED = true;
    CAROUSEL_INITALCAR = true;
    CAROUSEL_GAMEOVER_SHOWING = endOfGame;
    CAROUSEL_IS_EXITABLE_CAROUSEL = exitable;
    slots_.clear();
    gameIndexPointer = 1;

    // Needs settings_ and the exitable flag set above: the end-of-game picture comes from the
    // record, and the flag picks the caption of the bottom-right button. The slots follow
    // afterwards, because their showcase pieces are sent behind the backdrop made here.
    buildScreen();
    carousel_showcaseGameID = 0;
    if (!fillSlots(settings)) {
        stopCarousel();
        return false;
    }
    // Counts what is left after the game's own entry and refused icons are dropped: a package of
    // four games with its own entry and one refused icon leaves two, and the draw gives up.
    if (slotCount() < 3) {
        log("Needs at least 3 icons to work. Can't do it, bailing out!");
        stopCarousel();
        return false;
    }
    moveNextGameIcontoCenter();
    // Played only once the list has proved long enough, so a draw that gives up makes no end
    // sound.
    if (endOfGame) makeSoundFXend();
    showGameEndInFront();
    return true;
}

void Carousel::buildScreen() {
    Stage& stage = platform_.stage;
    const float cx = kCentreX, cy = kCentreY;
    ScreenPieces& p = pieces_;

    p.backdrop = stage.newRect(cx, cy, kScreenWidth, kScreenHeight, kBlack);
    // Set directly rather than through listen, so no alpha test applies. It returns true for every
    // phase, which keeps touches from reaching whatever lies behind, but acts only when a touch
    // begins.
    stage.setListener(p.backdrop, [this](const TouchEvent& ev) {
        if (ev.phase == TouchPhase::Began && settings_) handleTapEventBackground(*settings_);
        return true;
    });
    p.background = stage.newImage(IMG_BACKGROUND, 1424, 1040, cx, cy);
    p.title = stage.newText(CAROUSEL_STRINGS.STOCK_STRING_MAIN_TITLE, cx, kTitleBandBottom / 2, 40, true);
    fitInTitleBand(stage, p.title);
    p.hint = stage.newText(CAROUSEL_STRINGS.STOCK_STRING_TAP_FOR_INFO, cx, 98, 20);
    stage.get(p.title)->color = kCream;
    stage.get(p.hint)->color = kLightGrey;

    p.facebookLabel = stage.newText(CAROUSEL_STRINGS.STOCK_STRING_FACEBOOK, 352, 592, 26, true);
    p.facebookMask = stage.newRect(362, 592, 320, 80, kBlack);
    p.rightLabel = stage.newText(CAROUSEL_IS_EXITABLE_CAROUSEL ? CAROUSEL_STRINGS.STOCK_STRING_EXIT
                                                               : CAROUSEL_STRINGS.STOCK_STRING_RESTART,
                                 672, 592, 26, true);
    p.rightMask = stage.newRect(672, 592, 320, 80, kBlack);
    for (const ObjectId label : {p.facebookLabel, p.rightLabel}) {
        stage.get(label)->color = kCream;
        stage.get(label)->maxWidth = 300;
    }
    // Just above zero: the masks do not show over their captions, yet listen still lets them take
    // touches.
    for (const ObjectId mask : {p.facebookMask, p.rightMask}) stage.get(mask)->alpha = 0.01f;
    listen(p.facebookMask, [this](const TouchEvent& ev) { return onFacebook(ev); });
    listen(p.rightMask, [this](const TouchEvent& ev) { return onBottomRight(ev); });

    // The showcase's shared pieces, hidden beneath the backdrop until a game is shown.
    p.showcaseDim = stage.newRect(cx, cy, kScreenWidth, kScreenHeight, kBlack);
    p.showcasePanel =
        stage.newImage(IMG_POP_SHOWCASE_BACKGROUND, kShowcasePanelWidth, kShowcasePanelHeight, cx, cy);
    // The strip under the icon reads in the language's direction: "previous" where a
    // line starts, "next" where it ends, mirrored about the strip's middle.
    const bool rtl = readsRightToLeft(stage.textLanguage());
    // Mirroring about 332 swaps the two ends: 96 becomes 664 - 96 = 568 and 568 becomes 96. The
    // alignments are swapped along with it, so each caption still grows from its outer end towards
    // the middle.
    const auto along = [rtl](float x) { return rtl ? 2 * kStripMiddleX - x : x; };
    p.previousLabel = stage.newText(CAROUSEL_STRINGS.STOCK_STRING_PREVIOUSGAME, along(96), 492, 22, true,
                                    rtl ? TextAlign::Right : TextAlign::Left);
    p.previousMask = stage.newRect(along(182), 492, 200, 80, kBlack);
    p.nextLabel = stage.newText(CAROUSEL_STRINGS.STOCK_STRING_NEXTGAME, along(568), 492, 22, true,
                                rtl ? TextAlign::Left : TextAlign::Right);
    p.nextMask = stage.newRect(along(492), 492, 180, 80, kBlack);
    for (const ObjectId id : {p.showcaseDim, p.showcasePanel, p.previousLabel, p.previousMask,
                              p.nextLabel, p.nextMask}) {
        // Alpha 0 also disables the two masks, as listen ignores a piece that is fully
        // transparent; showing the strip therefore means raising their alpha too.
        stage.get(id)->alpha = 0;
        stage.toBack(id);
    }
    for (const ObjectId label : {p.previousLabel, p.nextLabel}) stage.get(label)->color = kCream;
    listen(p.previousMask, [this](const TouchEvent& ev) { return onStripLabel(+1, ev); });
    listen(p.nextMask, [this](const TouchEvent& ev) { return onStripLabel(-1, ev); });

    buildEndOfGamePieces();

    p.hand = stage.newImage(IMG_POINTERHAND_BACKGROUND, 100, 110, kParkX, kParkY);
    stage.get(p.hand)->alpha = 0;
}

// Runs on every draw, whether or not the game has ended. Unlike the showcase's pieces, these keep
// a visible alpha, so it is their place behind the full-screen backdrop that hides them and keeps
// touches off their buttons.
void Carousel::buildEndOfGamePieces() {
    Stage& stage = platform_.stage;
    const float cx = kCentreX, cy = kCentreY;
    ScreenPieces& p = pieces_;
    const CarouselStrings& s = CAROUSEL_STRINGS;

    p.endDim = stage.newRect(cx, cy, kScreenWidth, kScreenHeight, kDark);
    stage.get(p.endDim)->alpha = 0.6f;
    p.endPanel = stage.newImage(IMG_POP_GAMEOVER_BACKGROUND, 958, 484, cx, cy);
    p.endPicture = stage.newImage(settings_->SHOWCASE_ENDOFGAME_IMG, 338, 188, cx + 260, cy);
    // The heading covers 76 to 556. On a screen 1024 wide the picture covers 772 - 169 = 603 to
    // 941, so the two do not meet.
    p.endTitle = newHeading(stage, s.SHOWCASE_ENDOFGAME_TITLE_STRING, 76, 128, 30, 480);
    p.endText = stage.newTextBox(s.SHOWCASE_ENDOFGAME_MESSAGE_STRING, 76, 160, 480, 220, 20);
    p.endButton1 = stage.newText(s.SHOWCASE_ENDOFGAME_BUTTON1_STRING, 352, 462, 26, true);
    p.endButton1Band = stage.newRect(352, 462, 300, 60, kBlack);
    p.endButton2 = stage.newText(s.SHOWCASE_ENDOFGAME_BUTTON2_STRING, 672, 462, 26, true);
    p.endButton2Band = stage.newRect(672, 462, 300, 60, kBlack);
    p.endMoreGames = stage.newText(s.STOCK_STRING_MORE_GAMES, cx, 526, 20);
    // The bands tint the buttons and are also their touch areas, so their alpha has to stay above
    // zero.
    for (const ObjectId band : {p.endButton1Band, p.endButton2Band}) stage.get(band)->alpha = 0.2f;
    for (const ObjectId label : {p.endButton1, p.endButton2}) {
        stage.get(label)->color = kCream;
        stage.get(label)->maxWidth = 290;
    }
    for (const ObjectId text : {p.endTitle, p.endText}) stage.get(text)->color = kCream;
    stage.get(p.endMoreGames)->color = kLightGrey;
    listen(p.endButton1Band, [this](const TouchEvent& ev) { return onEndOfGameButton(1, ev); });
    listen(p.endButton2Band, [this](const TouchEvent& ev) { return onEndOfGameButton(2, ev); });
    for (const ObjectId id : p.endOfGamePieces()) stage.toBack(id);
}

// False means only that the list could not be read. True promises no number of slots, not even
// one, which is why drawCarousel counts them itself.
bool Carousel::fillSlots(const CarouselSettings& settings) {
    if (!settings.usesBuiltInList()) log("loading carousel from " + settings.CAROUSEL_ID);
    const auto games = loadGamesList(platform_.files, platform_.xml, platform_.device.info(), settings,
                                     platform_.log, /*keepOwnEntry=*/true);
    if (!games) return false;

    // Fisher-Yates over positions 1..N, drawn from the shared generator reseeded
    // with the clock, so every opening shows another order.
    const int n = static_cast<int>(games->size());
    // Holds indexes into the list, so the shuffle moves numbers and leaves the games where they
    // are.
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    platform_.device.reseed(static_cast<std::uint64_t>(platform_.device.nowSeconds()));
    // Each pass settles position i with a draw from 1 to i, i itself included, so an entry may
    // stay put. With four games, i = 4 and j = 2 turn 0,1,2,3 into 0,3,2,1, and the next pass
    // touches only the first three. Lists of none or one skip the loop.
    for (int i = n; i >= 2; --i) {
        const int j = platform_.device.randomInt(1, i);
        std::swap(order[static_cast<std::size_t>(i - 1)], order[static_cast<std::size_t>(j - 1)]);
    }
    const PictureLimits limits = pictureLimits(platform_.settings);
    std::unordered_map<std::string, bool> checked;  // icons that several games share
    for (const int index : order) {
        const CarouselGame& game = (*games)[static_cast<std::size_t>(index)];
        // The loader was told to keep the game's own entry, so it takes part in the shuffle and is
        // dropped here.
        if (isOwnEntry(game, settings)) continue;
        if (!settings.usesBuiltInList()) {
            // try_emplace inserts only for a picture not met before, so each icon file is checked
            // once. When a shared icon is refused, the first game using it is logged and the later
            // ones are skipped silently. The built-in list goes without this check.
            const auto [known, fresh] = checked.try_emplace(game.picture, false);
            if (fresh) known->second = iconAccepted(game, limits);
            if (!known->second) continue;
        }
        addSlot(game);
    }
    return true;
}

// An icon from a package is judged by the size its header declares before anything
// decodes it; a game whose icon is refused is left out.
bool Carousel::iconAccepted(const CarouselGame& game, const PictureLimits& limits) const {
    std::string why;
    if (checkPicture(std::filesystem::path(game.picture), limits, &why)) return true;
    log("skipping game '" + loggedName(game.shortcode) + "': icon '" + loggedName(game.img) +
        "' refused, " + why);
    return false;
}

void Carousel::addSlot(const CarouselGame& game) {
    Stage& stage = platform_.stage;
    const CarouselStrings& s = CAROUSEL_STRINGS;
    Slot slot;
    slot.game = game;
    // Centred at -500 and 500 wide, the icon spans -750 to -250, wholly off the left edge, and it
    // stays invisible as well until the cycle uses it.
    slot.icon = stage.newImage(game.picture, gameIconImageWidth, gameIconImageHeight, kIconLeftX,
                               kIconY);
    stage.get(slot.icon)->visible = false;

    // An entry without a business type gets empty captions, though its buttons and masks are still
    // created, so every slot has the same set of pieces.
    const std::string button1 = !game.hasBusiness ? "" : game.trial ? s.STOCK_STRING_GETFULL
                                                                    : s.STOCK_STRING_PLAYNEXTPART;
    const std::string button2 = !game.hasBusiness ? "" : game.trial ? s.STOCK_STRING_GETLITE
                                                                    : s.STOCK_STRING_READNEXTPART;
    // As wide as the panel leaves on both sides, so either edge lines up with its side.
    slot.showcaseTitle = newHeading(stage, game.title, 82, 124, 30, kScreenWidth - 2 * 82);
    slot.showcaseDesc = stage.newTextBox(game.description, 632, 150, 310, 220, 20);
    slot.showcaseButton1 = stage.newText(button1, 787, 420, 26, true);
    slot.showcaseButton1TouchMask = stage.newRect(787, 420, 300, 70, kBlack);
    slot.showcaseButton2 = stage.newText(button2, 787, 500, 26, true);
    slot.showcaseButton2TouchMask = stage.newRect(787, 500, 300, 70, kBlack);
    for (const ObjectId id : slot.showcasePieces()) {
        DisplayObject* o = stage.get(id);
        o->alpha = 0;
        // Only texts are recoloured; the touch masks are rectangles and stay black.
        if (o->kind == ObjectKind::Text) o->color = kCream;
        stage.toBack(id);
    }
    stage.get(slot.showcaseButton1)->maxWidth = 290;
    stage.get(slot.showcaseButton2)->maxWidth = 290;

    // Stored before counting, so slotCount() is this slot's own 1-based number. The icon's handler
    // keeps that number instead of a pointer, which would dangle when the vector grows. The button
    // handlers get only the button's number, so the game they act on has to come from the
    // carousel's state.
    slots_.push_back(slot);
    const int number = slotCount();
    listen(slot.icon, [this, number](const TouchEvent& ev) { return onIcon(number, ev); });
    listen(slot.showcaseButton1TouchMask, [this](const TouchEvent& ev) { return onShowcaseButton(1, ev); });
    listen(slot.showcaseButton2TouchMask, [this](const TouchEvent& ev) { return onShowcaseButton(2, ev); });
}

// Also cleans up after a draw that gave up, when slots_ may be empty or short. Animations and
// timers are cancelled before the objects go, so that none of them runs on against removed pieces
// or an emptied slot list.
void Carousel::stopCarousel() {
    CAROUSEL_DISPLAYED = false;
    if (platform_.loop.hasAnimator()) platform_.animator().cancelAll();
    platform_.loop.cancel(nextGameIconStartEvent);
    platform_.loop.cancel(switchEvent_);
    nextGameIconStartEvent = switchEvent_ = 0;
    Stage& stage = platform_.stage;
    const ScreenPieces& p = pieces_;
    for (const ObjectId id :
         {p.backdrop, p.background, p.title, p.hint, p.facebookLabel, p.facebookMask, p.rightLabel,
          p.rightMask, p.showcaseDim, p.showcasePanel, p.previousLabel, p.previousMask, p.nextLabel,
          p.nextMask, p.hand})
        stage.remove(id);
    for (const ObjectId id : p.endOfGamePieces()) stage.remove(id);
    for (const Slot& s : slots_) {
        stage.remove(s.icon);
        for (const ObjectId id : s.showcasePieces()) stage.remove(id);
    }
    // Cleared only after the loops above have used the ids. Forgetting them means a second call
    // has no old object to remove.
    slots_.clear();
    pieces_ = {};
    carousel_showcaseGameID = 0;
    CAROUSEL_GAMEOVER_SHOWING = false;
}

void Carousel::handleTapEvent(CarouselSettings&, float, float) {}

// Works without a screen: it obeys the mute flag and extension of the latest draw, and before any
// draw it plays the mp3. On the Windows store "carousel/fx_close." becomes
// "carousel/fx_close.ogg".
void Carousel::playFx(const std::string& base) {
    if (!CAROUSEL_MUTE) platform_.audio.play(base + soundExtension_);
}
void Carousel::makeSoundFXbutton() { playFx("carousel/fx_button."); }
void Carousel::makeSoundFXclose() { playFx("carousel/fx_close."); }
void Carousel::makeSoundFXend() { playFx("carousel/fx_end."); }

}  // namespace dv::carousel
