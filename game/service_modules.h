#pragma once
// The publisher's service modules of one game and their settings records. The
// start-up wiring (the *_wiring files and the server configuration) creates and
// connects them; the shell and the rest of the game reach them through the service
// calls of the context only.
#include <memory>

#include "services/ads/ads.h"
#include "services/backbone/backbone.h"
#include "services/carousel/carousel.h"
#include "services/news/news.h"

namespace dv {

struct ServiceModules {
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

    // House news: the module (set during start-up while useNews holds) and its
    // settings record, which start-up and server configurations fill in.
    std::unique_ptr<news::News> news;
    news::NewsSettings newsSettings = news::newsSettingsDefautls();
};

}  // namespace dv
