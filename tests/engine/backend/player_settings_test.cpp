// The player's own settings file: what it may set over the shipped settings, and
// what the game writes back.
#include "engine/backend/player_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/files.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

// Each test works on a settings file in its own temporary folder and collects what is logged, so
// both the resulting settings and the complaints can be checked.
class PlayerSettingsFile : public testing::Test {
protected:
    // The dustvale folder doesn't exist at first; write() makes it.
    std::filesystem::path file() const { return dir / "dustvale" / "settings.toml"; }
    void write(const std::string& text) const {
        Files::ensureDir(file().parent_path());
        Files::writeAtomic(file(), text);
    }
    // Holds one key the player may override and one that has to survive whatever the player's file
    // says.
    Settings shipped() const {
        Settings s;
        s.set("display.captions", "always");
        s.set("server.config_key.salt_leading", "Y0eln9Hu48vI");
        return s;
    }
    std::vector<std::string> lines;
    // Keeps a reference to this fixture and appends to lines, which is declared first so that it
    // outlives the logger.
    const Logger log{[this](std::string_view line) { lines.emplace_back(line); }};
    test::TempDir dir;
};

TEST_F(PlayerSettingsFile, OnlyThePlayersKeysAreTakenOverTheShippedOnes) {
    write("[display]\ncaptions = \"off\"\nfullscreen = true\n"
          "[server.config_key]\nsalt_leading = \"planted\"\n[server]\nbase_url = \"http://evil.example/\"\n");
    Settings s = shipped();
    PlayerSettings(file(), log).applyTo(s);
    EXPECT_EQ(s.get("display.captions"), "off");
    EXPECT_EQ(s.get("display.fullscreen"), "true");
    EXPECT_EQ(s.get("server.config_key.salt_leading"), "Y0eln9Hu48vI");
    EXPECT_FALSE(s.has("server.base_url"));
    // One line for each refused key; the two accepted ones are taken silently.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("server.base_url is not the player's to set"), std::string::npos) << lines[0];
}

TEST_F(PlayerSettingsFile, AMalformedFileIsLoggedAndChangesNothing) {
    // The table's bracket is never closed, so the file can't be parsed and none of it is used, not
    // even the captions line.
    write("[display\ncaptions = off\n");
    Settings s = shipped();
    PlayerSettings(file(), log).applyTo(s);
    EXPECT_EQ(s.get("display.captions"), "always");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("the player's settings are not used"), std::string::npos) << lines[0];
}

TEST_F(PlayerSettingsFile, AChoiceIsWrittenBesideTheOthersAndReadBackAlike) {
    write("[display]\nrenderer = \"software\"\n");
    {
        // The block ends this object's life before the file is checked, and a new object reads it
        // below, so the values must have come from disk.
        PlayerSettings player(file(), log);
        ASSERT_TRUE(player.remember("display.captions", "hover"));
        ASSERT_TRUE(player.remember("accessibility.speech", "true"));
        // The same key as two lines above: the later choice replaces the earlier one.
        ASSERT_TRUE(player.remember("display.captions", "off"));
    }
    const std::string text = Files::read(file()).value_or("");
    EXPECT_NE(text.find("speech = true\n"), std::string::npos) << text;  // a TOML boolean, not text
    EXPECT_EQ(text.find("salt"), std::string::npos) << text;
    Settings s = shipped();
    PlayerSettings(file(), log).applyTo(s);
    EXPECT_EQ(s.get("display.captions"), "off");
    EXPECT_EQ(s.get("display.renderer"), "software") << "a hand-set choice is kept";
    EXPECT_EQ(s.get("accessibility.speech"), "true");
    EXPECT_TRUE(lines.empty());
}

TEST_F(PlayerSettingsFile, AFolderThatCannotBeMadeFailsTheWriteAndKeepsThePlay) {
    // A plain file with the folder's name makes creating the folder fail.
    Files::writeAtomic(dir / "dustvale", "a file where the folder should be");
    PlayerSettings player(file(), log);
    EXPECT_FALSE(player.remember("display.captions", "off"));
    Settings s = shipped();
    // Uses the same object, because the choice that couldn't be saved lives only in its memory.
    player.applyTo(s);
    EXPECT_EQ(s.get("display.captions"), "off") << "the run goes on with the choice";
}

TEST(PlayerSettingsPlace, FollowsXdgConfigHomeElseHome) {
    // The environment belongs to the whole process, so it is put back at the end. getenv gives
    // null for an unset variable, which a std::string can't be built from.
    const std::string savedXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* want;
    };
    // Only an absolute XDG_CONFIG_HOME is followed; unset, relative and empty ones all lead to
    // .config under HOME.
    for (const Case& c : {Case{"/x/config", "/home/p", "/x/config/dustvale/settings.toml"},
                          Case{nullptr, "/home/p", "/home/p/.config/dustvale/settings.toml"},
                          Case{"relative/config", "/home/p", "/home/p/.config/dustvale/settings.toml"},
                          Case{"", "/home/p", "/home/p/.config/dustvale/settings.toml"}}) {
        if (c.xdg) {
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        setenv("HOME", c.home, 1);
        // EXPECT rather than ASSERT, so that a failure still reaches the lines restoring the
        // environment.
        EXPECT_EQ(PlayerSettings::defaultFile().string(), c.want) << (c.xdg ? c.xdg : "(unset)");
    }
    if (savedXdg.empty()) {
        unsetenv("XDG_CONFIG_HOME");
    } else {
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    }
    setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace dv
