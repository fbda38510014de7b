#pragma once
// The game's side of the ad engine: its settings record from the build settings,
// the three callbacks, and the engine's place in the service calls.
#include <string>

#include "engine/device.h"
#include "engine/settings.h"
#include "services/ads/ads_configs.h"

namespace dv {

class Shell;

// The game's ad settings for this store: the delays, priority and news
// frequency of the game, and each network's credentials from the settings
// `ads.<store>.<network>.app_id` (Chartboost also `.app_signature`). A network
// without credentials for this store is left absent.
AdsConfigs adsConfigsForStore(const Settings& settings, const DeviceInfo& device,
                              const std::string& market);

// Creates the engine with the platform's networks, fills the settings record
// with its callbacks and routes the shell's ad calls to the engine.
void wireAds(Shell& shell);

// Service wiring for runs that take pictures of the game (the gallery, the software
// centre's screenshots): the engine is configured but never started, so no
// interstitial ever covers a picture, however long the run takes.
void holdBackAdEngine(Shell& shell);

}  // namespace dv
