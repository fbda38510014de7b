/*
 * Reads entries of the news index into NewsArticle values and finds which article comes next.
 * Article numbers count from 1 here, and articleAt alone turns them into positions in the list of
 * children. readArticle walks an entry once, collecting titles and descriptions through
 * LocalisedText and styles through readStyle, so a missing or bad attribute falls back to a
 * default instead of spoiling the article. Nothing is kept between calls.
 */
#include "services/news/news_article.h"

#include <charconv>
#include <cmath>

namespace dv::news {
namespace {

// A decimal attribute, or `fallback` when it is missing or not a finite number
// ("nan" and "inf" read as numbers but place nothing anywhere).
float number(const XmlElement& e, const char* name, float fallback) {
    const auto it = e.attributes.find(name);
    if (it == e.attributes.end()) return fallback;
    float v = 0;
    const std::string& text = it->second;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A value too large for float, such as "1e99", sets ec and so gives the fallback as well.
    return ec == std::errc{} && std::isfinite(v) ? v : fallback;
}

int component(const XmlElement& e, const char* name, int fallback) {
    const float v = number(e, name, static_cast<float>(fallback));
    // Clamped before the conversion, because converting a float outside int's range is undefined:
    // "300" gives 255, "-5" gives 0, "127.9" gives 127.
    return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v);
}

// Attributes the element leaves out keep the values of `base`.
TextStyle readStyle(const XmlElement& e, const TextStyle& base) {
    // The values go in by position, so this order has to match the fields of TextStyle.
    return {number(e, "x", base.x),
            number(e, "y", base.y),
            number(e, "width", base.width),
            number(e, "height", base.height),
            number(e, "fontsize", base.fontsize),
            component(e, "red", base.red),
            component(e, "green", base.green),
            component(e, "blue", base.blue)};
}

std::optional<std::string> present(const std::string& text) {
    // An empty element counts as missing, so callers need to test only for absence.
    if (text.empty()) return std::nullopt;
    return text;
}

// A text in the wanted language replaces the one chosen so far; English is taken
// only while nothing is chosen; a text without a language never.
struct LocalisedText {
    std::string text, language;
    bool chosen = false;
    void offer(const XmlElement& e, const std::string& wanted) {
        const auto lang = e.attributes.find("lang");
        if (lang == e.attributes.end()) return;
        if (lang->second == wanted || (lang->second == "en" && !chosen)) {
            text = e.value;
            language = lang->second;
            chosen = true;
        }
    }
};

}  // namespace

int articleCount(const XmlElement& index) { return static_cast<int>(index.children.size()); }

const XmlElement* articleAt(const XmlElement& index, int articleIndex) {
    if (articleIndex < 1 || articleIndex > articleCount(index)) return nullptr;
    return &index.children[static_cast<std::size_t>(articleIndex - 1)];
}

bool promotesGame(const XmlElement& entry, const std::string& gameShortcode) {
    // One matching shortcode among several is enough; an entry without a shortcode promotes no
    // game and stays eligible.
    for (const XmlElement* code : entry.childrenNamed("shortcode"))
        if (code->value == gameShortcode) return true;
    return false;
}

std::optional<int> nextArticleNotPromoting(const XmlElement& index, int start,
                                           const std::string& gameShortcode) {
    const int n = articleCount(index);
    for (int step = 1; step <= n; ++step) {
        // With n = 3 and start = 2, steps 1 to 3 give 3, 1, 2, so start itself is tried last.
        // Adding n keeps the result in range when start is negative. An empty index never gets
        // here, so there is no division by 0.
        const int candidate = ((start + step - 1) % n + n) % n + 1;
        if (!promotesGame(*articleAt(index, candidate), gameShortcode)) return candidate;
    }
    return std::nullopt;
}

NewsArticle readArticle(const XmlElement& entry, const std::string& language) {
    NewsArticle a;
    LocalisedText title, description;
    std::string shortcode;
    for (const XmlElement& e : entry.children) {
        if (e.name == "title") title.offer(e, language);
        else if (e.name == "description") description.offer(e, language);
        else if (e.name == "titlestyle") a.titleStyle = readStyle(e, TextStyle::headline());
        else if (e.name == "descripstyle") a.descripStyle = readStyle(e, TextStyle::text());
        else if (e.name == "img") a.img = present(e.value);
        else if (e.name == "iOSAppId") a.iOSAppId = present(e.value);
        else if (e.name == "windowsAppId") a.windowsAppId = present(e.value);
        else if (e.name == "nookAppEAN") a.nookAppEAN = present(e.value);
        else if (e.name == "androidAppPackageName") a.androidAppPackageName = present(e.value);
        else if (e.name == "shortcode") shortcode = e.value;
    }
    a.title = title.text;
    a.titleLanguage = title.language;
    a.description = description.text;
    a.descriptionLanguage = description.language;
    // Chosen after the loop because the package name may follow the shortcode in the entry. With
    // neither, code is absent.
    a.code = shortcode.empty() ? a.androidAppPackageName : present(shortcode);
    return a;
}

}  // namespace dv::news
