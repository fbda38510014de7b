/*
 * Checks how one carousel entry is read from XML and how a whole list is loaded and filtered. The
 * entry tests parse short literals and hand them to readGameEntry directly. The list tests write
 * XML files under a temporary root, adjust settings and device, and call loadGamesList. The
 * fixture's logger collects messages in a vector, so refused entries and failed reads can be
 * counted as well as seen in the result.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/backend/pugixml_reader.h"
#include "engine/device.h"
#include "engine/files.h"
#include "engine/logger.h"
#include "engine/xml_reader.h"
#include "services/carousel/games_list.h"
#include "support/temp_dir.h"

namespace dv::carousel {
namespace {

struct LanguageCase {
    const char* name;
    const char* lang;
    const char* titles;  // the entry's title elements, in order
    const char* expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// LanguageCase. A failing case then prints its name instead of its bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class GameEntryLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(GameEntryLanguage, PicksTheTitleByTheLanguageRule) {
    const LanguageCase& c = GetParam();
    const auto entry = parseXml(std::string("<game>") + c.titles + "</game>");
    ASSERT_TRUE(entry);
    EXPECT_EQ(readGameEntry(*entry, c.lang).title, c.expected);
}

// The rows pin down one rule: the last title in the wanted language wins, else the first English
// one, else the title stays empty. With "ru" and titles in ja and en the result is "E". The lambda
// turns each name into a test suffix, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Rule, GameEntryLanguage,
    ::testing::Values(
        LanguageCase{"OwnLanguageAfterEnglish", "ja",
                     R"(<title lang="en">E</title><title lang="ja">J</title>)", "J"},
        LanguageCase{"OwnLanguageBeforeEnglish", "ja",
                     R"(<title lang="ja">J</title><title lang="en">E</title>)", "J"},
        LanguageCase{"EnglishWhenLanguageMissing", "ru",
                     R"(<title lang="ja">J</title><title lang="en">E</title>)", "E"},
        LanguageCase{"FirstEnglishOnly", "ru",
                     R"(<title lang="en">E1</title><title lang="en">E2</title>)", "E1"},
        LanguageCase{"LastOwnLanguageWins", "ja",
                     R"(<title lang="ja">J1</title><title lang="ja">J2</title>)", "J2"},
        LanguageCase{"NoLanguageNeverTaken", "en", R"(<title>X</title>)", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameEntry, ReadsBusinessLinksAndLastOfRepeatedElements) {
    const auto entry = parseXml(R"(<game>
        <img>old.png</img><img>icon.png</img>
        <shortcode>qx.aa</shortcode>
        <business type="trial"/>
        <link type="full"><iOSAppId>123456789</iOSAppId><androidAppPackageName>com.q.full</androidAppPackageName></link>
        <link type="lite"><nookAppEAN>2940000000001</nookAppEAN><windowsAppId>9WZ1</windowsAppId></link>
      </game>)");
    ASSERT_TRUE(entry);
    const CarouselGame game = readGameEntry(*entry, "en");
    EXPECT_EQ(game.img, "icon.png");
    EXPECT_EQ(game.shortcode, "qx.aa");
    EXPECT_TRUE(game.hasBusiness);
    EXPECT_TRUE(game.trial);
    EXPECT_EQ(game.full.iOSAppId, "123456789");
    EXPECT_EQ(game.full.androidAppPackageName, "com.q.full");
    EXPECT_EQ(game.lite.nookAppEAN, "2940000000001");
    EXPECT_EQ(game.lite.windowsAppId, "9WZ1");

    // A "paid" business element still sets hasBusiness but leaves trial false.
    const auto plain = parseXml(R"(<game><business type="paid"/><link><iOSAppId>1</iOSAppId></link></game>)");
    ASSERT_TRUE(plain);
    const CarouselGame paid = readGameEntry(*plain, "en");
    EXPECT_TRUE(paid.hasBusiness);
    EXPECT_FALSE(paid.trial);
    EXPECT_EQ(paid.full.iOSAppId, "1");  // a link without a type is the full edition
}

class GamesListFile : public ::testing::Test {
protected:
    // The order of members matters: files is built from root, and the callback in log appends to
    // lines, so root and lines must be built first and destroyed last.
    test::TempDir root;
    Files files{root / "res", root / "docs", root / "caches"};
    DeviceInfo device;
    CarouselSettings settings;
    std::vector<std::string> lines;
    Logger log{[this](std::string_view l) { lines.emplace_back(l); }};

    void write(const std::filesystem::path& file, const std::string& games) {
        std::filesystem::create_directories(file.parent_path());
        // A failed ASSERT_TRUE leaves only write(), so the calling test is marked as failed but
        // carries on.
        ASSERT_TRUE(Files::writeAtomic(file, "<games>" + games + "</games>"));
    }
    static std::string game(const std::string& code, const std::string& img = "") {
        return "<game><shortcode>" + code + "</shortcode><img>" +
               (img.empty() ? code + ".png" : img) + "</img></game>";
    }
};

TEST_F(GamesListFile, BuiltInListLeavesOutTheOwnEntry) {
    // With no CAROUSEL_ID set the list comes from the resources folder, and picture paths stay
    // relative to it.
    write(root / "res/carousel/games.xml", game("qx.a") + game("qx.dv1") + game("qx.b"));
    settings.GAME_SHORTCODE = "qx.dv1";
    const auto games = loadGamesList(files, pugixmlReader(), device, settings, log);
    ASSERT_TRUE(games);
    ASSERT_EQ(games->size(), 2u);
    EXPECT_EQ((*games)[0].picture, "carousel/qx.a.png");
    EXPECT_EQ((*games)[1].shortcode, "qx.b");
    EXPECT_EQ(loadGamesList(files, pugixmlReader(), device, settings, log, true)->size(), 3u);
}

TEST_F(GamesListFile, PackageIsReadFromTheStorageDirectoryOfTheMarket) {
    // The two packages differ in length, one entry against two, so the size alone shows which
    // directory was read.
    write(root / "docs/pk1/index.xml", game("qx.a"));
    write(root / "caches/pk1/index.xml", game("qx.c") + game("qx.d"));
    settings.CAROUSEL_ID = "pk1";
    const auto documents = loadGamesList(files, pugixmlReader(), device, settings, log);
    ASSERT_TRUE(documents);
    ASSERT_EQ(documents->size(), 1u);
    EXPECT_EQ((*documents)[0].picture, (root / "docs/pk1/qx.a.png").string());

    settings.MARKET = "apple";
    EXPECT_EQ(loadGamesList(files, pugixmlReader(), device, settings, log)->size(), 2u);
    settings.MARKET.reset();
    device.market = "apple";  // absent market: the platform's target store decides
    EXPECT_EQ(loadGamesList(files, pugixmlReader(), device, settings, log)->size(), 2u);
}

TEST_F(GamesListFile, IconNamesLeavingTheFolderAreRefused) {
    // Three icon names are refused: one climbs out of the folder, one names a subfolder, one is
    // ".." itself. Each costs its whole entry and one log line, while the good entry stays.
    write(root / "res/carousel/games.xml",
          game("qx.a") + game("qx.b", "../../secret.png") + game("qx.c", "sub/x.png") +
              game("qx.d", ".."));
    const auto games = loadGamesList(files, pugixmlReader(), device, settings, log);
    ASSERT_TRUE(games);
    ASSERT_EQ(games->size(), 1u);
    EXPECT_EQ((*games)[0].shortcode, "qx.a");
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(GamesListFile, UnreadableListIsReportedNotEmpty) {
    // No games.xml was written. The absent optional lets a caller tell a failed read from a list
    // without games.
    EXPECT_FALSE(loadGamesList(files, pugixmlReader(), device, settings, log));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("CAROUSEL: cannot read the games list"), std::string::npos);
}

}  // namespace
}  // namespace dv::carousel
