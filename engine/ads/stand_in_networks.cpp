/*
 * Plays the part of each ad network on the desktop by sending that network's own events from the
 * event loop. standInAdNetworks() returns a factory that gives each network its mode and its first
 * creative; dialectOf() supplies the events for each moment. In StandInNetwork, start() and
 * preload() answer after a delay, while show() either fails late or draws an Interstitial, whose
 * taps come back through finish(). The factory and all its networks share one StandInServices.
 * start() has to come first, since events are dropped until there is a listener.
 */
#include "engine/ads/stand_in_networks.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/ads/interstitial.h"

namespace dv {

namespace {

// How long a stand-in takes to answer, like a network fetching over the air.
constexpr std::int64_t kStartAnswerMs = 500;
constexpr std::int64_t kPrepareAnswerMs = 1500;
constexpr std::int64_t kShowFailureMs = 500;

using Events = std::vector<AdEvent>;

// The member pointer picks which text field is filled; the others stay empty, as a listener
// expects from a network that uses only one of them.
AdEvent event(std::string AdEvent::*field, std::string text) {
    AdEvent e;
    e.*field = std::move(text);
    return e;
}
AdEvent response(std::string r, std::string info = {}) {
    AdEvent e = event(&AdEvent::response, std::move(r));
    e.info = std::move(info);
    return e;
}
// The message travels in `response`, with isError set to mark it as a failure and not a
// Chartboost-style answer.
AdEvent error(std::string text) {
    AdEvent e = event(&AdEvent::response, std::move(text));
    e.isError = true;
    return e;
}
AdEvent phase(std::string p) { return event(&AdEvent::phase, std::move(p)); }
AdEvent type(std::string t) { return event(&AdEvent::type, std::move(t)); }
AdEvent value(std::string v) { return event(&AdEvent::value, std::move(v)); }

// What one network says at each moment of its life; an empty list says nothing.
struct Dialect {
    std::string displayName;
    Events started, startFailed;
    Events prepared, prepareFailed;
    Events displayed, clicked, closed, showFailed;
};

// The braces follow the field order of Dialect: display name, started, startFailed, prepared,
// prepareFailed, displayed, clicked, closed, showFailed. A missing or shifted list would send
// events at the wrong moment.
Dialect dialectOf(const std::string& network) {
    if (network == "chartboost")
        return {"Chartboost", {}, {}, {response("cached")},
                {response("failed", "No ad found")}, {response("didDisplay")},
                {response("didClick")}, {response("didClose")},
                {response("failed", "Ad could not be shown")}};
    if (network == "admob")
        return {"AdMob", {}, {}, {phase("loaded")}, {error("No fill")}, {phase("shown")},
                {}, {phase("closed")}, {error("Interstitial not loaded")}};
    // iAd reports nothing but its display (or an error): any other event would
    // read as a second display.
    if (network == "iads")
        return {"iAd", {}, {}, {}, {}, {phase("shown")}, {}, {},
                {error("No ad available")}};
    // Vungle fetches its ads on its own once started; an ad counts when it ends.
    if (network == "vungle")
        return {"Vungle", {type("cachedAdAvailable")}, {}, {}, {}, {type("adStart")}, {},
                {type("adEnd"), type("cachedAdAvailable")}, {error("No cached ad")}};
    // RevMob prepares nothing; its ad counts when clicked or closed.
    if (network == "revmob")
        return {"RevMob", {type("sessionIsStarted")}, {type("sessionNotStarted")}, {}, {},
                {type("adReceived"), type("adDisplayed")}, {type("adClicked")},
                {type("adClosed")}, {type("adNotReceived")}};
    if (network == "adbuddiz")
        return {"AdBuddiz", {}, {}, {value("didCacheAd")}, {}, {value("didShowAd")},
                {value("didClick")}, {value("didHideAd")}, {value("didFailToShowAd")}};
    return {};
}

class StandInNetwork final : public AdNetwork {
public:
    StandInNetwork(std::shared_ptr<StandInServices> services, std::string network,
                   StandInMode mode, std::size_t firstCreative)
        : shared_(std::move(services)),
          services_(*shared_),
          network_(std::move(network)),
          dialect_(dialectOf(network_)),
          mode_(mode),
          nextCreative_(firstCreative),
          view_(services_.stage) {}

    void start(const AdCredentials&, AdEventListener listener) override {
        listener_ = std::move(listener);
        // Only Fail mode leaves the session down; Silent and FailOnShow start normally.
        sessionUp_ = mode_ != StandInMode::Fail;
        answer(kStartAnswerMs, sessionUp_ ? dialect_.started : dialect_.startFailed);
    }

    void resume() override {
        if (listener_) sessionUp_ = mode_ != StandInMode::Fail;
    }

    // Only Fail mode fails here, so FailOnShow and Silent still report a ready ad. A network with
    // an empty list, such as iads, says nothing either way.
    void preload() override {
        answer(kPrepareAnswerMs,
               mode_ == StandInMode::Fail ? dialect_.prepareFailed : dialect_.prepared);
    }

    void show() override {
        // An ad already up is left alone and the second request gets no event, the same outcome as
        // Silent mode.
        if (view_.isUp() || mode_ == StandInMode::Silent) return;
        if (mode_ != StandInMode::Show) {
            // Without a session RevMob answers every show with the session failure.
            const bool noSession = !sessionUp_ && !dialect_.startFailed.empty();
            // For revmob, Fail mode sends sessionNotStarted, while FailOnShow has a session and
            // sends adNotReceived. The other dialects have no startFailed events, so they send
            // showFailed in both modes.
            answer(kShowFailureMs, noSession ? dialect_.startFailed : dialect_.showFailed);
            return;
        }
        // The drawing is handed to the loop, so onScreen() turns true when display() runs, not
        // when it is requested.
        services_.loop.after(0, [this] { display(); });
    }

    bool onScreen() const override { return view_.isUp(); }

private:
    void display() {
        const AdCreative creative = pickCreative();
        services_.log.line("ADS: " + dialect_.displayName + " stand-in shows '" +
                           creative.title + "'");
        Interstitial::Taps taps;
        taps.onClose = [this] { finish(dialect_.closed); };
        // The creative is copied because the tap comes long after display() has returned.
        taps.onPicture = [this, creative] {
            if (!creative.storeUrl.empty()) services_.system.showProductPage(creative.storeUrl);
            // A network without a click event reports the close instead: admob sends phase
            // "closed". For iads both lists are empty, so the tap ends the ad without an event.
            finish(dialect_.clicked.empty() ? dialect_.closed : dialect_.clicked);
        };
        view_.show(creative, dialect_.displayName, std::move(taps));
        // Told after the view is up, so a listener that asks onScreen() gets true.
        tell(dialect_.displayed);
    }

    // A click leaves the ad for the store page, so it closes the ad as well.
    void finish(const Events& events) {
        // Hidden before the events go out, so a listener that reacts to the close finds onScreen()
        // false and can ask for another ad.
        view_.hide();
        tell(events);
    }

    // The list is fetched again for each ad, so it may change between shows. The index only grows
    // and wraps by remainder: starting at 5 with 4 creatives gives entry 1, then 2.
    AdCreative pickCreative() {
        const std::vector<AdCreative> all =
            services_.creatives ? services_.creatives() : std::vector<AdCreative>{};
        // With no source or an empty list, the placeholder has no picture and no store page, so
        // its title fills the panel and a tap just ends the ad.
        if (all.empty()) return AdCreative{"", "Advertisement", ""};
        return all[nextCreative_++ % all.size()];
    }

    void answer(std::int64_t afterMs, Events events) {
        // An empty list means this network is silent at this moment, so no timer is set.
        if (events.empty()) return;
        services_.loop.after(afterMs, [this, events = std::move(events)] { tell(events); });
    }

    void tell(const Events& events) const {
        for (const AdEvent& e : events)
            if (listener_) listener_(e);
    }

    // Members are initialised in this order, and it matters: services_ refers into shared_,
    // dialect_ is looked up from network_, and view_ takes its stage from services_.
    std::shared_ptr<StandInServices> shared_;
    StandInServices& services_;
    std::string network_;
    Dialect dialect_;
    StandInMode mode_;
    std::size_t nextCreative_;
    Interstitial view_;
    AdEventListener listener_;
    bool sessionUp_ = false;
};

const std::vector<std::string>& knownNetworks() {
    // In the order of the usual waterfall, so neighbours in it start at different games.
    static const std::vector<std::string> names{"chartboost", "revmob", "admob",
                                                "adbuddiz",   "vungle", "iads"};
    return names;
}

}  // namespace

StandInMode standInMode(const Settings& settings, const std::string& network, const Logger& log) {
    static const std::map<std::string, StandInMode> modes{{"show", StandInMode::Show},
                                                          {"fail", StandInMode::Fail},
                                                          {"fail-on-show", StandInMode::FailOnShow},
                                                          {"silent", StandInMode::Silent}};
    const std::string key = "ads.simulation." + network;
    // An unset key is the normal case and is not logged, unlike a misspelt value below.
    if (!settings.has(key)) return StandInMode::Show;
    const std::string given = settings.get(key);
    const auto it = modes.find(given);
    if (it != modes.end()) return it->second;
    log.line("ADS: setting " + key + " = \"" + given +
             "\" is not one of show, fail, fail-on-show, silent; using show");
    return StandInMode::Show;
}

// `settings` is held by reference and read each time a network is made, so it must outlive the
// factory. A network keeps the mode it was made with.
AdNetworkFactory standInAdNetworks(StandInServices services, const Settings& settings) {
    auto shared = std::make_shared<StandInServices>(std::move(services));
    return [shared, &settings](const std::string& name) -> std::unique_ptr<AdNetwork> {
        const auto& names = knownNetworks();
        const auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end()) return nullptr;
        // Each network starts at a different game, so two networks show two games.
        const auto first = static_cast<std::size_t>(it - names.begin());
        // The position in the list is the first creative: chartboost starts at 0, admob at 2, iads
        // at 5.
        return std::make_unique<StandInNetwork>(shared, name,
                                                standInMode(settings, name, shared->log), first);
    };
}

}  // namespace dv
