// pack: builds a content package the game will take, from a folder named after it.
#include <CLI/CLI.hpp>

#include <iostream>

#include "services/backbone/keys.h"
#include "tools/publish/commands.h"
#include "tools/publish/package_builder.h"

namespace dv::publish {

namespace fs = std::filesystem;

// The printed key is computed from package->bytes, which buildPackage read back from the finished
// archive, so it belongs to exactly that file; an archive with other bytes needs its key printed
// anew.
int runPack(const std::vector<std::string>& args) {
    CLI::App app{"Packs DIR (named after the package id, holding index.xml and its pictures)\n"
                 "into OUT.zip and prints the package id and its data key.",
                 "dustvale-publish pack"};
    fs::path settingsFile, dir, out;
    app.add_option("--settings", settingsFile, "Settings file holding server.data_key")
        ->check(CLI::ExistingFile);
    app.add_option("dir", dir, "Package folder")->required()->check(CLI::ExistingDirectory);
    app.add_option("out", out, "Archive to write")->required();
    if (const auto status = parseArguments(app, args)) return *status;

    // Recipe::Data makes loading fail when the data key's salts and positions are absent. The
    // reason has been printed by then, so this returns 1 without a message, while buildPackage
    // only fills why.
    const auto settings = loadPublisherSettings(settingsFile, Recipe::Data);
    if (!settings) return 1;
    std::string why;
    const auto package = buildPackage(dir, out, *settings, &why);
    if (!package) return failWith(why);
    const std::string key = backbone::generateDataKey(package->bytes, settings->dataKey, Logger{});
    std::cout << "id " << package->id << "\nkey " << key << std::endl;
    return 0;
}

}  // namespace dv::publish
