#pragma once
// The full-screen interstitial a desktop stand-in draws above the game.
#include <functional>
#include <string>
#include <vector>

#include "engine/ads/stand_in_networks.h"
#include "engine/geometry.h"
#include "engine/stage.h"

namespace dv {

class Interstitial {
public:
    struct Taps {
        std::function<void()> onPicture;
        std::function<void()> onClose;
    };
    explicit Interstitial(Stage& stage) : stage_(stage) {}
    Interstitial(const Interstitial&) = delete;
    Interstitial& operator=(const Interstitial&) = delete;

    // The stage may be gone when the owner is destroyed, so nothing is removed then.
    // Draws the ad of `creative` with `networkName` in the top-left corner. Every
    // tap goes to it until hide().
    void show(const AdCreative& creative, const std::string& networkName, Taps taps);
    void hide();
    bool isUp() const { return !objects_.empty(); }

    static constexpr Rect kPictureRect{112, 100, 912, 580};

private:
    bool onTouch(const TouchEvent& ev) const;

    Stage& stage_;
    std::vector<ObjectId> objects_;
    Taps taps_;
};

}  // namespace dv
