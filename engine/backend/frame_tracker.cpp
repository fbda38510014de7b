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
    // The exact bits are hashed, so even the smallest change of a value counts.
    void add(float v) { add(std::uint64_t{std::bit_cast<std::uint32_t>(v)}); }
    void add(std::string_view s) {
        // The length goes first so that neighbouring texts cannot run together: "ab", "c" and "a",
        // "bc" hash different input.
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
            // Bold is bit 0, wrap bit 1 and the alignment starts at bit 2: bold, wrapped text with
            // an alignment value of 1 gives 1 + 2 + 4 = 7.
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
    // Counts the entries from the starting point up, drawn or not.
    h.add(std::uint64_t{order.size() - from});
    for (std::size_t i = from; i < order.size(); ++i) {
        const DisplayObject* o = stage.get(order[i]);
        if (o != nullptr && drawn(*o)) addObject(h, *o);
    }
}


void addOver(Hash& h, const Stage& stage, const Alerts& alerts,
             std::initializer_list<const Stage*> overlays) {
    if (const Alert* top = alerts.top()) {
        h.add(top->title);
        h.add(top->message);
        for (const auto& b : top->buttons) h.add(b);
        // The alert's texts are set in the stage's language.
        h.add(stage.textLanguage());
    }
    h.add(std::uint64_t{alerts.count()});
    for (const Stage* overlay : overlays) {
        // Hashing presence keeps an overlay that is shown but empty distinct from a null one.
        h.add(std::uint64_t{overlay != nullptr});
        if (overlay != nullptr) addStage(h, *overlay, 0);
    }
}

Rect unite(const Rect& a, const Rect& b) {
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

bool empty(const Rect& r) { return r.x2 <= r.x1 || r.y2 <= r.y1; }

}  // namespace

// Positions are centres, so an object at x = kScreenWidth / 2 with width kScreenWidth spans
// exactly 0 to kScreenWidth and covers. The edges are computed without rotation, hence a rotated
// object never counts. Without an opaque callback no image covers, only plain rectangles do.
bool coversScreen(const DisplayObject& o, const OpaquePicture& opaque) {
    if (!drawn(o) || o.alpha < 1 || o.rotation != 0) return false;
    if (o.kind != ObjectKind::Rect && o.kind != ObjectKind::Image) return false;
    const bool covers = o.x - o.width / 2 <= 0 && o.y - o.height / 2 <= 0 &&
                        o.x + o.width / 2 >= kScreenWidth && o.y + o.height / 2 >= kScreenHeight;
    if (!covers) return false;
    return o.kind == ObjectKind::Rect || (opaque && opaque(o));
}

std::size_t firstSeen(const Stage& stage, const OpaquePicture& opaque) {
    const auto& order = stage.order();
    // Walks from the top down; testing before the decrement keeps the unsigned index from wrapping
    // below zero. An empty order also gives 0, which is then not a valid position.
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
    addOver(h, stage, alerts, overlays);
    return h.value();
}

FrameContents FrameTracker::contents(const Stage& stage, const Alerts& alerts,
                                     std::initializer_list<const Stage*> overlays,
                                     const DrawnArea& area) const {
    FrameContents c;
    const auto& order = stage.order();
    for (std::size_t i = firstSeen(stage, opaque_); i < order.size(); ++i) {
        const DisplayObject* o = stage.get(order[i]);
        if (o == nullptr || !drawn(*o)) continue;
        Hash look;
        addObject(look, *o);
        c.objects.push_back({look.value(), area(*o)});
    }
    Hash over;
    addOver(over, stage, alerts, overlays);
    c.over = over.value();
    return c;
}

std::optional<Rect> FrameTracker::changedArea(const FrameContents& next) const {
    // Objects are paired by position below, so lists of different length cannot be compared.
    if (!contents_ || contents_->over != next.over ||
        contents_->objects.size() != next.objects.size()) {
        return std::nullopt;
    }
    std::optional<Rect> changed;
    const auto add = [&](const Rect& r) {
        // An empty area is skipped because uniting with it would stretch the result to its corner.
        // An object moving from x 10..20 to 30..40 yields 10..40.
        if (!empty(r)) changed = changed ? unite(*changed, r) : r;
    };
    for (std::size_t i = 0; i < next.objects.size(); ++i) {
        const FrameContents::Seen& was = contents_->objects[i];
        const FrameContents::Seen& is = next.objects[i];
        if (was.look == is.look && was.area == is.area) continue;
        add(was.area);
        add(is.area);
    }
    // An empty rectangle says that nothing changed; returning no value would ask for the whole
    // screen.
    return changed.value_or(Rect{});
}

std::int64_t FrameTracker::nextSeenEventMs(const Animator& animator, const Stage& stage,
                                           std::int64_t nowMs) const {
    if (animator.empty() || stage.order().empty()) return -1;
    const ObjectId lowestSeen = stage.order()[firstSeen(stage, opaque_)];
    return animator.nextEventMs(nowMs, [&](ObjectId target, bool fades) {
        const DisplayObject* o = stage.get(target);
        return o != nullptr && o->visible && (o->alpha > 0 || fades) &&
               !stage.isBelow(target, lowestSeen);
    });
}

std::optional<std::int64_t> FrameTracker::nextSeenChangeMs(const Animator& animator,
                                                           const Stage& stage,
                                                           std::int64_t nowMs) const {
    const auto moving = animator.moving(nowMs);
    if (moving.empty()) return std::nullopt;
    const auto& order = stage.order();
    // Guards the indexing below, since firstSeen returns 0 for an empty order.
    if (order.empty()) return std::nullopt;
    const ObjectId lowestSeen = order[firstSeen(stage, opaque_)];
    std::optional<std::int64_t> next;
    for (const Animator::Moving& m : moving) {
        const DisplayObject* o = stage.get(m.target);
        // A fully transparent target still counts while it fades, because its alpha may be about
        // to rise.
        if (o == nullptr || !o->visible || (o->alpha <= 0 && !m.fades)) continue;
        if (stage.isBelow(m.target, lowestSeen)) continue;
        // A size step already past is moved up to nowMs. With nowMs 1000, a text stepping at 1040
        // gives 1040, but any other seen movement brings the result down to 1000.
        const std::int64_t at = o->kind == ObjectKind::Text && m.sizeStepMs
                                    ? std::max(nowMs, *m.sizeStepMs)
                                    : nowMs;
        next = next ? std::min(*next, at) : at;
    }
    return next;
}

}  // namespace dv
