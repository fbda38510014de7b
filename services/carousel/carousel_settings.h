#pragma once
// The carousel's settings record and the texts of its screen. The game takes the
// record with these defaults as its carouselSettings and fills it at start-up; the
// server configuration later names a package through CAROUSEL_ID.
#include <functional>
#include <optional>
#include <string>

namespace dv::carousel {

struct CarouselSettings {
    // The end-of-game panel: message ids for the game to look up, the picture and
    // the actions of its two buttons.
    int SHOWCASE_ENDOFGAME_TITLE_ID = 0;
    int SHOWCASE_ENDOFGAME_MESSAGE_ID = 0;
    std::string SHOWCASE_ENDOFGAME_IMG = "core/screencapture.jpg";
    int SHOWCASE_ENDOFGAME_BUTTON1_ID = 0;
    std::function<void()> SHOWCASE_ENDOFGAME_BUTTON1_FUNC;
    int SHOWCASE_ENDOFGAME_BUTTON2_ID = 0;
    std::function<void()> SHOWCASE_ENDOFGAME_BUTTON2_FUNC;

    // Id of the unpacked carousel package; "" or "0" means the built-in list.
    std::string CAROUSEL_ID = "0";
    // Receives the code of a game whose store page was opened.
    std::function<void(const std::string& code)> REPORT_CAROUSEL_TAPPED;
    // The game's own short code; its entry is left out of the list.
    std::string GAME_SHORTCODE;

    float WIDTH = 1024;
    float HEIGHT = 640;
    // The store the build targets; absent means the platform's own target store.
    std::optional<std::string> MARKET;
    // True at a draw: no carousel sounds until the next draw.
    bool IS_GAME_MUTED = false;
    // Language code that picks the names and texts of the games.
    std::string CAROUSEL_LANG = "en";

    // The alert for a game that is not in this store.
    std::string NOT_AVAILALBE_TITLE = "Coming soon!";
    std::string NOT_AVAILALBE_DESCIP =
        "This app will be available soon. Keep track of us on Facebook or Twitter.";
    std::string NOT_AVAILALBE_CLOSE = "Close";

    bool usesBuiltInList() const { return CAROUSEL_ID.empty() || CAROUSEL_ID == "0"; }
};

// The module's defaults, which the game takes as its carouselSettings.
inline CarouselSettings carouselSettingsDefautls() { return {}; }

// Texts of the screen, filled by the game from its message table; "" until then.
struct CarouselStrings {
    std::string STOCK_STRING_MAIN_TITLE;
    std::string STOCK_STRING_TAP_FOR_INFO;
    std::string STOCK_STRING_FACEBOOK;
    std::string STOCK_STRING_RESTART;
    std::string STOCK_STRING_EXIT;
    std::string STOCK_STRING_GETFULL;
    std::string STOCK_STRING_GETLITE;
    std::string STOCK_STRING_PLAYNEXTPART;
    std::string STOCK_STRING_READNEXTPART;
    std::string STOCK_STRING_PREVIOUSGAME;
    std::string STOCK_STRING_NEXTGAME;
    std::string STOCK_STRING_MORE_GAMES;
    std::string SHOWCASE_ENDOFGAME_TITLE_STRING;
    std::string SHOWCASE_ENDOFGAME_MESSAGE_STRING;
    std::string SHOWCASE_ENDOFGAME_BUTTON1_STRING;
    std::string SHOWCASE_ENDOFGAME_BUTTON2_STRING;
};

}  // namespace dv::carousel
