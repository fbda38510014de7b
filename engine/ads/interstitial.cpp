/*
 * Builds a full-screen ad out of stage objects and sorts the touches that land on it. show()
 * clears any earlier ad, then adds backdrop, panel, picture or title, labels and close button, and
 * pins them in that order. The ids kept in objects_ are the whole state: hide() removes by them,
 * and an empty list means no ad is up. The listener sits on the backdrop alone, and onTouch()
 * tells the close corner from the picture by coordinates.
 */
#include "engine/ads/interstitial.h"

namespace dv {

namespace {
constexpr Color kBackdrop{18, 16, 22};
constexpr Color kPanel{58, 44, 36};
constexpr Color kCorner{200, 196, 188};
constexpr Color kCloseFill{36, 34, 40};
constexpr Color kWhite{255, 255, 255};
}  // namespace

bool inInterstitialCloseArea(float x, float y) { return x >= 924 && y <= 100; }

void Interstitial::show(const AdCreative& creative, const std::string& networkName, Taps taps) {
    hide();
    taps_ = std::move(taps);
    const Rect& p = kPictureRect;
    // Stage objects are placed by their centre: 112..912 by 100..580 gives centre (512, 340) and
    // size 800 x 480.
    const float cx = (p.x1 + p.x2) / 2, cy = (p.y1 + p.y2) / 2;
    const float w = p.x2 - p.x1, h = p.y2 - p.y1;

    const ObjectId backdrop = stage_.newRect(kScreenWidth / 2.0f, kScreenHeight / 2.0f,
                                             kScreenWidth, kScreenHeight, kBackdrop);
    stage_.setListener(backdrop, [this](const TouchEvent& ev) { return onTouch(ev); });
    objects_.push_back(backdrop);
    // The panel shows through where a picture is missing, so the ad still reads as one.
    objects_.push_back(stage_.newRect(cx, cy, w, h, kPanel));
    if (!creative.picture.empty()) objects_.push_back(stage_.newImage(creative.picture, w, h, cx, cy));
    else objects_.push_back(stage_.newText(creative.title, cx, cy, 48, true));
    // Without a picture the title already fills the panel, so this caption below it would repeat
    // it.
    if (!creative.title.empty() && !creative.picture.empty())
        objects_.push_back(stage_.newText(creative.title, cx, 612, 26, true));
    objects_.push_back(stage_.newText(networkName, 24, 32, 24, true, TextAlign::Left));
    if (DisplayObject* corner = stage_.get(objects_.back())) corner->color = kCorner;
    objects_.push_back(stage_.newRoundedRect(974, 50, 64, 64, 32, kCloseFill));
    objects_.push_back(stage_.newText("X", 974, 50, 34, true));
    if (DisplayObject* cross = stage_.get(objects_.back())) cross->color = kWhite;
    for (const ObjectId id : objects_) stage_.pinOnTop(id);
}

void Interstitial::hide() {
    for (const ObjectId id : objects_) stage_.remove(id);
    objects_.clear();
}

bool Interstitial::onTouch(const TouchEvent& ev) const {
    // Later phases are swallowed without acting, so one tap runs its handler once.
    if (ev.phase != TouchPhase::Began) return true;
    // Copies: a tap handler hides the ad, which resets taps_.
    if (inInterstitialCloseArea(ev.x, ev.y)) {
        if (const auto close = taps_.onClose) close();
    } else if (kPictureRect.contains(ev.x, ev.y)) {
        if (const auto picture = taps_.onPicture) picture();
    }
    return true;
}

}  // namespace dv
