// The pop-up's pieces: backdrop, frame, picture, headline, text and close button,
// all sliding in together from the left over the same 200 ms.
#include <algorithm>

#include "services/news/news.h"

namespace dv::news {
namespace {

constexpr std::int64_t kSlideMs = 200;
constexpr Color kFrameGrey{204, 204, 204};

// Style numbers are in pixels of the picture as stored, and the picture's width
// turns them into screen units. Both come from the package, so both are held to
// what a screen can show: the scale to a picture between an eighth and eight times
// the width it is shown at, every text to at most a quarter of the screen's height
// and every box and offset to the screen.
constexpr float kSmallestScale = 1.0f / 8, kLargestScale = 8;
constexpr float kSmallestFont = 1;

float pictureScale(float targetWidth, const PixelSize& pixels) {
    return std::clamp(targetWidth / static_cast<float>(pixels.width), kSmallestScale, kLargestScale);
}

float fontOnScreen(float fontsize, float k, float screenHeight) {
    return std::clamp(fontsize * k, kSmallestFont, screenHeight / 4);
}

// An offset from the screen's centre that stays on the screen.
float offsetOnScreen(float v, float k, float screenSide) {
    return std::clamp(v * k, -screenSide / 2, screenSide / 2);
}

float sideOnScreen(float v, float k, float screenSide) {
    return std::clamp(v * k, 0.0f, screenSide);
}

Color colourOf(const TextStyle& style) {
    return {static_cast<std::uint8_t>(style.red), static_cast<std::uint8_t>(style.green),
            static_cast<std::uint8_t>(style.blue)};
}

}  // namespace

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
                       const TextStyle& style, float left, float top, float width, float height,
                       float fontSize) {
    Stage& stage = platform_.stage;
    const ObjectId id = stage.newTextBox(text, left, top, width, height, fontSize);
    if (DisplayObject* o = stage.get(id)) {
        o->color = colourOf(style);
        if (!language.empty()) o->language = language;
    }
    return id;
}

void News::buildPieces(const NewsSettings& settings, const std::filesystem::path& picture,
                       const PixelSize& pixels) {
    Stage& stage = platform_.stage;
    const float cx = settings.WIDTH / 2, cy = settings.HEIGHT / 2;
    const float s = std::min(settings.VISIBLE_WIDTH / settings.WIDTH,
                             settings.VISIBLE_HEIGHT / settings.HEIGHT);
    const float w = settings.TARGET_AD_WIDTH * s, h = settings.TARGET_AD_HEIGHT * s;
    const float k = pictureScale(settings.TARGET_AD_WIDTH, pixels) * s;
    const float shift = settings.WIDTH;  // every piece starts one screen to the left

    pieces_.backdrop = stage.newRect(cx, cy, settings.WIDTH, settings.HEIGHT, Color{0, 0, 0});
    if (DisplayObject* o = stage.get(pieces_.backdrop)) o->alpha = 0.01f;
    Tween fade;
    fade.alpha = 0.8f;
    fade.durationMs = kSlideMs;
    platform_.animator().to(pieces_.backdrop, std::move(fade), platform_.loop.nowMs());
    stage.setListener(pieces_.backdrop,
                      [this](const TouchEvent& ev) { return handleTapEventBackground(ev); });

    pieces_.frame = stage.newRoundedRect(cx, cy, 810, 460, 10, kFrameGrey);
    slideIn(pieces_.frame, shift);

    pieces_.picture = stage.newImage(picture.string(), w, h, cx, cy);
    stage.setListener(pieces_.picture,
                      [this](const TouchEvent& ev) { return handleTapEventImage(ev); });
    slideIn(pieces_.picture, shift);

    if (!article_.title.empty()) {
        const TextStyle& st = article_.titleStyle;
        const float size = fontOnScreen(st.fontsize, k, settings.HEIGHT);
        const float x = offsetOnScreen(st.x, k, settings.WIDTH);
        const float top = cy + offsetOnScreen(st.y, k, settings.HEIGHT) - size / 2;
        const float height = std::max(size * 1.4f, cy + h / 2 - top);
        // The box keeps the same margin x from both edges of the picture, so a
        // headline set right to left sits as far in as one set left to right.
        const float inset = std::clamp(x, 0.0f, w / 2);
        pieces_.headline = addText(article_.title, article_.titleLanguage, st, cx - w / 2 + x, top,
                                   w - 2 * inset, height, size);
        slideIn(pieces_.headline, shift);
    }
    if (!article_.description.empty()) {
        const TextStyle& st = article_.descripStyle;
        const float width = sideOnScreen(st.width, k, settings.WIDTH);
        pieces_.text = addText(article_.description, article_.descriptionLanguage, st,
                               cx + offsetOnScreen(st.x, k, settings.WIDTH) - width / 2,
                               cy + offsetOnScreen(st.y, k, settings.HEIGHT), width,
                               sideOnScreen(st.height, k, settings.HEIGHT),
                               fontOnScreen(st.fontsize, k, settings.HEIGHT));
        slideIn(pieces_.text, shift);
    }

    pieces_.close = stage.newImage(CLOSE_BUTTON_LOCATION, 80 * s, 80 * s, cx + w / 2, cy - h / 2);
    stage.setListener(pieces_.close,
                      [this](const TouchEvent& ev) { return handleTapEventClose(ev); });
    slideIn(pieces_.close, shift);
}

}  // namespace dv::news
