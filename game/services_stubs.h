#pragma once
// The operations of the publisher's service modules that the shell calls. Until
// the modules are wired, every entry does nothing and every query answers "not on
// screen" / "nothing to show", so the start-up sequence and the dispatcher call
// them at their final places already.
#include <functional>
#include <string>
#include <vector>

#include "engine/ads/stand_in_networks.h"

namespace dv {

struct ServiceCalls {
    // backbone
    std::function<void(const std::string& primary, const std::string& secondary)> callHome =
        [](const std::string&, const std::string&) {};
    std::function<void(const std::string& secondary)> callHomeInitial = [](const std::string&) {};

    // ads
    std::function<void()> configAdEngine = [] {};
    std::function<void()> startAdEngine = [] {};
    std::function<void()> displayAdIfEnoughTimeHasPassed = [] {};

    // carousel
    std::function<bool()> isCarouselDisplayedOnScreen = [] { return false; };
    std::function<bool(bool endOfGame, bool exitable)> drawCarousel = [](bool, bool) {
        return false;
    };
    std::function<void(float x, float y)> carouselHandleTapEvent = [](float, float) {};

    // news
    std::function<bool()> isNewsDisplayedOnScreen = [] { return false; };
    std::function<void(float x, float y)> newsHandleTapEvent = [](float, float) {};
    std::function<void()> displayNewsIfEnoughTimeHasPassed = [] {};
    // For the ad engine: whether an article could be shown, and showing one now
    // (with the game's stored next index); true when the pop-up went up.
    std::function<bool()> doWeHaveNewsToShow = [] { return false; };
    std::function<bool()> displayNewsNOW = [] { return false; };

    // The publisher's games (picture, name, store page), for the desktop's
    // stand-in interstitials.
    std::function<std::vector<AdCreative>()> publisherGames = [] {
        return std::vector<AdCreative>{};
    };

    // sharing and store pages
    std::function<void()> shareApp = [] {};
    std::function<void()> shareOnFacebook = [] {};
    std::function<void()> rateApp = [] {};
    std::function<void()> showNextPartStorePage = [] {};
};

}  // namespace dv
