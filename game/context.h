#pragma once
// The context record that ties the game to the build and to the publisher's
// service modules.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/store_pages.h"
#include "game/services_stubs.h"
#include "services/ads/ads.h"
#include "services/carousel/carousel.h"
#include "services/backbone/backbone.h"
#include "services/news/news.h"

namespace dv {

struct GameContext {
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

    // The carousel's settings record, with the module's defaults; the start-up
    // wiring fills it and the server configuration sets its CAROUSEL_ID.
    carousel::CarouselSettings carouselSettings = carousel::carouselSettingsDefautls();
    // The ad engine and its settings record, when ads stay on.
    std::unique_ptr<AdEngine> ads;
    AdsConfigs adsConfigs;
    // The carousel module, created during start-up while useCarousel holds.
    std::unique_ptr<carousel::Carousel> carousel;

    // Call home, the server configuration and content packages (set during start-up
    // while useBackbone holds); backboneInfo is the module's own settings record.
    std::unique_ptr<backbone::Backbone> backbone;
    backbone::BackboneInfo* backboneInfo = nullptr;

    // Installed by the start-up sequence.
    std::function<void(const std::string& version, const std::string& config)>
        processServerConfigurations = [](const std::string&, const std::string&) {};
    std::function<void()> resetCarousel = [] {};
    std::function<void()> processFullGameReset = [] {};

    // House news: the module (set during start-up while useNews holds) and its
    // settings record, which start-up and server configurations fill in.
    std::unique_ptr<news::News> news;
    news::NewsSettings newsSettings = news::newsSettingsDefautls();

    bool isLite() const { return edition == "lite"; }
};

}  // namespace dv
