#pragma once
// The game's default settings file as written in the repository, for tests that
// change a value or two and hand the result to the program.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace dv::test {

inline std::string defaultSettingsText() {
    std::ifstream in(DUSTVALE_SOURCE_DIR "/content/settings/dustvale.toml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The default settings with the publisher's server at `baseUrl`.
inline std::string defaultSettingsWithServer(const std::string& baseUrl) {
    return std::regex_replace(defaultSettingsText(), std::regex("base_url = \"[^\"]*\""),
                              "base_url = \"" + baseUrl + "\"");
}

}  // namespace dv::test
