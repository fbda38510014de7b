#pragma once
// An interstitial ad network as the ad engine sees it: start it with the
// publisher's credentials, ask it to prepare an ad, ask it to show one, and hear
// back through its own events. A platform with a network's SDK puts an adapter
// over that SDK behind this interface; the desktop has stand-ins (engine/ads/).
#include <functional>
#include <memory>
#include <string>

namespace dv {

// One event of a network, carrying the fields that network fills. Each network
// speaks its own dialect: Chartboost sets `response` (and `info` on failure); the
// platform's ad library (AdMob, iAd, Vungle) sets `isError` and `phase` or `type`;
// RevMob sets `type`; AdBuddiz sets `value`.
struct AdEvent {
    std::string response;
    std::string info;
    bool isError = false;
    std::string phase;
    std::string type;
    std::string value;
};

using AdEventListener = std::function<void(const AdEvent&)>;

struct AdCredentials {
    std::string appId;
    std::string appSignature;  // a secret of the store account: never logged
    std::string market;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    // Starts the network's SDK; every later event goes to `listener`.
    virtual void start(const AdCredentials& credentials, AdEventListener listener) = 0;
    virtual void preload() = 0;
    virtual void show() = 0;
    // The application came back to the foreground.
    virtual void resume() {}
    // True while this network's interstitial covers the screen.
    virtual bool onScreen() const = 0;
};

// Makes the network of that name ("chartboost", "iads", "revmob", "admob",
// "adbuddiz", "vungle"), or nullptr when the platform has none.
using AdNetworkFactory = std::function<std::unique_ptr<AdNetwork>(const std::string& name)>;

}  // namespace dv
