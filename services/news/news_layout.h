#pragma once
// Where the pop-up's picture, headline and text go on the screen: arithmetic on the
// settings, the article's style numbers and the picture's size, all of it held to
// sizes a screen can show whatever the package says.
#include "engine/image_size.h"
#include "services/news/news_article.h"
#include "services/news/news_settings.h"

namespace dv::news {

struct TextBox {
    float left = 0, top = 0, width = 0, height = 0, fontSize = 0;
};

struct PopupLayout {
    float centreX = 0, centreY = 0;           // of the screen
    float scale = 1;                          // the visible area's, 1 in this game
    float pictureWidth = 0, pictureHeight = 0;
    TextBox headline, text;
};

// Largest size of a text on the pop-up, as a part of the screen's height.
inline constexpr float kLargestFontShare = 0.25f;
// The picture's width turns style numbers into screen units, held between these.
inline constexpr float kSmallestPictureScale = 1.0f / 8, kLargestPictureScale = 8;

// `picture` is the stored size of the article's picture, both sides at least 1.
PopupLayout layoutPopup(const NewsSettings& settings, const NewsArticle& article,
                        const PixelSize& picture);

}  // namespace dv::news
