// Each network's events sorted into shown, failed or only worth a log line.
#include "services/ads/ads.h"

namespace dv {

// Names are the keys of the network records; one without a branch here is ignored without a log
// line.
void AdEngine::listenerFor(const std::string& name, const AdEvent& event) {
    if (name == "chartboost") listener_chartboost(event);
    else if (name == "admob") listener_admob(event);
    else if (name == "iads") listener_iads(event);
    else if (name == "vungle") listener_vungle(event);
    else if (name == "revmob") listener_revmob(event);
    else if (name == "adbuddiz") listener_adbuddiz(event);
}

// A failure's reason is taken from `info`, because `response` already holds the word "failed".
void AdEngine::listener_chartboost(const AdEvent& e) {
    if (e.response == "didDisplay") handleOutcome("chartboost", Outcome::Shown, "didDisplay ");
    else if (e.response == "failed")
        handleOutcome("chartboost", Outcome::Failed, "FAILED " + e.info);
    else handleOutcome("chartboost", Outcome::Informational, e.response + " ");
}

// The error flag is tested first, so an event that carries it counts as failed whatever its phase
// says.
void AdEngine::listener_admob(const AdEvent& e) {
    if (e.isError) handleOutcome("admob", Outcome::Failed, "FAILED " + e.response);
    else if (e.phase == "shown") handleOutcome("admob", Outcome::Shown, "shown ");
    else handleOutcome("admob", Outcome::Informational, e.phase + " ");
}

// There is no informational case: every event without an error counts as a shown ad. An error also
// clears the started mark.
void AdEngine::listener_iads(const AdEvent& e) {
    if (e.isError) handleOutcome("iads", Outcome::Failed, "FAILED " + e.response, true);
    else handleOutcome("iads", Outcome::Shown, "shown ");
}

// The ad counts as shown when it ends, so the delay to the next one runs from its end.
void AdEngine::listener_vungle(const AdEvent& e) {
    if (e.isError) handleOutcome("vungle", Outcome::Failed, "FAILED " + e.response);
    else if (e.type == "adEnd") handleOutcome("vungle", Outcome::Shown, "adEnd ");
    else handleOutcome("vungle", Outcome::Informational, e.type + " ");
}

// A click or a close is what counts as shown. A failed session clears the started mark, while a
// missing ad leaves the network started and only moves the waterfall on.
void AdEngine::listener_revmob(const AdEvent& e) {
    if (e.type == "adClicked" || e.type == "adClosed")
        handleOutcome("revmob", Outcome::Shown, e.type + " ");
    else if (e.type == "sessionNotStarted")
        handleOutcome("revmob", Outcome::Failed, "SESSION FAILED ", true);
    else if (e.type == "adNotReceived")
        handleOutcome("revmob", Outcome::Failed, "FAILED - adNotReceived ");
    else handleOutcome("revmob", Outcome::Informational, e.type + " ");
}

void AdEngine::listener_adbuddiz(const AdEvent& e) {
    if (e.value == "didShowAd") handleOutcome("adbuddiz", Outcome::Shown, "didShowAd ");
    else if (e.value == "didFailToShowAd")
        handleOutcome("adbuddiz", Outcome::Failed, "FAILED - didFailToShowAd ");
    else handleOutcome("adbuddiz", Outcome::Informational, e.value + " ");
}

// A shown ad closes the open request, counts towards the next house news, restarts the wait with
// the ongoing delay and preloads the following ad. With a frequency of 6, the sixth shown ad
// brings the count to 6, and the next request gives news if some is available. A failure acts on
// the waterfall only when it comes from the network in use.
void AdEngine::handleOutcome(const std::string& network, Outcome outcome, const std::string& word,
                             bool markNotStarted) {
    log("ADS: listener_" + network + ": " + word);
    AdNetworkRecord* rec = record(network);
    if (!rec) return;
    if (outcome == Outcome::Shown) {
        s_.TRYING_TO_SHOW_AD = false;
        ++s_.adCountSinceLastQuorvaneNews;
        s_.lastAdShownOn = now();
        s_.currentDelayInEffect = s_.delayBetweenAds;
        // PRELOAD_AD can still be unset, and calling an empty std::function throws.
        if (rec->PRELOAD_AD) rec->PRELOAD_AD();
    } else if (outcome == Outcome::Failed) {
        // Started again when the waterfall next reaches it.
        if (markNotStarted) rec->INITIATED = false;
        // A late failure from another network must not push the current one out. The started mark
        // is cleared before this return, so it takes effect for that network too.
        if (s_.networkInUse != network) return;
        // Shows news only if a request was open; a failure while preloading goes straight on to
        // the next network.
        serveNewsIfFailedAd();
        shiftToNextNetwork();
    }
}

}  // namespace dv
