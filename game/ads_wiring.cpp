/*
 * Chooses ad credentials for the store and device, and connects the ad engine to the rest of the
 * game through callbacks in the context's services. adsConfigsForStore turns the settings into one
 * optional set of credentials per network; wireAds stores the result, which reaches the engine
 * only when configAdEngine is called. The callbacks hold references to the shell or its context,
 * so both must outlive them. holdBackAdEngine replaces a callback that wireAds sets, so it has to
 * run after wireAds.
 */
#include "game/ads_wiring.h"

#include "engine/ads/stand_in_networks.h"
#include "engine/store_pages.h"
#include "game/service_modules.h"
#include "game/shell.h"
#include "services/carousel/games_list.h"

namespace dv {

namespace {

bool onIOS(const DeviceInfo& device) {
    return device.platformName == "iPhone OS" || device.platformName == "iOS";
}

// Which store's credentials a network uses here; "" when it has none here.
std::string storeColumn(const std::string& network, const DeviceInfo& device,
                        const std::string& market) {
    // An Apple device or market settles the answer for every network. Elsewhere the rules differ:
    // with both the device's market and the argument "samsung", chartboost still gets "google"
    // while revmob gets "".
    if (onIOS(device) || market == "apple") return "apple";
    // This looks at the device's market, not the argument, and the two may differ: with "amazon"
    // on the device and "google" as the argument, chartboost and revmob use "amazon" but admob
    // uses "google".
    const bool amazonBuild = device.market == "amazon";
    if (network == "chartboost") return amazonBuild ? "amazon" : "google";
    if (network == "revmob") return amazonBuild ? "amazon" : market == "google" ? "google" : "";
    if (network == "admob") return market == "amazon" ? "amazon" : market == "google" ? "google" : "";
    if (network == "adbuddiz" || network == "vungle") return market == "google" ? "google" : "";
    return "";  // iAd exists on Apple's store only
}

// A missing key and the value NOT_SET both come out empty, so callers have a single case to test.
std::string setting(const Settings& settings, const std::string& key) {
    const std::string v = settings.get(key, "");
    return v == "NOT_SET" ? "" : v;
}

std::optional<AdNetworkSettings> credentials(const Settings& settings, const std::string& network,
                                             const DeviceInfo& device, const std::string& market) {
    const std::string store = storeColumn(network, device, market);
    if (store.empty()) return std::nullopt;
    // Gives keys such as "ads.google.admob.app_id".
    const std::string prefix = "ads." + store + "." + network + ".";
    AdNetworkSettings s{setting(settings, prefix + "app_id"), ""};
    if (network == "chartboost") s.AppSignature = setting(settings, prefix + "app_signature");
    // Only the app id decides whether the network has credentials; a chartboost entry without a
    // signature is still returned, with AppSignature empty.
    if (s.AppID.empty()) return std::nullopt;
    return s;
}

// The carousel's games as interstitials: their icon, name and store page here.
std::vector<AdCreative> carouselGames(const Shell& shell) {
    const GameContext& c = shell.context;
    const Platform& p = shell.platform;
    const auto games = carousel::loadGamesList(p.files, p.xml, p.device.info(), c.modules->carouselSettings, p.log);
    std::vector<AdCreative> out;
    if (!games || games->empty()) {
        // Without a list the ad still names the publisher.
        out.push_back({"", p.settings.get("build.publisher", "") + " games", ""});
        return out;
    }
    for (const carousel::CarouselGame& g : *games) {
        // A trial game is advertised in its free edition.
        const StoreIdentity& edition = g.trial ? g.lite : g.full;
        // A game with no store page for this market stays in the list with an empty link.
        out.push_back({g.picture, g.title, storeProductPage(c.market, edition).value_or("")});
    }
    return out;
}

}  // namespace

AdsConfigs adsConfigsForStore(const Settings& settings, const DeviceInfo& device,
                              const std::string& market) {
    AdsConfigs c;
    c.initialDelay = 50000;
    c.ongoingDelay = 50000;
    c.networkPriorityString = "chartboost>iads>revmod>admob>adbuddiz>vungle";
    c.showNewsEveryXad = 6;
    c.market = market;
    c.chartboost = credentials(settings, "chartboost", device, market);
    c.admob = credentials(settings, "admob", device, market);
    c.iads = credentials(settings, "iads", device, market);
    // The settings keys and storeColumn spell this network "revmob", while the field and the
    // priority string spell it "revmod"; changing one spelling alone would break the lookup.
    c.revmod = credentials(settings, "revmob", device, market);
    c.adbuddiz = credentials(settings, "adbuddiz", device, market);
    c.vungle = credentials(settings, "vungle", device, market);
    return c;
}

void wireAds(Shell& shell) {
    GameContext& c = shell.context;
    Platform& p = shell.platform;
    // Asked at every display: the carousel's list of games may arrive later.
    StandInServices standIns{p.stage, p.loop, p.system, p.log,
                             [&c] { return c.services.publisherGames(); }};
    c.modules->ads = std::make_unique<AdEngine>(p.loop, p.device, p.log,
                                       standInAdNetworks(std::move(standIns), p.settings));
    c.modules->adsConfigs = adsConfigsForStore(p.settings, p.device.info(), c.market);
    // useNews is read at each call and comes first, so the news service is not asked while news is
    // off.
    c.modules->adsConfigs.isNewsReadyAndAvailble = [&c] {
        return c.useNews && c.services.doWeHaveNewsToShow();
    };
    c.modules->adsConfigs.displayNews = [&c] {
        if (c.useNews) c.services.displayNewsNOW();
    };
    c.modules->adsConfigs.reportNetworkWarpAround = [&shell](const std::string& cycle) {
        shell.callHome("ADS_CYCLED", cycle);
    };
    c.services.publisherGames = [&shell] { return carouselGames(shell); };
    // Passes the configuration as it stands at the time of the call, so changes made to adsConfigs
    // before then are included.
    c.services.configAdEngine = [&c] { c.modules->ads->configAdEngine(c.modules->adsConfigs); };
    c.services.startAdEngine = [&c] { c.modules->ads->startAdEngine(); };
    c.services.displayAdIfEnoughTimeHasPassed = [&c] { c.modules->ads->displayAdIfEnoughTimeHasPassed(); };
    c.services.interstitialOnScreen = [&c] { return c.modules->ads->interstitialOnScreen(); };
    c.services.systemEvent = [&c](const std::string& type) { c.modules->ads->systemEvent(type); };
}

void holdBackAdEngine(Shell& shell) {
    // Only starting is replaced: configAdEngine and the other callbacks stay as wired, and a call
    // to start leaves a log line instead.
    shell.context.services.startAdEngine = [&shell] {
        shell.log("ADS: The engines stay off: this run only takes pictures of the game.");
    };
}

}  // namespace dv
