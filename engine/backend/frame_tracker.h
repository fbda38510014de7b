#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

#include "engine/alerts.h"
#include "engine/animator.h"
#include "engine/stage.h"

namespace dv {

// Whether an image object's picture has no transparent pixel (known once decoded).
using OpaquePicture = std::function<bool(const DisplayObject&)>;

// Position in stage.order() of the lowest object that can be seen: everything below
// the topmost object that covers the whole screen opaquely is hidden by it.
std::size_t firstSeen(const Stage& stage, const OpaquePicture& opaque);

// Decides whether the window needs a new frame: it keeps a fingerprint of what the
// last presented frame showed (every object that can be seen, with every property that
// changes its picture, and the top alert) and compares the current one with it.
// Objects that cannot be seen (hidden, fully transparent, or under an opaque picture
// covering the whole screen) leave the fingerprint alone, so their endless animations
// cost no frames.
class FrameTracker {
public:
    explicit FrameTracker(OpaquePicture opaque) : opaque_(std::move(opaque)) {}

    // Fingerprint of the frame the stage, the alerts and the overlays drawn over them
    // (null ones are not shown) would make now.
    std::uint64_t fingerprint(const Stage& stage, const Alerts& alerts,
                              std::initializer_list<const Stage*> overlays = {}) const;
    // Whether a running animation changes something that can be seen.
    bool animatingSeen(const Animator& animator, const Stage& stage, std::int64_t nowMs) const;

    bool needsFrame(std::uint64_t fingerprint) const { return !shown_ || *shown_ != fingerprint; }
    void presented(std::uint64_t fingerprint) { shown_ = fingerprint; }
    // The window's contents were lost or rescaled (exposed, resized): draw again.
    void invalidate() { shown_.reset(); }

private:
    OpaquePicture opaque_;
    std::optional<std::uint64_t> shown_;
};

}  // namespace dv
