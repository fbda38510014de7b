/*
 * Keeps the display list in two linked containers: objects by id, and a stack sorted by rank whose
 * slots point back at those objects. Creating, raising, lowering and pinning hand out fresh ranks
 * and mark the cached id list stale, so order() rebuilds it on demand. Touches and hit tests walk
 * the stack from the highest rank down. A change to one container must be matched in the other,
 * since an entry holds an iterator into the stack and a slot a pointer to its entry.
 */
#include "engine/stage.h"

namespace dv {

ObjectId Stage::add(DisplayObject obj) {
    const ObjectId id = nextId_++;
    // Map nodes do not move on a rehash, so the address stored in the slot below stays good until
    // the object is erased.
    Entry& entry = objects_.emplace(id, Entry{std::move(obj), 0, {}}).first->second;
    entry.rank = ++unpinned_.top;
    // The new rank is the highest unpinned one, so its place is just before the first pinned node,
    // or at the end when nothing is pinned.
    entry.place = stack_.emplace_hint(stack_.lower_bound(kPinnedFloor), entry.rank, Slot{id, &entry});
    orderStale_ = true;
    return id;
}

// The rank must be one no object holds: the stack's keys are unique, and inserting a taken one
// would leave the node out. Moving the node keeps its slot, and the entry gets the new iterator.
void Stage::rerank(ObjectId, Entry& entry, std::int64_t rank) {
    Stack::node_type node = stack_.extract(entry.place);
    node.key() = rank;
    entry.rank = rank;
    entry.place = stack_.insert(std::move(node)).position;
    orderStale_ = true;
}

void Stage::pinOnTop(ObjectId id) {
    const auto it = objects_.find(id);
    if (it == objects_.end()) return;
    rerank(id, it->second, ++pinned_.top);
}

const std::vector<ObjectId>& Stage::order() const {
    if (orderStale_) {
        order_.clear();
        order_.reserve(stack_.size());
        for (const auto& [rank, slot] : stack_) order_.push_back(slot.id);
        orderStale_ = false;
    }
    return order_;
}

ObjectId Stage::newImage(std::string file, float width, float height, float cx, float cy) {
    DisplayObject o;
    o.kind = ObjectKind::Image;
    o.file = std::move(file);
    o.width = width;
    o.height = height;
    o.x = cx;
    o.y = cy;
    return add(std::move(o));
}

ObjectId Stage::newText(std::string text, float x, float y, float fontSize, bool bold,
                        TextAlign align) {
    DisplayObject o;
    o.kind = ObjectKind::Text;
    o.text = std::move(text);
    o.x = x;
    o.y = y;
    o.fontSize = fontSize;
    o.bold = bold;
    o.align = align;
    o.language = textLanguage_;
    return add(std::move(o));
}

ObjectId Stage::newTextBox(std::string text, float left, float top, float width, float height,
                           float fontSize, bool bold, TextAlign align) {
    DisplayObject o;
    o.kind = ObjectKind::Text;
    o.text = std::move(text);
    o.wrap = true;
    o.width = width;
    o.height = height;
    // Positions are centres, so a box with left 10 and width 100 gets x 60.
    o.x = left + width / 2;
    o.y = top + height / 2;
    o.fontSize = fontSize;
    o.bold = bold;
    o.align = align;
    o.language = textLanguage_;
    return add(std::move(o));
}

ObjectId Stage::newRect(float cx, float cy, float width, float height, Color fill) {
    DisplayObject o;
    o.kind = ObjectKind::Rect;
    o.x = cx;
    o.y = cy;
    o.width = width;
    o.height = height;
    o.color = fill;
    return add(std::move(o));
}

ObjectId Stage::newRoundedRect(float cx, float cy, float width, float height, float radius,
                               Color fill) {
    const ObjectId id = newRect(cx, cy, width, height, fill);
    DisplayObject& o = objects_.at(id).object;
    o.kind = ObjectKind::RoundedRect;
    o.cornerRadius = radius;
    return id;
}

DisplayObject* Stage::get(ObjectId id) {
    const auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : &it->second.object;
}

const DisplayObject* Stage::get(ObjectId id) const {
    const auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : &it->second.object;
}

bool Stage::isBelow(ObjectId a, ObjectId b) const {
    const auto ia = objects_.find(a), ib = objects_.find(b);
    return ia != objects_.end() && ib != objects_.end() && ia->second.rank < ib->second.rank;
}

void Stage::toFront(ObjectId id) {
    const auto it = objects_.find(id);
    if (it == objects_.end()) return;
    Entry& e = it->second;
    Band& band = pinned(e) ? pinned_ : unpinned_;
    // An object already on top keeps its rank, and the cached order stays good. With ranks 1, 2
    // and 3, raising the first gives it 4.
    if (e.rank != band.top) rerank(id, e, ++band.top);
}

// A pinned object goes beneath the other pinned ones only: it stays pinned.
void Stage::toBack(ObjectId id) {
    const auto it = objects_.find(id);
    if (it == objects_.end()) return;
    Entry& e = it->second;
    Band& band = pinned(e) ? pinned_ : unpinned_;
    // The unpinned band starts with bottom 0 and its first object gets rank 1, so the first
    // lowering gives -1.
    if (e.rank != band.bottom) rerank(id, e, --band.bottom);
}

void Stage::remove(ObjectId id) {
    const auto it = objects_.find(id);
    if (it == objects_.end()) return;
    // The stack node goes first, because its iterator lives in the entry erased next.
    stack_.erase(it->second.place);
    objects_.erase(it);
    orderStale_ = true;
}

void Stage::setListener(ObjectId id, TouchListener listener) {
    if (DisplayObject* o = get(id)) o->listener = std::move(listener);
}

// The id counter and both rank bands carry on, so an old id does not come to name a newer object.
void Stage::clear() {
    objects_.clear();
    stack_.clear();
    order_.clear();
    orderStale_ = false;
}

Rect Stage::bounds(const DisplayObject& o) const {
    float w = o.width, h = o.height;
    float left = o.x - w / 2;
    if (o.kind == ObjectKind::Text && !o.wrap) {
        if (measurer_) {
            measurer_(o, w, h);
        } else {
            // Rough estimate until a renderer measures: average glyph ~0.55 em.
            w = 0.55f * o.fontSize * static_cast<float>(o.text.size());
            h = 1.2f * o.fontSize;
        }
        // For a width of 44 at x 100, left alignment spans 100 to 144, right 56 to 100 and centre
        // 78 to 122.
        left = o.align == TextAlign::Left    ? o.x
               : o.align == TextAlign::Right ? o.x - w
                                             : o.x - w / 2;
    }
    return Rect{left, o.y - h / 2, left + w, o.y + h / 2};
}

ObjectId Stage::hitTest(float x, float y, bool listenersOnly) const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        const DisplayObject& o = it->second.entry->object;
        if (!o.visible || (listenersOnly && !o.listener)) continue;
        if (bounds(o).contains(x, y)) return it->second.id;
    }
    return 0;
}

bool Stage::dispatchTouch(const TouchEvent& ev) {
    // Copy the candidates first: a listener may create or remove objects.
    std::vector<ObjectId> candidates;
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        const DisplayObject& o = it->second.entry->object;
        if (o.visible && o.listener && bounds(o).contains(ev.x, ev.y))
            candidates.push_back(it->second.id);
    }
    for (const ObjectId id : candidates) {
        DisplayObject* o = get(id);
        // A listener called earlier in this loop may have removed the object or emptied its
        // listener.
        if (!o || !o->listener) continue;
        const TouchListener listener = o->listener;  // survives the object's removal
        if (listener(ev)) return true;
    }
    return false;
}

}  // namespace dv
