#pragma once
// The operations of the publisher's service modules that the shell calls. Until
// the modules are wired, every entry does nothing and every query answers "not on
// screen" / "nothing to show", so the start-up sequence and the dispatcher call
// them at their final places already.
#include <functional>
#include <string>
#include <vector>

#include "engine/ads/stand_in_networks.h"
#include "engine/application.h"

namespace dv {

struct ServiceCalls {
    // backbone
    std::function<void(const std::string& primary, const std::string& secondary)> callHome =
        [](const std::string&, const std::string&) {};
    std::function<void(const std::string& secondary)> callHomeInitial = [](const std::string&) {};
    // The version of the stored configuration, told to the module before it is
    // applied again at start-up.
    std::function<void(const std::string& version)> setCurrentServerConfigs =
        [](const std::string&) {};

    // ads
    std::function<void()> configAdEngine = [] {};
    std::function<void()> startAdEngine = [] {};
    std::function<void()> displayAdIfEnoughTimeHasPassed = [] {};
    // The network of the interstitial on screen; "" while none is.
    std::function<std::string()> interstitialOnScreen = [] { return std::string(); };
    // An event of the system (going to the background, coming back) for the ad engine.
    std::function<void(const std::string& type)> systemEvent = [](const std::string&) {};

    // carousel
    std::function<bool()> isCarouselDisplayedOnScreen = [] { return false; };
    std::function<bool(bool endOfGame, bool exitable)> drawCarousel = [](bool, bool) {
        return false;
    };
    std::function<void(float x, float y)> carouselHandleTapEvent = [](float, float) {};
    // Its controls, in the order a tap tries them, while it is on screen.
    std::function<std::vector<HoverTarget>()> carouselHoverTargets = [] {
        return std::vector<HoverTarget>{};
    };

    // news
    std::function<bool()> isNewsDisplayedOnScreen = [] { return false; };
    std::function<void(float x, float y)> newsHandleTapEvent = [](float, float) {};
    std::function<void()> displayNewsIfEnoughTimeHasPassed = [] {};
    // The pop-up's pieces, in the order a tap tries them, while it is on screen.
    std::function<std::vector<HoverTarget>()> newsControls = [] {
        return std::vector<HoverTarget>{};
    };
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
