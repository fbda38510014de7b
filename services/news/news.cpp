/*
 * Decides whether a house-news pop-up may go up, puts one article of the unpacked package on the
 * stage, and answers taps on it. The display calls read the package's index once and pass it to
 * showArticle, which picks and checks the article, builds the pieces and reports the next index to
 * the game. The chosen article and a pointer to its settings stay in the object, because a later
 * tap on the picture needs both to find the store page. Closing removes the pieces at once but
 * clears the displayed flag through a timer, which a new pop-up has to cancel.
 */
#include "services/news/news.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/log_text.h"
#include "engine/picture_limits.h"
#include "engine/store_pages.h"

namespace dv::news {
namespace {

// For this long after closing, isNewsDisplayedOnScreen() still answers true, unless a new
// showArticle cancels the clear.
constexpr std::int64_t kClearDelayMs = 100;

// No slash or backslash passes, so an accepted name stays directly inside the folder it is joined
// to. "." and ".." are refused by hand because their characters would pass when dots are allowed,
// and "" because all_of is true for an empty range.
bool isPlainName(const std::string& s, bool allowDots) {
    if (s.empty() || s == "." || s == "..") return false;
    return std::all_of(s.begin(), s.end(), [allowDots](char ch) {
        // std::isalnum is undefined for negative values, which a plain char gives for bytes above
        // 127 where char is signed.
        const auto c = static_cast<unsigned char>(ch);
        return std::isalnum(c) || (allowDots && (c == '.' || c == '_' || c == '-'));
    });
}

// Seconds since 1970 from the stored text ("1767225600" or "1767225600.5").
std::optional<std::int64_t> parseSeconds(const std::string& text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be consumed: "1767225600x" parses up to the x, so end falls short and
    // the result is absent instead of a partly read number.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return static_cast<std::int64_t>(std::floor(v));
}

std::string indexText(std::optional<int> index) {
    return index ? std::to_string(*index) : std::string("none");
}

// A store id from the package that cannot safely go into an address counts as
// missing, so the app reads as not available in this store.
void dropMalformed(std::optional<std::string>& id, Logger& log) {
    if (id && !isPlainStoreId(*id)) {
        log.line("NEWS: ignoring a malformed store id in the news package");
        id.reset();
    }
}

}  // namespace

// Only the reference is stored. The storage folder has to wait for the first operation, because it
// depends on the market in the settings.
News::News(Platform& platform) : platform_(platform) {}

// The platform may already be gone when the game is torn down (the program's
// backend ends its session before the game object goes), so nothing of it is
// touched here.
News::~News() = default;

std::string News::market(const NewsSettings& settings) const {
    return settings.MARKET ? *settings.MARKET : platform_.device.info().market;
}

// The first call fixes the folder for the life of the object; a MARKET changed afterwards affects
// store pages but no longer moves the package folder.
void News::setupCompatibleResources(const NewsSettings& settings) {
    if (setUp_) return;
    setUp_ = true;
    storageDir_ = market(settings) == "apple" ? platform_.files.cachesDir()
                                              : platform_.files.documentsDir();
}

// Runs the setup itself, since an unset storageDir_ would make the result a path relative to the
// working directory.
std::filesystem::path News::packageDir(const NewsSettings& settings) {
    setupCompatibleResources(settings);
    return storageDir_ / settings.NEWSLIST_ID;
}

// Nothing here keeps the result, so each call asks for the file again. The display methods
// therefore read once and hand the index on, which keeps the check and the display on the same
// articles.
std::optional<XmlElement> News::readIndex(const NewsSettings& settings) {
    // Package ids are letters and digits; anything else never names a folder here.
    if (!settings.hasNewsList() || !isPlainName(settings.NEWSLIST_ID, false)) return std::nullopt;
    return platform_.xml.readFile(packageDir(settings) / "index.xml");
}

bool News::doWeHaveNewsToShow(const NewsSettings& settings) {
    setupCompatibleResources(settings);
    return hasNews(readIndex(settings), settings);
}

// The start of 1 does not matter to the answer: the search wraps and tries the start itself last,
// so every article is considered, even a single one.
bool News::hasNews(const std::optional<XmlElement>& index, const NewsSettings& settings) {
    return index && nextArticleNotPromoting(*index, 1, settings.GAME_SHORTCODE).has_value();
}

std::optional<int> News::getNextIndexValidNewsIndex(const NewsSettings& settings,
                                                    int startIndex) {
    const auto index = readIndex(settings);
    if (!index) return std::nullopt;
    return nextArticleNotPromoting(*index, startIndex, settings.GAME_SHORTCODE);
}

// With a last display at 1000 and 30 seconds between, due is 1030: at 1029 one second is still
// required, at 1030 the article goes up. True means that showArticle was called; it may still have
// refused the article, which isNewsDisplayedOnScreen() tells.
bool News::displayNewsIfEnoughTimeHasPassed(const NewsSettings& settings,
                                            std::optional<int> articleIndex,
                                            const std::string& lastDisplayTime) {
    // One reading of the index serves the whole display.
    setupCompatibleResources(settings);
    const auto index = readIndex(settings);
    if (!hasNews(index, settings)) {
        platform_.log.line("NEWS: I don't have news even though it is time!");
        return false;
    }
    std::optional<std::int64_t> last = parseSeconds(lastDisplayTime);
    if (!last) {
        last = 1;
        // The absent index leaves the game's stored one alone. A last time of 1 puts due in 1970,
        // so with the default interval the display goes ahead in this same call.
        if (settings.UPDATE_NEWS_FLAGS) settings.UPDATE_NEWS_FLAGS(std::nullopt, 1);
        platform_.log.line("NEWS: setting initial date 1");
    }
    const std::int64_t now = platform_.device.nowSeconds();
    const std::int64_t due = *last + settings.newsSecondsInBetween;
    if (now < due) {
        platform_.log.line("NEWS: not enough time has passed; " + std::to_string(due - now) +
                           " seconds are still required.");
        return false;
    }
    platform_.log.line("NEWS: Showing news as enough time has passed @ index " +
                       indexText(articleIndex));
    showArticle(settings, index, articleIndex, now);
    return true;
}

bool News::displayNewsNOW(const NewsSettings& settings, std::optional<int> articleIndex) {
    setupCompatibleResources(settings);
    const auto index = readIndex(settings);
    if (!hasNews(index, settings)) {
        platform_.log.line("NEWS: I don't have news to force up!");
        return false;
    }
    platform_.log.line("NEWS: Force news now @ index " + indexText(articleIndex) + " ");
    // The absent time keeps this display from delaying the next timed one.
    showArticle(settings, index, articleIndex, std::nullopt);
    return true;
}

// Unlike the two display methods, this makes no check for news first, so a pop-up already up is
// removed even when there turns out to be nothing to show.
void News::renderNews(const NewsSettings& settings, std::optional<int> articleIndex,
                      std::optional<std::int64_t> displayTime) {
    showArticle(settings, readIndex(settings), articleIndex, displayTime);
}

// Every early return sets the flag back to false and skips UPDATE_NEWS_FLAGS, so a refused article
// leaves the game's stored index and time as they were.
void News::showArticle(const NewsSettings& settings, const std::optional<XmlElement>& index,
                       std::optional<int> articleIndex, std::optional<std::int64_t> displayTime) {
    // A pop-up already up gives way to the new one, and a pending clear of the
    // flag must not end the new one early.
    removePieces();
    platform_.loop.cancel(clearTimer_);
    NEWS_DISPLAYED = true;

    const int count = index ? articleCount(*index) : 0;
    if (count == 0) {
        NEWS_DISPLAYED = false;
        return;
    }
    // A usable index is taken as given, even if that article promotes the game itself. Otherwise a
    // random start is drawn: with 5 articles and a start of 3, the order tried is 4, 5, 1, 2, 3.
    if (!articleIndex || *articleIndex < 1 || *articleIndex > count)
        articleIndex = nextArticleNotPromoting(*index, platform_.device.randomInt(1, count),
                                               settings.GAME_SHORTCODE);
    if (!articleIndex) {
        NEWS_DISPLAYED = false;
        return;
    }

    article_ = readArticle(*articleAt(*index, *articleIndex), settings.NEWS_LANG);
    if (!article_.img) {
        platform_.log.line("NEWS: INVALID news article: no image! not displaying anything then!");
        NEWS_DISPLAYED = false;
        return;
    }
    // Dots are allowed here for the file extension; "a.png" passes while "x/a.png" does not.
    if (!isPlainName(*article_.img, true)) {
        platform_.log.line("NEWS: INVALID news article: bad image name! not displaying anything then!");
        NEWS_DISPLAYED = false;
        return;
    }
    for (auto* id : {&article_.iOSAppId, &article_.windowsAppId, &article_.nookAppEAN,
                     &article_.androidAppPackageName})
        dropMalformed(*id, platform_.log);

    // The picture is judged by the size its header declares before anything
    // decodes it, and its width scales every style number of the article.
    const std::filesystem::path picture = packageDir(settings) / *article_.img;
    std::string why;
    const auto header = checkPicture(picture, pictureLimits(platform_.settings), &why);
    if (!header) {
        platform_.log.line("NEWS: INVALID news article: picture " + loggedName(*article_.img) + " refused, " +
                           why + "! not displaying anything then!");
        NEWS_DISPLAYED = false;
        return;
    }

    // The pointer is kept, not a copy, so the settings record must outlive the pop-up.
    shownWith_ = &settings;
    buildPieces(settings, picture, header->size);
    // The search starts from the article just shown, so showing the last of 3 stores 1 if that one
    // does not promote the game. When no other article qualifies, the same index comes back.
    if (settings.UPDATE_NEWS_FLAGS)
        settings.UPDATE_NEWS_FLAGS(
            nextArticleNotPromoting(*index, *articleIndex, settings.GAME_SHORTCODE), displayTime);
}

// Zeroed ids keep a later call from removing an object by a stale id.
void News::removePieces() {
    for (ObjectId* id : {&pieces_.backdrop, &pieces_.frame, &pieces_.picture, &pieces_.headline,
                         &pieces_.text, &pieces_.close}) {
        platform_.stage.remove(*id);
        *id = 0;
    }
}

void News::stopNews() {
    removePieces();
    platform_.loop.cancel(clearTimer_);
    // The callback holds a weak_ptr because a shared_ptr copy would keep the count above zero, and
    // expired() could then never report that the module is gone. Cancelling first leaves one
    // pending clear, counted from the latest call.
    clearTimer_ = platform_.loop.after(kClearDelayMs, [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;  // the module went with its game
        clearTimer_ = 0;
        NEWS_DISPLAYED = false;
    });
}

void News::handleTapEvent(const NewsSettings&, float, float) {}

std::vector<HoverTarget> News::controls() const {
    std::vector<HoverTarget> targets;
    const Stage& stage = platform_.stage;
    // Top first, as touches are offered.
    if (const DisplayObject* close = stage.get(pieces_.close))
        targets.push_back({stage.bounds(*close), "close the news", "", ""});
    if (const DisplayObject* picture = stage.get(pieces_.picture))
        targets.push_back({stage.bounds(*picture), "open the store page", "", ""});
    return targets;
}

// Acts on Began alone, so the later phases of one touch do not close and log again.
bool News::handleTapEventClose(const TouchEvent& ev) {
    if (ev.phase != TouchPhase::Began) return true;
    platform_.log.line("NEWS: the X for closed was tapped");
    stopNews();
    return true;
}

bool News::handleTapEventBackground(const TouchEvent& ev) {
    if (ev.phase == TouchPhase::Began)
        platform_.log.line("NEWS: the boarder was tapped, doing nothing!");
    return true;
}

bool News::handleTapEventImage(const TouchEvent& ev) {
    if (ev.phase != TouchPhase::Began || !shownWith_) return true;
    const NewsSettings& settings = *shownWith_;
    platform_.log.line("NEWS: Tapped! Loading market... ");
    if (settings.REPORT_NEWS_TAPPED) settings.REPORT_NEWS_TAPPED(article_.code.value_or("nil"));
    // stopNews removes the pieces only; article_ and the settings stay, and openStorePage reads
    // them next.
    stopNews();
    openStorePage(settings);
    return true;
}

// An id that is absent, or was dropped as malformed when the article was shown, goes in as "".
// Without a page for this market the player gets the alert instead.
void News::openStorePage(const NewsSettings& settings) {
    const std::string where = market(settings);
    StoreIdentity identity;
    identity.iOSAppId = article_.iOSAppId.value_or("");
    identity.windowsAppId = article_.windowsAppId.value_or("");
    identity.nookAppEAN = article_.nookAppEAN.value_or("");
    identity.androidAppPackageName = article_.androidAppPackageName.value_or("");
    const auto page = storeProductPage(where, identity);
    if (!page) {
        showNotAvailable(settings);
    } else if (where == "windows") {
        platform_.system.openUrl(*page);
    } else {
        platform_.system.showProductPage(*page);
    }
}

void News::showNotAvailable(const NewsSettings& settings) {
    Alert alert;
    alert.title = settings.NOT_AVAILALBE_TITLE;
    alert.message = settings.NOT_AVAILALBE_DESCIP;
    alert.buttons = {settings.NOT_AVAILALBE_CLOSE, "Facebook", "Twitter"};
    // The page addresses are copied and `this` is not captured, so the answer may come after the
    // module has gone; only the platform's system part must still exist.
    alert.onButton = [&system = platform_.system, facebook = settings.FACEBOOK_PAGE,
                      twitter = settings.TWITTER_PAGE](int button) {
        // Buttons count from 1 in the order of the list above, so 2 and 3 are the two pages. Close
        // yields "", and so does a page that was not set; neither opens anything.
        const std::string& page = button == 2 ? facebook : button == 3 ? twitter : "";
        if (!page.empty()) system.openUrl(page);
    };
    platform_.alerts.show(std::move(alert));
}

}  // namespace dv::news
