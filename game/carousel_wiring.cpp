/*
 * Connects the game to the carousel of more games in both directions. wireCarousel builds the
 * module, gives it texts and callbacks that lead back into the shell, and puts closures into the
 * service calls so that other code can draw, query and tap it. Settings stay in the context's
 * modules record and are handed over with each draw and tap, while texts live inside the module.
 * The end-of-game panel is filled separately by resetCarousel, which wireCarousel installs but
 * does not run.
 */
#include "game/carousel_wiring.h"

#include "game/service_modules.h"
#include "game/shell.h"

namespace dv {

namespace {

void fillStrings(Shell& shell, carousel::CarouselStrings& s) {
    s.STOCK_STRING_MORE_GAMES = shell.getMessage(1106);
    s.STOCK_STRING_MAIN_TITLE = shell.getMessage(1109);
    s.STOCK_STRING_TAP_FOR_INFO = shell.getMessage(1118);
    s.STOCK_STRING_FACEBOOK = shell.getMessage(1110);
    s.STOCK_STRING_RESTART = shell.getMessage(1038);
    s.STOCK_STRING_EXIT = shell.getMessage(1111);
    s.STOCK_STRING_GETFULL = shell.getMessage(1112);
    s.STOCK_STRING_GETLITE = shell.getMessage(1113);
    s.STOCK_STRING_PLAYNEXTPART = shell.getMessage(1114);
    s.STOCK_STRING_READNEXTPART = shell.getMessage(1115);
    s.STOCK_STRING_PREVIOUSGAME = shell.getMessage(1116);
    s.STOCK_STRING_NEXTGAME = shell.getMessage(1117);
}

}  // namespace

// Works with or without a module: the settings are written first, and the texts are then looked up
// through the ids just stored, so changing an id here changes its text too.
void resetCarousel(Shell& shell) {
    GameContext& c = shell.context;
    carousel::CarouselSettings& s = c.modules->carouselSettings;
    s.SHOWCASE_ENDOFGAME_TITLE_ID = 1107;
    s.SHOWCASE_ENDOFGAME_MESSAGE_ID = 345;
    s.SHOWCASE_ENDOFGAME_IMG = "core/screencapture.jpg";
    s.SHOWCASE_ENDOFGAME_BUTTON1_ID = 1025;
    // The service is looked up when the button is pressed, so a rateApp installed after this call
    // is still the one that runs.
    s.SHOWCASE_ENDOFGAME_BUTTON1_FUNC = [&shell] { shell.context.services.rateApp(); };
    s.SHOWCASE_ENDOFGAME_BUTTON2_ID = 1032;
    s.SHOWCASE_ENDOFGAME_BUTTON2_FUNC = [&shell] { shell.context.services.shareOnFacebook(); };
    // With no carousel created there is nowhere to put texts; the settings above are kept all the
    // same.
    if (!c.modules->carousel) return;
    carousel::CarouselStrings& strings = c.modules->carousel->CAROUSEL_STRINGS;
    strings.SHOWCASE_ENDOFGAME_TITLE_STRING = shell.getMessage(s.SHOWCASE_ENDOFGAME_TITLE_ID);
    strings.SHOWCASE_ENDOFGAME_MESSAGE_STRING = shell.getMessage(s.SHOWCASE_ENDOFGAME_MESSAGE_ID);
    strings.SHOWCASE_ENDOFGAME_BUTTON1_STRING = shell.getMessage(s.SHOWCASE_ENDOFGAME_BUTTON1_ID);
    strings.SHOWCASE_ENDOFGAME_BUTTON2_STRING = shell.getMessage(s.SHOWCASE_ENDOFGAME_BUTTON2_ID);
}

void wireCarousel(Shell& shell) {
    GameContext& c = shell.context;
    // This must come first, as the closures below hold a reference to this module. Replacing or
    // destroying it elsewhere would leave them dangling until wireCarousel runs again.
    c.modules->carousel = std::make_unique<carousel::Carousel>(shell.platform);
    carousel::Carousel& module = *c.modules->carousel;
    carousel::CarouselSettings& s = c.modules->carouselSettings;
    s.GAME_SHORTCODE = c.SHORTCODE;
    s.MARKET = c.market;
    s.CAROUSEL_LANG = shell.currentLanguage;
    s.REPORT_CAROUSEL_TAPPED = [&shell](const std::string& code) {
        shell.callHome("carousel_tapped", code);
    };
    module.CAROUSEL_RESTART_FUNC = [&c] { c.processFullGameReset(); };
    // The exit button leaves the game where it was, drawn again.
    module.CAROUSEL_EXIT_FUNC = [&shell] { shell.displayImages(); };
    fillStrings(shell, module.CAROUSEL_STRINGS);
    c.resetCarousel = [&shell] { resetCarousel(shell); };

    ServiceCalls& services = c.services;
    services.isCarouselDisplayedOnScreen = [&module] { return module.isCarouselDisplayedOnScreen(); };
    services.carouselHoverTargets = [&module] { return module.hoverTargets(); };
    services.drawCarousel = [&shell, &module](bool endOfGame, bool exitable) {
        carousel::CarouselSettings& settings = shell.context.modules->carouselSettings;
        // A player who switched the sound off hears nothing from the carousel either.
        settings.IS_GAME_MUTED = !shell.soundOn;
        return module.drawCarousel(settings, endOfGame, exitable);
    };
    // Taps use the same settings record as drawing, so the mute state is the one set by the latest
    // draw.
    services.carouselHandleTapEvent = [&shell, &module](float x, float y) {
        module.handleTapEvent(shell.context.modules->carouselSettings, x, y);
    };
}

}  // namespace dv
