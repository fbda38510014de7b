#pragma once
// One article of a news package's index, as the pop-up shows it.
#include <optional>
#include <string>

#include "engine/xml_reader.h"

namespace dv::news {

// Placement in pixels of the article picture, measured from its centre.
struct TextStyle {
    float x = 0, y = 0, width = 0, height = 0, fontsize = 0;
    int red = 255, green = 255, blue = 255;

    // What a headline or text without its style element (or attribute) gets: a
    // white line near the top, a white box near the bottom of an 800 x 450 picture.
    static TextStyle headline() { return {20, -180, 0, 0, 40, 255, 255, 255}; }
    static TextStyle text() { return {0, 120, 720, 90, 26, 255, 255, 255}; }
};

struct NewsArticle {
    std::string title, description;
    std::string titleLanguage, descriptionLanguage;  // language codes of the two texts
    TextStyle titleStyle = TextStyle::headline(), descripStyle = TextStyle::text();
    std::optional<std::string> img;
    std::optional<std::string> iOSAppId, windowsAppId, nookAppEAN, androidAppPackageName;
    // The promoted app's code: its short code, else its Android package name.
    std::optional<std::string> code;
};

// Entries (articles) of an index, counted from 1.
int articleCount(const XmlElement& index);
const XmlElement* articleAt(const XmlElement& index, int articleIndex);
bool promotesGame(const XmlElement& entry, const std::string& gameShortcode);
// The next index after start (wrapping, start last) of an article that does not
// promote the game, or absent.
std::optional<int> nextArticleNotPromoting(const XmlElement& index, int start,
                                           const std::string& gameShortcode);
// Collects an entry's elements; headline and text in `language`, else English.
NewsArticle readArticle(const XmlElement& entry, const std::string& language);

}  // namespace dv::news
