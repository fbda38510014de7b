#include <gtest/gtest.h>

#include <ostream>

#include "engine/backend/session.h"
#include "engine/recording_audio.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

class SessionSetup : public testing::Test {
protected:
    // Creates the resource side alone. The documents folder is just named, so tests can tell
    // whether opening a session made it.
    void SetUp() override {
        Files::ensureDir(dir / "res" / "settings");
        options.resourceDir = dir / "res";
        options.documentsDir = dir / "docs";
    }
    // Writes the settings file that is read when no explicit one is given; a second call replaces
    // the first text.
    void defaultSettings(const std::string& toml) {
        Files::writeAtomic(dir / "res" / "settings" / "dustvale.toml", toml);
    }
    std::unique_ptr<Session> open() {
        // Tests open several times in a row, so a reason left from an earlier attempt must not be
        // taken for the new one's.
        error.clear();
        return Session::open(options,
                             Session::Config{
                                 clock,
                                 [](EventLoop& loop, const Files& f, const Logger&) -> std::unique_ptr<Audio> {
                                     return std::make_unique<RecordingAudio>(loop, f.resourceDir());
                                 },
                                 [](const Logger&) -> std::unique_ptr<SystemServices> {
                                     return std::make_unique<RecordingSystemServices>();
                                 }},
                             &error);
    }
    test::TempDir dir;
    VirtualClock clock;
    BackendOptions options;
    std::string error;
};

struct MarketCase {
    const char* settings;  // build.market of the default settings, or null for no file
    const char* flag;
    const char* market;
};

// Readable test names.
void PrintTo(const MarketCase& c, std::ostream* os) { *os << (c.settings ? c.settings : "no-settings") << " flag=" << c.flag << " -> " << c.market; }

class SessionMarket : public SessionSetup, public testing::WithParamInterface<MarketCase> {};

TEST_P(SessionMarket, FlagBeatsSettingsBeatsGoogle) {
    // A null entry means that no file is written at all; it must not reach std::string, which
    // cannot be built from a null pointer. An empty flag, set below, counts as not given.
    if (GetParam().settings) defaultSettings(std::string("[build]\nmarket = \"") + GetParam().settings + "\"\n");
    options.market = GetParam().flag;
    const auto s = open();
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->device().info().market, GetParam().market);
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionMarket,
                         testing::Values(MarketCase{nullptr, "", "google"},
                                         MarketCase{"amazon", "", "amazon"},
                                         MarketCase{"amazon", "apple", "apple"}));

TEST_F(SessionSetup, CountryFlagOverridesTheLanguageTagsRegion) {
    options.lang = "pt_BR";
    auto s = open();
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->device().info().localeCountry, "BR");
    // Closes the first session before another opens on the same folders.
    s.reset();
    options.country = "PT";
    s = open();
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->device().info().localeCountry, "PT");
    // The country flag changes the region alone; the language still comes from pt_BR.
    EXPECT_EQ(s->device().info().interfaceLanguage, s->device().info().localeLanguage);
}

TEST_F(SessionSetup, DataDirHoldsTheCachesAndBothExist) {
    const auto s = open();
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->platform().files.documentsDir(), dir / "docs");
    EXPECT_EQ(s->platform().files.cachesDir(), dir / "docs" / "caches");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "docs" / "caches"));
}

TEST_F(SessionSetup, RelativeDataDirIsTheSameFolderMadeAbsolute) {
    // Relative to the working directory of the test run. The session has to hand out absolute
    // paths, since a relative one would point elsewhere once that directory changed.
    options.documentsDir = std::filesystem::relative(dir / "docs");
    ASSERT_TRUE(options.documentsDir.is_relative());
    const auto s = open();
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->platform().files.documentsDir(), dir / "docs");
    EXPECT_EQ(s->platform().files.cachesDir(), dir / "docs" / "caches");
}

TEST_F(SessionSetup, DeviceClockStartsAtNowAndFollowsLoopTime) {
    clock.set(5000);  // the loop's time line need not start at zero
    options.nowSeconds = 1700000000;
    const auto s = open();
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->device().nowSeconds(), 1700000000);
    // Loop time is in milliseconds, device time in seconds. The loop stood at 5000 when the
    // session opened, so 7500 is 2500 ms later: 1700000000 + 2, the half second dropped.
    s->setDeviceTime(5000 + 2500);
    EXPECT_EQ(s->device().nowSeconds(), 1700000002);
}

TEST_F(SessionSetup, UnusableSetupIsRefusedWithTheReason) {
    Files::writeAtomic(dir / "bad.toml", "[build\nmarket=");
    options.settingsFile = dir / "bad.toml";
    EXPECT_FALSE(open());
    EXPECT_NE(error.find("bad.toml"), std::string::npos) << error;

    // The steps share one set of options, so each undoes the fault before it. With the explicit
    // file cleared, the default one is read, and that is now the damaged one.
    options.settingsFile.clear();
    defaultSettings("= broken");
    EXPECT_FALSE(open()) << "a damaged default is as bad as a damaged explicit file";

    options.resourceDir = dir / "missing";
    EXPECT_FALSE(open());
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    // Mends the folder and the settings, an empty file being valid TOML, so that the data folder
    // is the one thing left to fail.
    options.resourceDir = dir / "res";
    defaultSettings("");
    // No folder can be made beneath a regular file, whatever rights the user running the tests
    // has, which makes this failure dependable.
    Files::writeAtomic(dir / "plain-file", "x");
    options.documentsDir = dir / "plain-file" / "docs";
    EXPECT_FALSE(open());
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST_F(SessionSetup, ASettingOfTheWrongShapeStopsTheStartNamingTheKey) {
    struct Case {
        const char* toml;
        const char* key;
    };
    // A list, even an empty one or one holding a single fitting number, is not taken for a number.
    // [pictures.max_pixels] turns the key itself into a table. The last case has the right type
    // but a value, 0, that is not accepted.
    const Case cases[] = {
        {"[network]\ntimeout_ms = [1]", "network.timeout_ms"},
        {"[network]\ntimeout_ms = []", "network.timeout_ms"},
        {"[pictures]\nmax_width = [4096]", "pictures.max_width"},
        {"[pictures.max_pixels]\nall = 5", "pictures.max_pixels"},
        {"[text]\nmax_chars = [2000]", "text.max_chars"},
        {"[text]\nmax_cluster_chars = 0", "text.max_cluster_chars"},
    };
    for (const Case& c : cases) {
        defaultSettings(c.toml);
        EXPECT_FALSE(open()) << c.toml;
        EXPECT_NE(error.find(std::string("settings: ") + c.key + " must be"), std::string::npos)
            << c.toml << ": " << error;
        // The settings are judged before the data folder is created. The folder is shared by the
        // cases, so one that did create it would fail those after it too.
        EXPECT_FALSE(fs::exists(options.documentsDir)) << "nothing written: " << c.toml;
    }
}

}  // namespace
}  // namespace dv
