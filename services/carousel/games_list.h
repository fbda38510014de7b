#pragma once
// The list of the publisher's games that the carousel shows: read from the carousel
// package named by CAROUSEL_ID, or from the list built into the resources.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/store_pages.h"
#include "engine/xml_reader.h"
#include "services/carousel/carousel_settings.h"

namespace dv {
class Files;
class Logger;
struct DeviceInfo;
struct XmlElement;
}  // namespace dv

namespace dv::carousel {

struct CarouselGame {
    std::string title;        // in CAROUSEL_LANG, else English
    std::string description;
    std::string img;          // file name of the 500 x 300 icon
    std::string shortcode;
    bool hasBusiness = false;  // false: the entry names no business type
    bool trial = false;        // comes as a full and a lite edition
    StoreIdentity full, lite;  // store ids of each edition
    // What the display layer loads: "carousel/<img>" for the built-in list, the
    // icon inside the package folder otherwise.
    std::string picture;
};

// Where content packages are unpacked: the caches on the Apple store, else the
// documents. An absent market falls back to the platform's target store.
std::filesystem::path storageDirectory(const Files& files, const DeviceInfo& device,
                                       const CarouselSettings& settings);

// Effective market: MARKET, or the platform's target store when it is absent.
std::string effectiveMarket(const DeviceInfo& device, const CarouselSettings& settings);

// One entry of the index, with the language rule for titles and descriptions.
CarouselGame readGameEntry(const XmlElement& entry, const std::string& lang);

// Whether the entry is the game's own (GAME_SHORTCODE), which is never shown.
bool isOwnEntry(const CarouselGame& game, const CarouselSettings& settings);

// Every entry of the list in file order; unless keepOwnEntry, the game's own entry
// is left out. nullopt when the list cannot be read; the reason is logged.
std::optional<std::vector<CarouselGame>> loadGamesList(const Files& files, const XmlReader& xml,
                                                       const DeviceInfo& device,
                                                       const CarouselSettings& settings,
                                                       const Logger& log,
                                                       bool keepOwnEntry = false);

}  // namespace dv::carousel
