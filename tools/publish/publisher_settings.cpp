/*
 * Holds the steps the commands share: parsing arguments, loading settings and reporting failure.
 * parseArguments hands back an exit status when the run should end, and loadPublisherSettings
 * returns settings only once the key recipe the caller needs is ready.
 */
#include <CLI/CLI.hpp>

#include <iostream>
#include <system_error>

#include "tools/publish/commands.h"

namespace dv::publish {

namespace fs = std::filesystem;

namespace {

// The game's settings: beside the binary in a build tree, else where they install.
fs::path defaultSettingsFile() {
    // With an error code, an unreadable link leads to the installed path instead of an exception.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = exe.parent_path() / "resources" / "settings" / "dustvale.toml";
        if (fs::exists(beside, ec)) return beside;
    }
    return fs::path(DUSTVALE_INSTALL_RESOURCE_DIR) / "settings" / "dustvale.toml";
}

}  // namespace

std::optional<int> parseArguments(CLI::App& app, const std::vector<std::string>& args) {
    try {
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));  // CLI11 pops from the back
    } catch (const CLI::ParseError& e) {
        // exit prints the help or the error; a request for help gives 0, and CLI11's various error
        // codes all become 2.
        const int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }
    return std::nullopt;
}

int failWith(const std::string& text) {
    std::cerr << "dustvale-publish: " << text << std::endl;
    return 1;
}

std::optional<backbone::BackboneSettings> loadPublisherSettings(const fs::path& given,
                                                                Recipe needed) {
    // A file named by the caller is used alone, with no fallback to the default when it fails to
    // load.
    const fs::path file = given.empty() ? defaultSettingsFile() : given;
    std::string error;
    const auto settings = Settings::load(file, &error);
    if (!settings) {
        failWith("cannot use the settings file: " + error);
        return std::nullopt;
    }
    auto backboneSettings = backbone::readBackboneSettings(*settings, &error);
    if (!backboneSettings) {
        failWith(error);
        return std::nullopt;
    }
    const bool config = needed == Recipe::Config;
    // Only the needed recipe is checked, so packing works with settings that lack the config key.
    if (!(config ? backboneSettings->configKey : backboneSettings->dataKey).ready()) {
        failWith(std::string("the settings hold no ") +
                 (config ? "server.config_key" : "server.data_key") + " salts and positions");
        return std::nullopt;
    }
    return backboneSettings;
}

}  // namespace dv::publish
