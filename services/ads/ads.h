#pragma once
// The ad engine: keeps one ad network in use, walks the priority list when it
// fails (wrapping around to the first, reported once per run), paces ads by a
// minimum time between two, and shows house news in place of every n-th ad and
// of every ad that fails while shown.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ad_network.h"
#include "engine/device.h"
#include "engine/event_loop.h"
#include "engine/logger.h"
#include "services/ads/ads_configs.h"

namespace dv {

// One configured network.
struct AdNetworkRecord {
    std::string AppID;
    std::string AppSignature;
    bool INITIATED = false;
    std::unique_ptr<AdNetwork> sdk;
    std::function<void()> PRELOAD_AD;
    std::function<void()> SHOW_AD;
};

// The engine's state; none of it is saved, every run starts from these values.
struct AdEngineState {
    bool ENGINE_STARTED = false;
    std::map<std::string, AdNetworkRecord> networks;
    std::vector<std::string> networkPriorityList;
    std::optional<std::string> networkInUse;
    bool TRYING_TO_SHOW_AD = false;
    std::function<bool()> isQuorvaneNewsAvailable = [] { return false; };
    std::function<void()> displayQuorvaneNews = [] {};
    int QuorvaneNewsFrequency = 5;
    int adCountSinceLastQuorvaneNews = 0;
    std::function<void(const std::string&)> reportNetworkWarpAround;
    bool wasNetworkWarpAroundReported = false;
    std::int64_t lastAdShownOn = 0;       // whole seconds of the device clock
    double initialDelayBetweenAds = 30;   // seconds
    double delayBetweenAds = 30;          // seconds
    double currentDelayInEffect = 30;     // seconds
    std::string market = "unknown";
    std::string devlogs;
};

class AdEngine {
public:
    // `networks` makes each network's SDK when the network is configured.
    AdEngine(EventLoop& loop, const Device& device, const Logger& logger,
             AdNetworkFactory networks);
    AdEngine(const AdEngine&) = delete;
    AdEngine& operator=(const AdEngine&) = delete;

    bool configAdEngine(const AdsConfigs& settings);
    void startAdEngine();
    void displayAdIfEnoughTimeHasPassed();
    void displayAdIfCached();
    void reconfigAdsTimerDelays(double initialMs, double ongoingMs);
    void reconfigAdsNetworkPriority(const std::string& priority, bool initial = false);
    void reconfigAdsNewsFrequency(std::optional<int> frequency);
    // The platform's application events ("applicationResume", ...); always true.
    bool systemEvent(const std::string& type);

    const AdEngineState& state() const { return s_; }
    // The network whose interstitial covers the screen now, or "".
    std::string interstitialOnScreen() const;

    // The engine's own steps, public so tests can drive the waterfall directly.
    void startNetwork(const std::string& name);
    void shiftToNextNetwork();
    void shiftToNextNetworkNOW();
    void serveNewsIfFailedAd();
    void displayNewsIfYouCan();
    void listener_chartboost(const AdEvent& event);
    void listener_admob(const AdEvent& event);
    void listener_iads(const AdEvent& event);
    void listener_vungle(const AdEvent& event);
    void listener_revmob(const AdEvent& event);
    void listener_adbuddiz(const AdEvent& event);
    void log(const std::string& text);

private:
    enum class Outcome { Shown, Failed, Informational };
    void configureNetwork(const std::string& name, const std::optional<AdNetworkSettings>& from,
                          bool usable);
    void handleOutcome(const std::string& network, Outcome outcome, const std::string& word,
                       bool markNotStarted = false);
    void listenerFor(const std::string& name, const AdEvent& event);
    void handOver();
    AdNetworkRecord* record(const std::string& name);
    std::int64_t now() const { return device_.nowSeconds(); }

    EventLoop& loop_;
    const Device& device_;
    const Logger& logger_;
    AdNetworkFactory makeNetwork_;
    AdEngineState s_;
    int pendingShifts_ = 0;  // steps of the waterfall scheduled and not yet run
};

// Numbers in their shortest decimal form: 40, not 40.0; 12.5 stays 12.5.
std::string shortestNumber(double value);

}  // namespace dv
