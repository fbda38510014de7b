// sign-config: appends the configuration key a game will accept.
#include <CLI/CLI.hpp>

#include <iostream>

#include "services/backbone/keys.h"
#include "services/backbone/server_string.h"
#include "tools/publish/commands.h"

namespace dv::publish {

namespace {

// Why the game would refuse the string before even checking its key, or "".
std::string unsignable(const std::string& text) {
    if (text.find(',') != std::string::npos) return "a configuration string cannot hold a comma";
    const backbone::ServerRecord record = backbone::splitServerString(text);
    if (record.count("NEW_SERVER_CONFIG_KEY"))
        return "the string is signed already (it holds NEW_SERVER_CONFIG_KEY)";
    const auto version = record.find("NEW_SERVER_CONFIG");
    if (version == record.end() || !backbone::isServerInteger(version->second))
        return "the string needs NEW_SERVER_CONFIG=<whole number>";
    return "";
}

// The game's own line when it would drop the configuration for its version, or "".
// Only a version above 0 can ever be newer than the one a game holds.
std::string droppedVersionLine(const std::string& text) {
    const backbone::ServerRecord record = backbone::splitServerString(text);
    const auto version = backbone::readConfigVersion(record.at("NEW_SERVER_CONFIG"));
    if (!version) return std::string(backbone::kUnreadableConfigVersionLine);
    if (*version <= 0) return backbone::staleConfigVersionLine(*version);
    return "";
}

}  // namespace

int runSignConfig(const std::vector<std::string>& args) {
    CLI::App app{"Prints the configuration string with its NEW_SERVER_CONFIG_KEY appended.",
                 "dustvale-publish sign-config"};
    std::filesystem::path settingsFile;
    std::string text;
    app.add_option("--settings", settingsFile, "Settings file holding server.config_key")
        ->check(CLI::ExistingFile);
    app.add_option("config", text, "KEY=VALUE pairs joined by ':'")->required();
    if (const auto status = parseArguments(app, args)) return *status;

    const auto settings = loadPublisherSettings(settingsFile, Recipe::Config);
    if (!settings) return 1;
    if (const std::string why = unsignable(text); !why.empty()) return failWith(why);
    if (const std::string line = droppedVersionLine(text); !line.empty()) {
        std::cerr << line << '\n';
        return failWith("the game would drop this configuration for its version (see above)");
    }

    const Logger errors;  // the game's own check lines, on standard error
    const backbone::ServerRecord record = backbone::splitServerString(text);
    const std::string key = backbone::generateServerKey(record, settings->configKey, errors);
    if (key.empty()) return failWith("no key can be formed for this string");
    const std::string signedText = text + (text.back() == ':' ? "" : ":") +
                                   "NEW_SERVER_CONFIG_KEY=" + key;
    // Refuse what the game would refuse, with the game's reason.
    if (!backbone::isKeepableServerText(signedText, settings->maxConfigBytes, errors) ||
        !backbone::validateServerRecord(backbone::splitServerString(signedText),
                                        settings->configKey, errors))
        return failWith("the game would not accept this configuration (see above)");
    std::cout << signedText << std::endl;
    return 0;
}

}  // namespace dv::publish
