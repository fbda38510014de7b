#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "engine/alerts.h"
#include "engine/animator.h"
#include "engine/stage.h"

namespace dv {

// Whether an image object's picture has no transparent pixel (known once decoded).
using OpaquePicture = std::function<bool(const DisplayObject&)>;

// Position in stage.order() of the lowest object that can be seen: everything below
// the topmost object that covers the whole screen opaquely is hidden by it.
std::size_t firstSeen(const Stage& stage, const OpaquePicture& opaque);

// Whether the object paints every pixel of the screen opaquely.
bool coversScreen(const DisplayObject& o, const OpaquePicture& opaque);

// The rectangle of the screen an object's pixels may fall in when drawn.
using DrawnArea = std::function<Rect(const DisplayObject&)>;

// What a frame showed, object by object: the look of each object that can be seen (in
// stacking order, with the area it drew in) and of everything drawn over the stage.
struct FrameContents {
    struct Seen {
        std::uint64_t look;
        Rect area;
    };
    std::vector<Seen> objects;
    std::uint64_t over = 0;  // the top alert and the overlays
};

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
    bool animatingSeen(const Animator& animator, const Stage& stage, std::int64_t nowMs) const {
        return nextSeenChangeMs(animator, stage, nowMs).has_value();
    }
    // When a running animation next changes what can be seen: nowMs while one moves
    // something (every frame then), the next whole point size of a text whose size
    // alone is animated (a pulse changes the picture a few times a second, not every
    // frame), or nothing while no animation is seen.
    std::optional<std::int64_t> nextSeenChangeMs(const Animator& animator, const Stage& stage,
                                                 std::int64_t nowMs) const;

    // When an animation of something that can be seen next starts or ends (-1: none).
    // An animation nobody can see changes no frame; its end runs whenever the loop
    // next catches up, so a host may sleep through it.
    std::int64_t nextSeenEventMs(const Animator& animator, const Stage& stage,
                                 std::int64_t nowMs) const;

    bool needsFrame(std::uint64_t fingerprint) const { return !shown_ || *shown_ != fingerprint; }
    void presented(std::uint64_t fingerprint) {
        shown_ = fingerprint;
        contents_.reset();
    }
    // Also keeps what the frame showed, so the next one can be drawn in part.
    void presented(std::uint64_t fingerprint, FrameContents contents) {
        shown_ = fingerprint;
        contents_ = std::move(contents);
    }
    // The window's contents were lost or rescaled (exposed, resized): draw again.
    void invalidate() {
        shown_.reset();
        contents_.reset();
    }

    // What the frame the stage, the alerts and the overlays would make now shows.
    FrameContents contents(const Stage& stage, const Alerts& alerts,
                           std::initializer_list<const Stage*> overlays, const DrawnArea& area) const;
    // The part of the screen in which `next` differs from the last frame presented with
    // its contents: where each changed object was and where it is now (objects that
    // swapped places in the stacking order count as changed; empty when nothing that
    // shows changed). Nothing, meaning the whole screen, when there is no such frame,
    // objects came or went, or the alert or an overlay changed.
    std::optional<Rect> changedArea(const FrameContents& next) const;

private:
    OpaquePicture opaque_;
    std::optional<std::uint64_t> shown_;
    std::optional<FrameContents> contents_;
};

}  // namespace dv
