#include "engine/backend/frame_tracker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>

namespace dv {
namespace {

// FNV-1a, fed field by field.
class Hash {
public:
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001b3ull;
        }
    }
    void add(std::uint64_t v) { bytes(&v, sizeof v); }
    void add(float v) { add(std::uint64_t{std::bit_cast<std::uint32_t>(v)}); }
    void add(std::string_view s) {
        add(std::uint64_t{s.size()});
        bytes(s.data(), s.size());
    }
    void add(Color c) { add(std::uint64_t{c.r} << 16 | std::uint64_t{c.g} << 8 | c.b); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

bool drawn(const DisplayObject& o) { return o.visible && o.alpha > 0; }

// Ids are left out: the picture depends on what is drawn in which order, so an object
// rebuilt the same (the help overlay is, every turn) changes nothing.
void addObject(Hash& h, const DisplayObject& o) {
    h.add(static_cast<std::uint64_t>(o.kind));
    for (const float v : {o.x, o.y, o.width, o.height, o.rotation, o.alpha}) h.add(v);
    h.add(o.color);
    switch (o.kind) {
        case ObjectKind::Image:
            h.add(o.file);
            break;
        case ObjectKind::Text:
            h.add(o.text);
            h.add(o.language);
            // Texts are set at whole point sizes: a pulse between sizes changes the
            // picture only when the rounded size does.
            h.add(std::uint64_t(std::lround(o.fontSize)));
            h.add(o.maxWidth);
            h.add(std::uint64_t{o.bold} | std::uint64_t{o.wrap} << 1 |
                  static_cast<std::uint64_t>(o.align) << 2);
            break;
        case ObjectKind::RoundedRect:
            h.add(o.cornerRadius);
            break;
        case ObjectKind::Rect:
            break;
    }
}

void addStage(Hash& h, const Stage& stage, std::size_t from) {
    const auto& order = stage.order();
    h.add(std::uint64_t{order.size() - from});
    for (std::size_t i = from; i < order.size(); ++i) {
        const DisplayObject* o = stage.get(order[i]);
        if (o != nullptr && drawn(*o)) addObject(h, *o);
    }
}

bool coversScreen(const DisplayObject& o, const OpaquePicture& opaque) {
    if (!drawn(o) || o.alpha < 1 || o.rotation != 0) return false;
    if (o.kind != ObjectKind::Rect && o.kind != ObjectKind::Image) return false;
    const bool covers = o.x - o.width / 2 <= 0 && o.y - o.height / 2 <= 0 &&
                        o.x + o.width / 2 >= kScreenWidth && o.y + o.height / 2 >= kScreenHeight;
    if (!covers) return false;
    return o.kind == ObjectKind::Rect || (opaque && opaque(o));
}

}  // namespace

std::size_t firstSeen(const Stage& stage, const OpaquePicture& opaque) {
    const auto& order = stage.order();
    for (std::size_t i = order.size(); i-- > 0;) {
        const DisplayObject* o = stage.get(order[i]);
        if (o != nullptr && coversScreen(*o, opaque)) return i;
    }
    return 0;
}

std::uint64_t FrameTracker::fingerprint(const Stage& stage, const Alerts& alerts,
                                        std::initializer_list<const Stage*> overlays) const {
    Hash h;
    addStage(h, stage, firstSeen(stage, opaque_));
    if (const Alert* top = alerts.top()) {
        h.add(top->title);
        h.add(top->message);
        for (const auto& b : top->buttons) h.add(b);
        // The alert's texts are set in the stage's language.
        h.add(stage.textLanguage());
    }
    h.add(std::uint64_t{alerts.count()});
    for (const Stage* overlay : overlays) {
        h.add(std::uint64_t{overlay != nullptr});
        if (overlay != nullptr) addStage(h, *overlay, 0);
    }
    return h.value();
}

bool FrameTracker::animatingSeen(const Animator& animator, const Stage& stage,
                                 std::int64_t nowMs) const {
    const auto moving = animator.moving(nowMs);
    if (moving.empty()) return false;
    const auto& order = stage.order();
    if (order.empty()) return false;
    const ObjectId lowestSeen = order[firstSeen(stage, opaque_)];
    for (const Animator::Moving& m : moving) {
        const DisplayObject* o = stage.get(m.target);
        if (o == nullptr || !o->visible || (o->alpha <= 0 && !m.fades)) continue;
        if (!stage.isBelow(m.target, lowestSeen)) return true;
    }
    return false;
}

}  // namespace dv
