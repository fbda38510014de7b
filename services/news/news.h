#pragma once
// The house-news module: a pop-up over the game with one article of the news
// package (picture, headline, text, close button) that promotes another app and
// opens its store page when the picture is tapped.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/application.h"
#include "engine/image_size.h"
#include "engine/platform.h"
#include "services/news/news_article.h"
#include "services/news/news_settings.h"

namespace dv::news {

struct TextBox;

class News {
public:
    explicit News(Platform& platform);
    ~News();
    News(const News&) = delete;
    News& operator=(const News&) = delete;

    // True while the pop-up is up and until 100 ms after it was removed.
    bool isNewsDisplayedOnScreen() const { return NEWS_DISPLAYED; }
    // A package is set and has an article that does not promote the game itself.
    bool doWeHaveNewsToShow(const NewsSettings& settings);
    // The title screen's display: only when newsSecondsInBetween have passed since
    // lastDisplayTime (seconds since 1970 as decimal text; "" for never). True when
    // it put up the pop-up, or tried to.
    bool displayNewsIfEnoughTimeHasPassed(const NewsSettings& settings,
                                          std::optional<int> articleIndex,
                                          const std::string& lastDisplayTime);
    // Shows an article at once (for the ad engine); leaves the display time alone.
    bool displayNewsNOW(const NewsSettings& settings, std::optional<int> articleIndex);
    // The next article after startIndex (wrapping, startIndex itself last) that
    // does not promote the game, or absent.
    std::optional<int> getNextIndexValidNewsIndex(const NewsSettings& settings, int startIndex);
    // Builds the pop-up for the article (an index out of range picks one at random).
    void renderNews(const NewsSettings& settings, std::optional<int> articleIndex,
                    std::optional<std::int64_t> displayTime);
    // Removes the pop-up; harmless when nothing is up.
    void stopNews();
    // Taps the game passes on while the pop-up is up: its own pieces take theirs.
    void handleTapEvent(const NewsSettings& settings, float x, float y);

    // The pop-up's controls (the close button above the picture), for the
    // window's hover help; empty while nothing is up.
    std::vector<HoverTarget> controls() const;

    // The pieces' touch handlers.
    bool handleTapEventClose(const TouchEvent& ev);
    bool handleTapEventImage(const TouchEvent& ev);
    bool handleTapEventBackground(const TouchEvent& ev);

    // Folder of the news package, and the close-button picture's resource name.
    std::filesystem::path packageDir(const NewsSettings& settings);
    static constexpr const char* CLOSE_BUTTON_LOCATION = "news/closenewsbtn.png";

private:
    void setupCompatibleResources(const NewsSettings& settings);
    std::optional<XmlElement> readIndex(const NewsSettings& settings);
    static bool hasNews(const std::optional<XmlElement>& index, const NewsSettings& settings);
    // renderNews with the index already read.
    void showArticle(const NewsSettings& settings, const std::optional<XmlElement>& index,
                     std::optional<int> articleIndex, std::optional<std::int64_t> displayTime);
    void buildPieces(const NewsSettings& settings, const std::filesystem::path& picture,
                     const PixelSize& pixels);
    void slideIn(ObjectId id, float shift);
    ObjectId addText(const std::string& text, const std::string& language, const TextStyle& style,
                     const TextBox& box);
    void removePieces();
    void openStorePage(const NewsSettings& settings);
    void showNotAvailable(const NewsSettings& settings);
    std::string market(const NewsSettings& settings) const;

    Platform& platform_;
    bool NEWS_DISPLAYED = false;
    bool setUp_ = false;
    std::filesystem::path storageDir_;

    // The article on screen.
    NewsArticle article_;
    const NewsSettings* shownWith_ = nullptr;

    struct Pieces {
        ObjectId backdrop = 0, frame = 0, picture = 0, headline = 0, text = 0, close = 0;
    } pieces_;
    TimerId clearTimer_ = 0;
    // Timers outlive the module when its game is torn down; they check this first.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace dv::news
