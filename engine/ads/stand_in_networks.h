#pragma once
// Desktop stand-ins for the ad networks: no network's SDK runs on the desktop, so
// each network gets a stand-in behind the same interface. A stand-in draws a real
// full-screen interstitial above the game (a picture of one of the publisher's
// games, the network's name in a corner, a close button in the top-right corner),
// takes every tap while it is up, opens the game's store page when the picture is
// tapped, and answers with that network's own events when a real one would.
#include <functional>
#include <string>
#include <vector>

#include "engine/ad_network.h"
#include "engine/event_loop.h"
#include "engine/logger.h"
#include "engine/settings.h"
#include "engine/stage.h"
#include "engine/system_services.h"

namespace dv {

// One of the publisher's games, as an interstitial shows it.
struct AdCreative {
    std::string picture;   // resource-relative picture name
    std::string title;
    std::string storeUrl;  // opened when the picture is tapped
};
using AdCreativeSource = std::function<std::vector<AdCreative>()>;

// What a stand-in does, from the setting ads.simulation.<network>.
enum class StandInMode {
    Show,        // prepares and shows every ad
    Fail,        // fails every preparation and every show
    FailOnShow,  // prepares, then fails every show
    Silent,      // prepares, never answers a show
};

struct StandInServices {
    Stage& stage;
    EventLoop& loop;
    SystemServices& system;
    const Logger& log;
    AdCreativeSource creatives;
};

// The mode of a network from `ads.simulation.<network>`: show when unset; an
// unknown value is logged and read as show.
StandInMode standInMode(const Settings& settings, const std::string& network, const Logger& log);

// Makes the stand-in of each known network; nullptr for an unknown name.
AdNetworkFactory standInAdNetworks(StandInServices services, const Settings& settings);

// The close button's touch area: x >= 924 and y <= 100.
bool inInterstitialCloseArea(float x, float y);

}  // namespace dv
