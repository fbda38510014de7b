/*
 * Configures the ad networks, keeps their priority list and starts them. Configuration makes a
 * record and an SDK for each usable network, and the list then keeps only names that have a
 * record. configAdEngine must therefore run before startAdEngine, which starts the listed networks
 * and asks the waterfall to choose one. Once started, a new list goes through handOver so that a
 * dropped network does not stay in use. Delays arrive in milliseconds and are kept in seconds, the
 * unit of the device clock.
 */
#include <algorithm>
#include <charconv>

#include "services/ads/ads.h"

namespace dv {

namespace {

constexpr std::size_t kDevlogsKept = 3000;

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, since it would match at every position.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Empty runs are dropped: "a>>b>" split at '>' gives "a" and "b", and an empty text gives no runs.
std::vector<std::string> splitRuns(const std::string& text, char separator) {
    std::vector<std::string> runs;
    std::string run;
    for (const char ch : text) {
        if (ch != separator) {
            run += ch;
        } else if (!run.empty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    if (!run.empty()) runs.push_back(run);
    return runs;
}

bool has(const std::optional<AdNetworkSettings>& s) { return s && !s->AppID.empty(); }

}  // namespace

std::string shortestNumber(double value) {
    char buffer[32];
    // to_chars writes no terminating zero, so the string is built from the range up to `end`.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("ERROR");
}

AdEngine::AdEngine(EventLoop& loop, const Device& device, const Logger& logger,
                   AdNetworkFactory networks)
    : loop_(loop), device_(device), logger_(logger), makeNetwork_(std::move(networks)) {}

bool AdEngine::configAdEngine(const AdsConfigs& settings) {
    s_.initialDelayBetweenAds = settings.initialDelay / 1000;
    s_.delayBetweenAds = settings.ongoingDelay / 1000;
    if (settings.reportNetworkWarpAround) s_.reportNetworkWarpAround = settings.reportNetworkWarpAround;
    s_.market = settings.market;

    const bool apple = s_.market == "apple";
    const std::string& model = device_.info().model;
    const bool iPad = model == "iPad";
    if (apple && !iPad)
        log("ADS: REJECTENG iAds since can only support iPads (you have " + model + ") ");
    configureNetwork("chartboost", settings.chartboost,
                     has(settings.chartboost) && !settings.chartboost->AppSignature.empty());
    configureNetwork("iads", settings.iads, has(settings.iads) && apple && iPad);
    // The setting is called revmod but the record's key is "revmob", the name that the priority
    // list is rewritten to and that listenerFor expects.
    configureNetwork("revmob", settings.revmod, has(settings.revmod));
    configureNetwork("admob", settings.admob, has(settings.admob));
    configureNetwork("adbuddiz", settings.adbuddiz, has(settings.adbuddiz));
    configureNetwork("vungle", settings.vungle,
                     has(settings.vungle) && (apple || s_.market == "google"));

    // An absent callback leaves the current one in place. The state's defaults are callable, so
    // news can be asked for without a null check and simply reads as unavailable.
    if (settings.isNewsReadyAndAvailble) s_.isQuorvaneNewsAvailable = settings.isNewsReadyAndAvailble;
    if (settings.displayNews) s_.displayQuorvaneNews = settings.displayNews;
    s_.QuorvaneNewsFrequency = settings.showNewsEveryXad.value_or(0);

    // Must follow the configureNetwork calls, because names without a record are discarded.
    // Passing true also keeps this first list from triggering a handover.
    reconfigAdsNetworkPriority(settings.networkPriorityString, true);
    return false;
}

void AdEngine::configureNetwork(const std::string& name,
                                const std::optional<AdNetworkSettings>& from, bool usable) {
    // `from` may be empty when the network is not usable, so it is read only past this point.
    if (!usable) return;
    std::unique_ptr<AdNetwork> sdk = makeNetwork_ ? makeNetwork_(name) : nullptr;
    if (!sdk) {
        log("ADS: No SDK for " + name + " on this platform; leaving it out");
        return;
    }
    // The record is created only once an SDK exists; operator[] any earlier would leave an entry
    // that the priority list accepts although nothing can serve it.
    AdNetworkRecord& rec = s_.networks[name];
    rec.AppID = from->AppID;
    rec.AppSignature = from->AppSignature;
    rec.INITIATED = false;
    rec.sdk = std::move(sdk);
}

// The clock is set to now with the initial delay in effect, so the first wait counts from the
// start rather than from zero. The loop walks a copy of the list, which keeps it valid if the list
// changes while a network starts.
void AdEngine::startAdEngine() {
    log("ADS: Firing up all engines and buffer #1 network... FYI console gets messy:\n");
    s_.ENGINE_STARTED = true;
    s_.lastAdShownOn = now();
    s_.currentDelayInEffect = s_.initialDelayBetweenAds;
    // A name listed twice is started once.
    for (const std::string& name : std::vector<std::string>(s_.networkPriorityList))
        if (AdNetworkRecord* rec = record(name); rec && !rec->INITIATED) startNetwork(name);
    shiftToNextNetwork();
}

// The running wait is recognised by its value, so it must be compared before the stored delays are
// overwritten. With 50 and 40 seconds stored and 40 in effect, new values of 60000 and 20000 ms
// make the running wait 20.
void AdEngine::reconfigAdsTimerDelays(double initialMs, double ongoingMs) {
    const double initial = initialMs / 1000;
    const double ongoing = ongoingMs / 1000;
    if (s_.currentDelayInEffect == s_.initialDelayBetweenAds) s_.currentDelayInEffect = initial;
    else if (s_.currentDelayInEffect == s_.delayBetweenAds) s_.currentDelayInEffect = ongoing;
    s_.delayBetweenAds = ongoing;
    s_.initialDelayBetweenAds = initial;
    log("ADS: Delays updated to initial=" + shortestNumber(initial) +
        ", ongoing=" + shortestNumber(ongoing));
}

// Order and repeated names are kept. "iads>revmod" with only RevMob configured becomes a list
// holding just "revmob".
void AdEngine::reconfigAdsNetworkPriority(const std::string& priority, bool initial) {
    s_.networkPriorityList.clear();
    for (const std::string& name : splitRuns(replaceAll(priority, "revmod", "revmob"), '>')) {
        if (s_.networks.count(name) == 0) {
            log("ADS: Discarding network " + name + " (not configured for this build/version)");
            continue;
        }
        s_.networkPriorityList.push_back(name);
    }
    std::string entries;
    for (std::size_t i = 0; i < s_.networkPriorityList.size(); ++i)
        entries += (i ? ", #" : "#") + std::to_string(i + 1) + "->" + s_.networkPriorityList[i];
    log((initial ? "ADS: Setting Networks (initial) " : "ADS: RE-Setting Networks ") + entries);

    // Before the start no network has been chosen, and startAdEngine will choose from this list
    // itself.
    if (!initial && s_.ENGINE_STARTED) handOver();
}

// A network in use that the new list drops would otherwise keep being asked for ads
// until it failed; hand over to the head of the new list instead. One that is still
// listed carries on from its place. A list naming no configured network leaves no
// network in use, so requests go to house news until a later list names one.
void AdEngine::handOver() {
    const auto& list = s_.networkPriorityList;
    if (list.empty()) {
        // With no network in use already, a further empty list changes nothing and logs nothing.
        if (!s_.networkInUse) return;
        log("ADS: no listed network is configured; house news in place of ads until one is");
        s_.networkInUse.reset();
        return;
    }
    if (!s_.networkInUse) {
        // Nothing else would choose a network again; a pending step already will.
        if (pendingShifts_ == 0) shiftToNextNetwork();
        return;
    }
    if (std::find(list.begin(), list.end(), *s_.networkInUse) != list.end()) return;
    log("ADS: " + *s_.networkInUse + " is no longer listed; moving on");
    shiftToNextNetwork();
}

void AdEngine::reconfigAdsNewsFrequency(std::optional<int> frequency) {
    // An absent or negative frequency keeps the current one, which is logged in either case.
    if (frequency && *frequency >= 0) s_.QuorvaneNewsFrequency = *frequency;
    log("ADS: House news frequency is now " + std::to_string(s_.QuorvaneNewsFrequency) +
        " (0 = never in place of an ad)");
}

bool AdEngine::systemEvent(const std::string& type) {
    if (type != "applicationResume") return true;
    AdNetworkRecord* chartboost = record("chartboost");
    if (!chartboost) return true;
    log("ADS: systemEvent: applicationResume ");
    chartboost->sdk->resume();
    return true;
}

std::string AdEngine::interstitialOnScreen() const {
    // The map is walked in name order, so if two networks report being on screen the
    // alphabetically first is returned.
    for (const auto& [name, rec] : s_.networks)
        if (rec.sdk && rec.sdk->onScreen()) return name;
    return "";
}

// Uses find because operator[] would create an empty record for an unknown name, and the priority
// list would then take it as configured.
AdNetworkRecord* AdEngine::record(const std::string& name) {
    const auto it = s_.networks.find(name);
    return it == s_.networks.end() ? nullptr : &it->second;
}

void AdEngine::log(const std::string& text) {
    logger_.line(text);
    // Newest entry first. Only the first 3000 characters of the older text are kept, which bounds
    // the history but may cut its oldest entry in the middle.
    s_.devlogs = "\n" + text + "\n==" + s_.devlogs.substr(0, kDevlogsKept);
}

}  // namespace dv
