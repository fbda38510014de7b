#pragma once
// The player's own choices (captions, speech, full screen, renderer), kept apart
// from the shipped settings in $XDG_CONFIG_HOME/dustvale/settings.toml: read over
// the shipped values at start, written again whenever the player changes one. Only
// the keys below are ever read from or written to it, so the shipped file's secrets
// can neither be overridden from there nor land there.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/logger.h"
#include "engine/settings.h"

namespace dv {

class PlayerSettings {
public:
    // The keys a player's file may hold.
    static const std::vector<std::string>& keys();
    // $XDG_CONFIG_HOME/dustvale/settings.toml, with ~/.config for an unset or
    // relative XDG_CONFIG_HOME; empty when neither is known.
    static std::filesystem::path defaultFile();

    // Nothing is kept for an empty `file`. A missing file is no error; an unreadable
    // or malformed one is logged (to `log`, used only here) and left alone until the
    // player changes a choice.
    PlayerSettings(std::filesystem::path file, const Logger& log);

    const std::filesystem::path& file() const { return file_; }
    // Writes the player's values over `settings`.
    void applyTo(Settings& settings) const;
    // Keeps a changed choice; the file is rewritten at once (atomically), so a run
    // that ends abruptly keeps what was chosen before. False when it cannot be written.
    bool remember(const std::string& key, const std::string& value);

private:
    std::string text() const;

    std::filesystem::path file_;
    std::map<std::string, std::string> values_;
};

}  // namespace dv
