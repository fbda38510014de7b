#pragma once
// The ad engine's settings record, built by the game and handed to configAdEngine.
#include <functional>
#include <optional>
#include <string>

namespace dv {

// One network's credentials for this build's store. A network counts only when
// its AppID is set (Chartboost also needs AppSignature).
struct AdNetworkSettings {
    std::string AppID;
    std::string AppSignature;  // Chartboost only; a secret, never logged
};

struct AdsConfigs {
    double initialDelay = 50000;  // milliseconds from the start to the first ad
    double ongoingDelay = 50000;  // milliseconds from one ad (or house news) to the next
    // Network names by priority, joined by ">"; "revmod" means RevMob.
    std::string networkPriorityString = "chartboost>iads>revmod>admob>adbuddiz>vungle";
    std::string market;

    std::optional<AdNetworkSettings> chartboost;
    std::optional<AdNetworkSettings> admob;
    std::optional<AdNetworkSettings> iads;
    std::optional<AdNetworkSettings> revmod;  // the RevMob network
    std::optional<AdNetworkSettings> adbuddiz;
    std::optional<AdNetworkSettings> vungle;

    // House news in place of an ad once this many ads were shown; 0 never;
    // absent reads as 0.
    std::optional<int> showNewsEveryXad = 6;

    std::function<bool()> isNewsReadyAndAvailble;
    std::function<void()> displayNews;
    std::function<void(const std::string&)> reportNetworkWarpAround;
};

}  // namespace dv
