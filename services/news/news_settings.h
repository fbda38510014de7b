#pragma once
// The settings record of the house-news module. The game keeps one such record in
// its context for the whole run, starting from these defaults, fills in its own
// values and callbacks, and hands it to every operation of the module.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dv::news {

struct NewsSettings {
    // Id of the unpacked news package; "0" or "" means there is no news.
    std::string NEWSLIST_ID = "0";

    // (next article index, display time in seconds since 1970); an absent value
    // leaves the game's stored one unchanged.
    std::function<void(std::optional<int> nextIndex, std::optional<std::int64_t> displayTime)>
        UPDATE_NEWS_FLAGS;
    // The code of the tapped article ("nil" when it has neither a short code nor an
    // Android package name).
    std::function<void(const std::string& code)> REPORT_NEWS_TAPPED;

    // Least number of seconds between two timed displays.
    std::int64_t newsSecondsInBetween = 30;
    // Language code used to pick an article's headline and text.
    std::string NEWS_LANG = "en";
    // Articles promoting this short code are skipped.
    std::string GAME_SHORTCODE;

    float WIDTH = 1024, HEIGHT = 640;
    float VISIBLE_WIDTH = 1024, VISIBLE_HEIGHT = 640;
    // Size of an article picture before scaling.
    float TARGET_AD_WIDTH = 800, TARGET_AD_HEIGHT = 450;

    // The store the build targets; absent means the device's own target store.
    std::optional<std::string> MARKET;

    // The alert for an app that is not in this store.
    std::string NOT_AVAILALBE_TITLE = "Coming soon!";
    std::string NOT_AVAILALBE_DESCIP =
        "This app will be available soon. Keep track of us on Facebook or Twitter.";
    std::string NOT_AVAILALBE_CLOSE = "Close";

    // The publisher's pages offered by that alert.
    std::string FACEBOOK_PAGE;
    std::string TWITTER_PAGE;

    bool hasNewsList() const { return !NEWSLIST_ID.empty() && NEWSLIST_ID != "0"; }
};

// The record the module offers as the game's starting point.
inline NewsSettings newsSettingsDefautls() { return NewsSettings{}; }

}  // namespace dv::news
