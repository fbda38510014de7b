#pragma once
// The context record that ties the game to the build and to the publisher's
// services. The service modules themselves sit behind `modules`, which only the
// start-up wiring opens (game/service_modules.h); everything else goes through the
// service calls.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/store_pages.h"
#include "game/services_stubs.h"

namespace dv {

struct ServiceModules;

struct GameContext {
    GameContext();
    ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // What the save file was last read as or written with, so that a composition
    // that changed nothing saved writes nothing; nullopt until either happened.
    std::optional<std::string> savedBytes;

    // Build values.
    std::string edition = "lite";
    std::string market = "google";
    int GAMEVERSION = 6;
    std::string SHORTCODE = "qx.dv1";

    // Saved with the game; a full reset leaves them alone.
    std::int64_t serverConfigVersion = 0;
    std::string serverConfigContent;
    int newsNextIndex = -1;
    std::string newsLastDisplayDate;

    // Service switches, decided once at start-up.
    bool useBackbone = true;
    bool useCarousel = true;
    bool useNews = true;
    bool useAds = true;

    StoreIdentity gameStoreIdentity;
    StoreIdentity nextPartStoreIdentity;

    ServiceCalls services;
    // The module instances and their settings records; never null.
    std::unique_ptr<ServiceModules> modules;

    // Installed by the start-up sequence.
    std::function<void(const std::string& version, const std::string& config)>
        processServerConfigurations = [](const std::string&, const std::string&) {};
    std::function<void()> resetCarousel = [] {};
    std::function<void()> processFullGameReset = [] {};

    bool isLite() const { return edition == "lite"; }
};

}  // namespace dv
