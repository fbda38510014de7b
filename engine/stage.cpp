#include "engine/stage.h"

#include <algorithm>

namespace dv {

ObjectId Stage::add(DisplayObject obj) {
    const ObjectId id = nextId_++;
    objects_.emplace(id, std::move(obj));
    order_.insert(unpinnedEnd(), id);
    return id;
}

std::vector<ObjectId>::iterator Stage::unpinnedEnd() {
    if (pinned_.empty()) return order_.end();
    auto it = order_.end();
    while (it != order_.begin() &&
           std::find(pinned_.begin(), pinned_.end(), *(it - 1)) != pinned_.end())
        --it;
    return it;
}

void Stage::pinOnTop(ObjectId id) {
    if (!exists(id)) return;
    if (std::find(pinned_.begin(), pinned_.end(), id) == pinned_.end()) pinned_.push_back(id);
    const auto it = std::find(order_.begin(), order_.end(), id);
    std::rotate(it, it + 1, order_.end());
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
    DisplayObject& o = objects_.at(id);
    o.kind = ObjectKind::RoundedRect;
    o.cornerRadius = radius;
    return id;
}

DisplayObject* Stage::get(ObjectId id) {
    const auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : &it->second;
}

const DisplayObject* Stage::get(ObjectId id) const {
    const auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : &it->second;
}

void Stage::toFront(ObjectId id) {
    if (!exists(id)) return;
    const bool pinned = std::find(pinned_.begin(), pinned_.end(), id) != pinned_.end();
    const auto it = std::find(order_.begin(), order_.end(), id);
    std::rotate(it, it + 1, pinned ? order_.end() : unpinnedEnd());
}

void Stage::toBack(ObjectId id) {
    if (!exists(id)) return;
    const auto it = std::find(order_.begin(), order_.end(), id);
    std::rotate(order_.begin(), it, it + 1);
}

void Stage::remove(ObjectId id) {
    if (objects_.erase(id) == 0) return;
    std::erase(pinned_, id);
    // Removals mostly hit recent objects (the composer's pictures), so search backwards.
    const auto it = std::find(order_.rbegin(), order_.rend(), id);
    order_.erase(std::next(it).base());
}

void Stage::setListener(ObjectId id, TouchListener listener) {
    if (DisplayObject* o = get(id)) o->listener = std::move(listener);
}

void Stage::clear() {
    objects_.clear();
    order_.clear();
    pinned_.clear();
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
        left = o.align == TextAlign::Left    ? o.x
               : o.align == TextAlign::Right ? o.x - w
                                             : o.x - w / 2;
    }
    return Rect{left, o.y - h / 2, left + w, o.y + h / 2};
}

ObjectId Stage::hitTest(float x, float y, bool listenersOnly) const {
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const DisplayObject& o = objects_.at(*it);
        if (!o.visible || (listenersOnly && !o.listener)) continue;
        if (bounds(o).contains(x, y)) return *it;
    }
    return 0;
}

bool Stage::dispatchTouch(const TouchEvent& ev) {
    // Copy the candidates first: a listener may create or remove objects.
    std::vector<ObjectId> candidates;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const DisplayObject& o = objects_.at(*it);
        if (o.visible && o.listener && bounds(o).contains(ev.x, ev.y)) candidates.push_back(*it);
    }
    for (const ObjectId id : candidates) {
        DisplayObject* o = get(id);
        if (!o || !o->listener) continue;
        const TouchListener listener = o->listener;  // survives the object's removal
        if (listener(ev)) return true;
    }
    return false;
}

}  // namespace dv
