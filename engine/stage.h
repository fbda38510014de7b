#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry.h"

namespace dv {

using ObjectId = std::uint32_t;  // 0 is never a valid id

enum class ObjectKind { Image, Text, Rect, RoundedRect };
enum class TextAlign { Left, Center, Right };

enum class TouchPhase { Began, Moved, Ended, Cancelled };
struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;
};
// Returns true when the listener took the touch; false lets it pass to objects below.
using TouchListener = std::function<bool(const TouchEvent&)>;

// One entry of the display list. (x, y) is always the centre; width and height the
// size in points. A single-line text with width 0 is measured by the renderer and
// anchored by `align`: x is its left edge, centre or right edge.
struct DisplayObject {
    ObjectKind kind = ObjectKind::Rect;
    float x = 0, y = 0;
    float width = 0, height = 0;
    float rotation = 0;  // degrees, clockwise
    float alpha = 1;     // 0..1
    Color color{};       // fill of rectangles, colour of texts, tint of images
    bool visible = true;

    std::string file;  // Image: resource-relative picture name

    std::string text;  // Text
    float fontSize = 20;
    bool bold = false;
    bool wrap = false;  // true: wrapped inside the width x height box
    TextAlign align = TextAlign::Center;
    // Message-table code of the text's language ("ar", "th"...): the renderer picks
    // the face, shaping script and direction by it. Empty: the default face.
    // Wrapped texts are drawn smaller where they would overflow their box.
    std::string language;
    float maxWidth = 0;  // > 0: a one-line text wider than this is drawn smaller
    // A one-line text whose glyphs, not its line box, are centred on (x, y): digits
    // that must sit in a frame whatever the ascent and descent of the face.
    bool inkCentred = false;

    float cornerRadius = 0;  // RoundedRect

    TouchListener listener;
};

// The flat display list in stacking order, last = on top. Creating puts an object
// on top. Ids of removed objects simply stop resolving. Finding an object costs
// constant time, and creating, raising, lowering, pinning and removing one costs
// logarithmic time, so building a screen of N pieces, in any order of raising and
// lowering, is about linear.
class Stage {
public:
    ObjectId newImage(std::string file, float width, float height, float cx, float cy);
    // One line of text anchored at (x, y) according to align.
    ObjectId newText(std::string text, float x, float y, float fontSize, bool bold = false,
                     TextAlign align = TextAlign::Center);
    // Text wrapped inside the box whose top-left corner is (left, top).
    ObjectId newTextBox(std::string text, float left, float top, float width, float height,
                        float fontSize, bool bold = false, TextAlign align = TextAlign::Left);
    ObjectId newRect(float cx, float cy, float width, float height, Color fill);
    ObjectId newRoundedRect(float cx, float cy, float width, float height, float radius,
                            Color fill);

    DisplayObject* get(ObjectId id);
    const DisplayObject* get(ObjectId id) const;
    bool exists(ObjectId id) const { return objects_.count(id) != 0; }

    // Whether a lies below b; false when either is unknown.
    bool isBelow(ObjectId a, ObjectId b) const;

    void toFront(ObjectId id);
    void toBack(ObjectId id);
    void remove(ObjectId id);  // harmless for unknown or removed ids
    void setListener(ObjectId id, TouchListener listener);
    // Keeps the object above every unpinned one: objects created or brought to the
    // front later go below it. For layers that must cover the game while they are
    // up, such as an interstitial ad. Pinned objects keep their order among
    // themselves; removing the object unpins it.
    void pinOnTop(ObjectId id);

    // Offers the touch to listeners from the top down; visible objects only.
    // Returns whether one took it.
    bool dispatchTouch(const TouchEvent& ev);
    // Topmost visible object whose bounds contain the point, or 0.
    ObjectId hitTest(float x, float y, bool listenersOnly = false) const;

    // Language given to every text created from now on (DisplayObject::language), so
    // texts keep the face of the language they were written in.
    void setTextLanguage(std::string code) { textLanguage_ = std::move(code); }
    const std::string& textLanguage() const { return textLanguage_; }

    // Every object, bottom first. Made again, in linear time, on the first call after
    // the order changed; the reference stays valid until then.
    const std::vector<ObjectId>& order() const;
    std::size_t size() const { return objects_.size(); }
    void clear();

    // Size used for hit-testing and layout of auto-sized texts; the renderer installs
    // a real measurer, the default estimates from the font size.
    using TextMeasurer = std::function<void(const DisplayObject&, float& w, float& h)>;
    void setTextMeasurer(TextMeasurer m) { measurer_ = std::move(m); }
    // Bounds in virtual points of an object, honouring text anchoring.
    Rect bounds(const DisplayObject& o) const;

private:
    // The stacking order is kept as ranks, higher above: unpinned objects take ranks
    // below kPinnedFloor, pinned ones above it, so a pinned object stays above every
    // unpinned one without any search. Each raise or lowering takes a fresh rank
    // beyond the current top or bottom of its band.
    static constexpr std::int64_t kPinnedFloor = std::int64_t{1} << 61;
    static constexpr std::int64_t kPinnedCentre = std::int64_t{1} << 62;
    struct Slot;
    using Stack = std::map<std::int64_t, Slot>;  // rank -> object
    struct Entry {
        DisplayObject object;
        std::int64_t rank = 0;
        Stack::iterator place;  // its node in the stack
    };
    struct Band {
        std::int64_t top, bottom;
    };

    ObjectId add(DisplayObject obj);
    void rerank(ObjectId id, Entry& entry, std::int64_t rank);
    static bool pinned(const Entry& e) { return e.rank >= kPinnedFloor; }

    // The stack holds each entry's address beside its id, so walking it in stacking
    // order needs no lookups; the map's nodes keep their addresses until erased, and a
    // raise or lowering moves its object's node rather than making a new one.
    struct Slot {
        ObjectId id;
        Entry* entry;
    };
    std::unordered_map<ObjectId, Entry> objects_;
    Stack stack_;
    Band unpinned_{0, 0}, pinned_{kPinnedCentre, kPinnedCentre};
    mutable std::vector<ObjectId> order_;
    mutable bool orderStale_ = false;
    ObjectId nextId_ = 1;
    TextMeasurer measurer_;
    std::string textLanguage_;
};

}  // namespace dv
