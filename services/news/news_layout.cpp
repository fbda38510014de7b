#include "services/news/news_layout.h"

#include <algorithm>

namespace dv::news {
namespace {

constexpr float kSmallestFont = 1;

float fontOnScreen(float fontsize, float k, float screenHeight) {
    return std::clamp(fontsize * k, kSmallestFont, screenHeight * kLargestFontShare);
}

// An offset from the screen's centre that stays on the screen.
float offsetOnScreen(float v, float k, float screenSide) {
    return std::clamp(v * k, -screenSide / 2, screenSide / 2);
}

float sideOnScreen(float v, float k, float screenSide) { return std::clamp(v * k, 0.0f, screenSide); }

}  // namespace

PopupLayout layoutPopup(const NewsSettings& settings, const NewsArticle& article,
                        const PixelSize& picture) {
    PopupLayout l;
    l.centreX = settings.WIDTH / 2;
    l.centreY = settings.HEIGHT / 2;
    l.scale = std::min(settings.VISIBLE_WIDTH / settings.WIDTH,
                       settings.VISIBLE_HEIGHT / settings.HEIGHT);
    l.pictureWidth = settings.TARGET_AD_WIDTH * l.scale;
    l.pictureHeight = settings.TARGET_AD_HEIGHT * l.scale;
    // Style numbers are in pixels of the picture as stored.
    const float f = std::clamp(settings.TARGET_AD_WIDTH / static_cast<float>(picture.width),
                               kSmallestPictureScale, kLargestPictureScale);
    const float k = f * l.scale;

    const TextStyle& title = article.titleStyle;
    TextBox& headline = l.headline;
    headline.fontSize = fontOnScreen(title.fontsize, k, settings.HEIGHT);
    const float x = offsetOnScreen(title.x, k, settings.WIDTH);
    headline.top = l.centreY + offsetOnScreen(title.y, k, settings.HEIGHT) - headline.fontSize / 2;
    headline.height = std::max(headline.fontSize * 1.4f, l.centreY + l.pictureHeight / 2 - headline.top);
    // The box keeps the same margin x from both edges of the picture, so a headline
    // set right to left sits as far in as one set left to right.
    const float inset = std::clamp(x, 0.0f, l.pictureWidth / 2);
    headline.left = l.centreX - l.pictureWidth / 2 + x;
    headline.width = l.pictureWidth - 2 * inset;

    const TextStyle& description = article.descripStyle;
    TextBox& text = l.text;
    text.width = sideOnScreen(description.width, k, settings.WIDTH);
    text.height = sideOnScreen(description.height, k, settings.HEIGHT);
    text.left = l.centreX + offsetOnScreen(description.x, k, settings.WIDTH) - text.width / 2;
    text.top = l.centreY + offsetOnScreen(description.y, k, settings.HEIGHT);
    text.fontSize = fontOnScreen(description.fontsize, k, settings.HEIGHT);
    return l;
}

}  // namespace dv::news
