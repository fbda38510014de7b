/*
 * Checks the news sample in the resource folder. The index is read once, and then each of its four
 * articles is read in every game language, where the language reported for title and description
 * must be the one asked for. Style, picture and package name are checked on the English reading
 * alone.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/backend/pugixml_reader.h"
#include "engine/files.h"
#include "engine/image_size.h"
#include "game/messages.h"
#include "services/news/news_article.h"

namespace dv {
namespace {

const std::filesystem::path kSample =
    std::filesystem::path(DUSTVALE_RESOURCE_DIR) / "news" / "sample" / "dvnews1";

// Every language the game speaks, by its message table.
std::vector<std::string> gameLanguages() {
    std::vector<std::string> codes;
    // Cutting the last four characters turns "en.txt" into "en"; names with another ending are
    // skipped.
    for (const std::string& name :
         Files::list(std::filesystem::path(DUSTVALE_RESOURCE_DIR) / "messages"))
        if (name.ends_with(".txt")) codes.push_back(name.substr(0, name.size() - 4));
    return codes;
}

TEST(NewsSample, FourArticlesInEveryLanguageWithTheirPicturesOnePromotingTheGame) {
    const auto index = readXmlFile(kSample / "index.xml");
    ASSERT_TRUE(index);
    // Stops the test on any other count, because the loop below dereferences articles 1 to 4
    // unchecked.
    ASSERT_EQ(news::articleCount(*index), 4);
    const std::vector<std::string> languages = gameLanguages();
    // Compares only the counts, so a table without a supported language, or the reverse, ends the
    // test here.
    ASSERT_EQ(languages.size(), kSupportedLanguages.size());
    int promotingTheGame = 0;
    for (int i = 1; i <= 4; ++i) {
        const XmlElement& entry = *news::articleAt(*index, i);
        if (news::promotesGame(entry, "qx.dv1")) ++promotingTheGame;
        for (const std::string& lang : languages) {
            const news::NewsArticle a = news::readArticle(entry, lang);
            EXPECT_EQ(a.titleLanguage, lang) << "article " << i;
            EXPECT_EQ(a.descriptionLanguage, lang) << "article " << i;
            EXPECT_FALSE(a.title.empty());
            EXPECT_FALSE(a.description.empty());
        }
        const news::NewsArticle a = news::readArticle(entry, "en");
        EXPECT_GT(a.titleStyle.fontsize, 0);
        EXPECT_GT(a.descripStyle.width, 0);
        // Asserted, not expected, since the next line dereferences the picture name.
        ASSERT_TRUE(a.img) << "article " << i;
        EXPECT_EQ(imagePixelSize(kSample / *a.img), (PixelSize{800, 450})) << *a.img;
        EXPECT_TRUE(a.androidAppPackageName) << "article " << i;
    }
    EXPECT_EQ(promotingTheGame, 1);
}

}  // namespace
}  // namespace dv
