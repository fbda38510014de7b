// The game's requests for an ad, and house news in place of one.
#include <cmath>

#include "services/ads/ads.h"

namespace dv {

void AdEngine::displayAdIfEnoughTimeHasPassed() {
    if (!s_.ENGINE_STARTED) {
        log("ADS: The engines were not started yet.. ");
        return;
    }
    // The clock counts whole seconds, so only the time since the last ad is worked
    // out on it; adding a fractional delay to the epoch seconds first would lose
    // the fraction's digits. The wait left is whole seconds too: a fractional
    // delay ends at the next whole second.
    const std::int64_t elapsed = now() - s_.lastAdShownOn;
    if (static_cast<double>(elapsed) < s_.currentDelayInEffect) {
        const double left = std::ceil(s_.currentDelayInEffect - static_cast<double>(elapsed));
        log("ADS: " + shortestNumber(left) + " second(s) before I can display next ads.");
        return;
    }
    displayAdIfCached();
}

void AdEngine::displayAdIfCached() {
    if (!s_.ENGINE_STARTED) {
        log("ADS: The engines were not started yet.. ");
        return;
    }
    log("ADS: Trying to display an Ad now...");
    // Evaluated in this order on purpose: the news callback is asked whenever a
    // network is in use and the frequency is on, before the unanswered request.
    const bool newsInstead =
        !s_.networkInUse ||
        (s_.QuorvaneNewsFrequency != 0 && s_.isQuorvaneNewsAvailable() &&
         s_.adCountSinceLastQuorvaneNews >= s_.QuorvaneNewsFrequency) ||
        s_.TRYING_TO_SHOW_AD;
    if (!newsInstead) {
        record(*s_.networkInUse)->SHOW_AD();
        return;
    }
    if (!s_.networkInUse) {
        log("ADS: networkInUse is nil... going for news instead");
    } else if (s_.TRYING_TO_SHOW_AD) {
        log("ADS: BAD. Last ad request didn't fire on this network... moving on");
        s_.TRYING_TO_SHOW_AD = false;
        record(*s_.networkInUse)->INITIATED = false;
        shiftToNextNetwork();
    } else {
        log("ADS: " + std::to_string(s_.adCountSinceLastQuorvaneNews) +
            " ads shown since the last house news: house news this time");
    }
    displayNewsIfYouCan();
}

void AdEngine::serveNewsIfFailedAd() {
    log("ADS: serveNewsIfFailedAd: called");
    if (!s_.TRYING_TO_SHOW_AD) return;  // failed while preparing, nothing was asked of the player
    s_.TRYING_TO_SHOW_AD = false;
    displayNewsIfYouCan();
}

void AdEngine::displayNewsIfYouCan() {
    log("ADS: displayNewsIfYouCan: trying... ");
    s_.adCountSinceLastQuorvaneNews = 0;
    if (!s_.isQuorvaneNewsAvailable()) {
        log("ADS: displayNewsIfYouCan: No News available... ");
        return;
    }
    log("ADS: displayNewsIfYouCan: you should see one now..");
    s_.lastAdShownOn = now();
    s_.currentDelayInEffect = s_.delayBetweenAds;
    s_.displayQuorvaneNews();
}

}  // namespace dv
