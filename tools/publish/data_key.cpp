// data-key: the key a configuration must name beside a package id.
#include <CLI/CLI.hpp>

#include <iostream>

#include "engine/files.h"
#include "services/backbone/keys.h"
#include "tools/publish/commands.h"

namespace dv::publish {

int runDataKey(const std::vector<std::string>& args) {
    CLI::App app{"Prints the data key of a file (a packed content package).",
                 "dustvale-publish data-key"};
    std::filesystem::path settingsFile, file;
    // Without this option settingsFile stays empty, and loadPublisherSettings falls back to the
    // game's own settings.
    app.add_option("--settings", settingsFile, "Settings file holding server.data_key")
        ->check(CLI::ExistingFile);
    app.add_option("file", file, "The archive")->required();
    if (const auto status = parseArguments(app, args)) return *status;

    const auto settings = loadPublisherSettings(settingsFile, Recipe::Data);
    // The loader has already printed the reason, so nothing is added here.
    if (!settings) return 1;
    const auto bytes = Files::read(file);
    if (!bytes) return failWith("cannot read " + file.string());
    // Rejected before key generation, so an empty archive gets its own message instead of the
    // general one below.
    if (bytes->empty()) return failWith(file.string() + " is empty");
    const std::string key = backbone::generateDataKey(*bytes, settings->dataKey, Logger{});
    if (key.empty()) return failWith("no key can be formed for " + file.string());
    // The key is the only thing this function itself writes to standard output; its failures go
    // through failWith to standard error, so a script can capture the key directly.
    std::cout << key << std::endl;
    return 0;
}

}  // namespace dv::publish
