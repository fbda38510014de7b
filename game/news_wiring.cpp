/*
 * Creates the news module and connects it to the game in both directions. Settings and callbacks
 * let the module change the game's news position and report taps, while the service calls let
 * other code reach the module without holding it. The lambdas keep references to the shell, its
 * context and the module, so these must outlive every call made through them.
 */
#include "game/news_wiring.h"

#include "game/service_modules.h"
#include "game/shell.h"

namespace dv {

void wireNews(Shell& shell) {
    GameContext& c = shell.context;
    if (!c.useNews) return;
    c.modules->news = std::make_unique<news::News>(shell.platform);
    news::News& module = *c.modules->news;
    news::NewsSettings& s = c.modules->newsSettings;
    s.MARKET = c.market;
    s.GAME_SHORTCODE = c.SHORTCODE;
    s.NEWS_LANG = shell.currentLanguage;
    s.FACEBOOK_PAGE = shell.platform.settings.get("publisher.facebook_url", "");
    s.TWITTER_PAGE = shell.platform.settings.get("publisher.twitter_url", "");
    // An absent argument leaves its field alone: (3, nullopt) changes only the index. The time is
    // kept as decimal text because newsLastDisplayDate is a text field in the save.
    s.UPDATE_NEWS_FLAGS = [&c](std::optional<int> nextIndex,
                               std::optional<std::int64_t> displayTime) {
        if (nextIndex) c.newsNextIndex = *nextIndex;
        if (displayTime) c.newsLastDisplayDate = std::to_string(*displayTime);
    };
    s.REPORT_NEWS_TAPPED = [&shell](const std::string& code) { shell.callHome("news_tapped", code); };

    ServiceCalls& calls = c.services;
    calls.isNewsDisplayedOnScreen = [&module] { return module.isNewsDisplayedOnScreen(); };
    calls.newsHandleTapEvent = [&module, &s](float x, float y) { module.handleTapEvent(s, x, y); };
    calls.newsControls = [&module] { return module.controls(); };
    calls.displayNewsIfEnoughTimeHasPassed = [&module, &c] {
        module.displayNewsIfEnoughTimeHasPassed(c.modules->newsSettings, c.newsNextIndex,
                                                c.newsLastDisplayDate);
    };
    calls.doWeHaveNewsToShow = [&module, &s] { return module.doWeHaveNewsToShow(s); };
    calls.displayNewsNOW = [&module, &c] {
        return module.displayNewsNOW(c.modules->newsSettings, c.newsNextIndex);
    };
}

}  // namespace dv
