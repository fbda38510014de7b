// The pop-up's pieces: backdrop, frame, picture, headline, text and close button,
// all sliding in together from the left over the same 200 ms.
#include "services/news/news.h"
#include "services/news/news_layout.h"

namespace dv::news {
namespace {

// Puts the pop-up on the stage from a computed layout. buildPieces creates each object at its
// resting place, keeps its id in pieces_ and passes it to slideIn, which moves it aside and
// animates it back; the backdrop alone stays in place and fades. Objects are held by id, so code
// that changes one looks it up on the stage first.
constexpr std::int64_t kSlideMs = 200;
constexpr Color kFrameGrey{204, 204, 204};

Color colourOf(const TextStyle& style) {
    return {static_cast<std::uint8_t>(style.red), static_cast<std::uint8_t>(style.green),
            static_cast<std::uint8_t>(style.blue)};
}

}  // namespace

// The object's current x is taken as its resting place, so call this after positioning and not
// during a slide. With a shift of 1024, an object resting at 512 starts at -512. An id the stage
// does not find is ignored.
void News::slideIn(ObjectId id, float shift) {
    DisplayObject* o = platform_.stage.get(id);
    if (!o) return;
    const float target = o->x;
    o->x = target - shift;
    Tween tween;
    tween.x = target;
    tween.durationMs = kSlideMs;
    platform_.animator().to(id, std::move(tween), platform_.loop.nowMs());
}

ObjectId News::addText(const std::string& text, const std::string& language,
                       const TextStyle& style, const TextBox& box) {
    Stage& stage = platform_.stage;
    const ObjectId id = stage.newTextBox(text, box.left, box.top, box.width, box.height, box.fontSize);
    if (DisplayObject* o = stage.get(id)) {
        o->color = colourOf(style);
        // An empty language leaves the text object's own setting alone.
        if (!language.empty()) o->language = language;
    }
    return id;
}

void News::buildPieces(const NewsSettings& settings, const std::filesystem::path& picture,
                       const PixelSize& pixels) {
    Stage& stage = platform_.stage;
    const PopupLayout l = layoutPopup(settings, article_, pixels);
    const float cx = l.centreX, cy = l.centreY, s = l.scale;
    const float w = l.pictureWidth, h = l.pictureHeight;
    const float shift = settings.WIDTH;  // every piece starts one screen to the left

    pieces_.backdrop = stage.newRect(cx, cy, settings.WIDTH, settings.HEIGHT, Color{0, 0, 0});
    if (DisplayObject* o = stage.get(pieces_.backdrop)) o->alpha = 0.01f;
    // Only alpha is set on this tween, so the backdrop darkens without moving. It covers the whole
    // screen and takes the taps meant for handleTapEventBackground.
    Tween fade;
    fade.alpha = 0.8f;
    fade.durationMs = kSlideMs;
    platform_.animator().to(pieces_.backdrop, std::move(fade), platform_.loop.nowMs());
    stage.setListener(pieces_.backdrop,
                      [this](const TouchEvent& ev) { return handleTapEventBackground(ev); });

    // At the default picture size of 800 by 450 this leaves a border 5 wide on every side.
    pieces_.frame = stage.newRoundedRect(cx, cy, 810, 460, 10, kFrameGrey);
    slideIn(pieces_.frame, shift);

    pieces_.picture = stage.newImage(picture.string(), w, h, cx, cy);
    stage.setListener(pieces_.picture,
                      [this](const TouchEvent& ev) { return handleTapEventImage(ev); });
    slideIn(pieces_.picture, shift);

    // An empty title or description creates no object, and its id in pieces_ is not assigned here.
    if (!article_.title.empty()) {
        pieces_.headline = addText(article_.title, article_.titleLanguage, article_.titleStyle,
                                   l.headline);
        slideIn(pieces_.headline, shift);
    }
    if (!article_.description.empty()) {
        pieces_.text = addText(article_.description, article_.descriptionLanguage,
                               article_.descripStyle, l.text);
        slideIn(pieces_.text, shift);
    }

    // Centred on the picture's top right corner: with the default settings that is x = 512 + 400 =
    // 912 and y = 320 - 225 = 95.
    pieces_.close = stage.newImage(CLOSE_BUTTON_LOCATION, 80 * s, 80 * s, cx + w / 2, cy - h / 2);
    stage.setListener(pieces_.close,
                      [this](const TouchEvent& ev) { return handleTapEventClose(ev); });
    slideIn(pieces_.close, shift);
}

}  // namespace dv::news
