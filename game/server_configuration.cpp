// Applying a configuration string from the publisher's server.
#include <charconv>

#include "game/backbone_wiring.h"
#include "services/backbone/server_string.h"
#include "game/game.h"
#include "game/service_modules.h"
#include "game/shell.h"

namespace dv {

namespace {

constexpr std::int64_t kCarouselFetchDelayMs = 15000;

// Returns null for an absent key. The pointer leads into the record and is valid only while the
// record lives, so work that runs later must copy the value.
const std::string* find(const backbone::ServerRecord& r, const std::string& key) {
    const auto it = r.find(key);
    return it == r.end() ? nullptr : &it->second;
}

// The record's numbers passed validation, so they read; a value too long for 64 bits
// was refused there already by its range.
std::int64_t number(const std::string& text) {
    // Starts at 0 because from_chars leaves it untouched when no number can be read.
    std::int64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// A package that is not fetched at all (offline, no server) has had its line from
// the service already; a failure on top would claim that a download was tried.
void logFailure(Shell& shell, const char* what, const std::string& failed, const std::string& message) {
    if (!shell.context.modules->backbone->downloads()) return;
    shell.log(std::string("SERVER CONFIG: Failed to get a new ") + what + " (" + failed + ") : " + message);
}

void applyNews(Shell& shell, const backbone::ServerRecord& r) {
    GameContext& c = shell.context;
    if (const std::string* id = find(r, "NEWSLIST_ID")) {
        if (c.modules->backbone->validateNewsOrCarouselContents(*id)) {
            shell.log("SERVER CONFIG: I already have the news (" + *id + ").");
            c.modules->newsSettings.NEWSLIST_ID = *id;
        } else {
            c.modules->backbone->getNewsOrCarouselContents(
                *c.modules->backboneInfo, *id, *find(r, "NEWSLIST_ID_KEY"),
                [&shell](const std::string& got) {
                    GameContext& ctx = shell.context;
                    shell.log("SERVER CONFIG: NEW News loaded! (" + got + ").");
                    ctx.modules->newsSettings.NEWSLIST_ID = got;
                    ctx.newsNextIndex = -1;
                    ctx.newsLastDisplayDate = "1";
                },
                [&shell](const std::string& message, const std::string& failed) {
                    logFailure(shell, "news", failed, message);
                });
        }
    }
    if (const std::string* delta = find(r, "NEWSLIST_SEC_DELTA"))
        c.modules->newsSettings.newsSecondsInBetween = number(*delta);
}

void applyAds(AdEngine& ads, const backbone::ServerRecord& r) {
    // The values passed validation, so they are within the engine's ranges.
    const std::string* initial = find(r, "AD_FREQUENCY_INITIAL");
    const std::string* ongoing = find(r, "AD_FREQUENCY_ONGOING");
    // Both delays go to the engine in one call, so a record with only one of them changes neither.
    if (initial && ongoing)
        ads.reconfigAdsTimerDelays(static_cast<double>(number(*initial)),
                                   static_cast<double>(number(*ongoing)));
    if (const std::string* list = find(r, "AD_NETWORK_PRILIST")) ads.reconfigAdsNetworkPriority(*list);
    if (const std::string* news = find(r, "AD_FREQUENCY_NEWS"))
        ads.reconfigAdsNewsFrequency(static_cast<int>(number(*news)));
}

void fetchCarousel(Shell& shell, const std::string& id, const std::string& key) {
    GameContext& c = shell.context;
    c.modules->backbone->getNewsOrCarouselContents(
        *c.modules->backboneInfo, id, key,
        [&shell](const std::string& got) {
            shell.log("SERVER CONFIG: NEW Carousel loaded! (" + got + ").");
            shell.context.modules->carouselSettings.CAROUSEL_ID = got;
        },
        [&shell](const std::string& message, const std::string& failed) {
            logFailure(shell, "carousel", failed, message);
        });
}

void applyCarousel(Shell& shell, const backbone::ServerRecord& r) {
    GameContext& c = shell.context;
    const std::string* id = find(r, "CAROUSEL_ID");
    if (!id) return;
    if (c.modules->backbone->validateNewsOrCarouselContents(*id)) {
        shell.log("SERVER CONFIG: I already have the caoursel (" + *id + ").");
        c.modules->carouselSettings.CAROUSEL_ID = *id;
        return;
    }
    // The fetch runs 15 seconds later, when the record no longer exists, so the id and key are
    // copied into the lambda. CAROUSEL_ID_KEY must be present whenever CAROUSEL_ID is.
    shell.platform.loop.after(kCarouselFetchDelayMs,
                              [&shell, id = *id, key = *find(r, "CAROUSEL_ID_KEY")] {
                                  fetchCarousel(shell, id, key);
                              });
}

// The kept configuration itself no longer validates (an earlier build kept one it
// could not save whole, or the key recipe changed): holding on to its version would
// make the game ignore that very version from the server for good, so it goes, and
// the next call home asks for the configuration anew.
void forgetIfKept(Shell& shell, const std::string& versionText, const std::string& config) {
    GameContext& c = shell.context;
    // Both number and text must match, so a bad new configuration cannot displace a good kept one:
    // with #12 kept, an invalid #13 returns here. An unreadable version reads as 0 and cannot
    // match either, as the kept one is not 0 by then.
    if (c.serverConfigVersion == 0 || number(versionText) != c.serverConfigVersion ||
        config != c.serverConfigContent)
        return;
    shell.log("SERVER CONFIG: The kept config #" + versionText +
              " cannot be applied again; forgetting it, so the server sends it anew.");
    // Version, text and the number held in backboneInfo describe one configuration and must change
    // together; the save then carries the change into the next launch.
    c.serverConfigVersion = 0;
    c.serverConfigContent.clear();
    c.modules->backboneInfo->CURRENT_SERVER_CONFIGS = "0";
    saveGame(shell);
}

}  // namespace

void removeUnnamedPackages(Shell& shell) {
    GameContext& c = shell.context;
    // With no configuration in force nothing names a package, and nothing is judged.
    if (!c.useBackbone || !c.modules->backbone || c.serverConfigVersion == 0) return;
    std::vector<std::string> named;
    const backbone::ServerRecord record = backbone::splitServerString(c.serverConfigContent);
    for (const char* key : {"NEWSLIST_ID", "CAROUSEL_ID"})
        if (const std::string* id = find(record, key)) named.push_back(*id);
    c.modules->backbone->removePackagesOtherThan(*c.modules->backboneInfo, named);
}

// Nothing is changed until the whole string has passed validation. The configuration is then
// recorded, handed to each service that is switched on, and saved last, so the save includes
// whatever those steps changed directly.
void processServerConfigurations(Shell& shell, const std::string& versionText,
                                 const std::string& config) {
    GameContext& c = shell.context;
    if (!c.useBackbone || !c.modules->backbone) return;
    shell.log("SERVER CONFIG: Processing server configs.");
    const auto record = c.modules->backbone->parseAndValidateServerData(config, *c.modules->backboneInfo);
    if (!record) {
        shell.log("SERVER CONFIG: I could not validate the server configs. Not keeping them.");
        forgetIfKept(shell, versionText, config);
        return;
    }
    shell.log("SERVER CONFIG: Config #" + record->at("NEW_SERVER_CONFIG") +
              " is validated and CORE configs are within expected thresholds!");
    // The kept version comes from versionText, the same value forgetIfKept compares; the record's
    // own NEW_SERVER_CONFIG is only logged.
    c.serverConfigVersion = number(versionText);
    // The text is kept whole because it becomes one field of the save file, where a comma or
    // control character would cause NULL to be written instead.
    c.serverConfigContent = config;
    c.modules->backboneInfo->CURRENT_SERVER_CONFIGS = std::to_string(c.serverConfigVersion);
    if (c.useNews) applyNews(shell, *record);
    if (c.useAds && c.modules->ads) applyAds(*c.modules->ads, *record);
    if (c.useCarousel) applyCarousel(shell, *record);
    saveGame(shell);
}

}  // namespace dv
