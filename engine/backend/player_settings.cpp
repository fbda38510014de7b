/*
 * Keeps a few permitted settings in a TOML file of the player's own. Construction reads the file
 * once into a sorted map, dropping keys outside the permitted list; applyTo lays that map over
 * another set of settings, so it must run after those are loaded. Each remembered change updates
 * the map and rewrites the whole file from it, so unknown keys and hand-written comments do not
 * survive.
 */
#include "engine/backend/player_settings.h"

#include <algorithm>
#include <cstdlib>

#include "engine/files.h"

namespace dv {

namespace fs = std::filesystem;

namespace {

bool isBoolean(const std::string& key) { return key == "display.fullscreen" || key == "accessibility.speech"; }

// A TOML basic string; the values are words of a fixed list, but a hand-edited file
// may hold anything.
std::string quoted(const std::string& value) {
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        // Control characters, line breaks included, are dropped rather than escaped, which keeps
        // each value on one line.
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

}  // namespace

const std::vector<std::string>& PlayerSettings::keys() {
    static const std::vector<std::string> kKeys{"display.captions", "display.renderer", "display.fullscreen",
                                                "accessibility.speech"};
    return kKeys;
}

fs::path PlayerSettings::defaultFile() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    // An empty variable is not an absolute path either, so it falls through to HOME.
    if (xdg != nullptr && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        base = fs::path(home) / ".config";
    } else {
        return {};
    }
    return base / "dustvale" / "settings.toml";
}

PlayerSettings::PlayerSettings(fs::path file, const Logger& log) : file_(std::move(file)) {
    std::error_code ec;
    if (file_.empty() || !fs::exists(file_, ec)) return;
    std::string why;
    const auto read = Settings::load(file_, &why);
    if (!read) {
        log.line("settings: the player's settings are not used: " + why);
        return;
    }
    const auto& known = keys();
    for (const auto& [key, value] : read->all()) {
        if (std::find(known.begin(), known.end(), key) != known.end()) {
            values_[key] = value;
        } else {
            log.line("settings: " + key + " is not the player's to set; ignored in " + file_.string());
        }
    }
}

void PlayerSettings::applyTo(Settings& settings) const {
    for (const auto& [key, value] : values_) settings.set(key, value);
}

bool PlayerSettings::remember(const std::string& key, const std::string& value) {
    // Without a file the choice counts as kept, though not even the map holds it.
    if (file_.empty()) return true;
    // Stored before the write, so a value whose write failed goes out with the next one that
    // succeeds.
    values_[key] = value;
    return Files::ensureDir(file_.parent_path()) && Files::writeAtomic(file_, text());
}

std::string PlayerSettings::text() const {
    std::string out =
        "# Dustvale: the player's own choices, written by the game when one changes.\n"
        "# They are read over the shipped settings at every start.\n";
    std::string table;
    for (const auto& [key, value] : values_) {  // sorted, so each table's keys stay together
        const auto dot = key.find('.');
        // "display.captions" splits into the table "display" and the key "captions"; the header is
        // written only when the table changes.
        const std::string section = key.substr(0, dot);
        if (section != table) {
            out += "\n[" + section + "]\n";
            table = section;
        }
        // A boolean key goes out bare only as true or false; anything else is quoted, so the file
        // still parses.
        const bool boolean = isBoolean(key) && (value == "true" || value == "false");
        out += key.substr(dot + 1) + " = " + (boolean ? value : quoted(value)) + "\n";
    }
    return out;
}

}  // namespace dv
