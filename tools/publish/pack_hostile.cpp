// pack-hostile: builds a package the game must refuse or survive, for trying it out.
#include <CLI/CLI.hpp>

#include <iostream>

#include "engine/files.h"
#include "services/backbone/keys.h"
#include "services/backbone/package_index.h"
#include "tools/publish/commands.h"
#include "tools/publish/hostile_packages.h"

namespace dv::publish {

// Writes the archive straight from hostilePackage instead of going through buildPackage, whose
// checks exist to turn such packages away. The id must still be a proper one, since the printed id
// and key are meant for a configuration that makes the game fetch the package.
int runPackHostile(const std::vector<std::string>& args) {
    CLI::App app{"Writes a hostile package KIND (picture-bomb, long-list[:N], many-files[:N])\n"
                 "named ID to OUT.zip and prints the package id and its data key, so a\n"
                 "configuration signed with them makes the game fetch it.",
                 "dustvale-publish pack-hostile"};
    std::filesystem::path settingsFile, out;
    std::string kindText, id;
    app.add_option("--settings", settingsFile, "Settings file holding server.data_key")
        ->check(CLI::ExistingFile);
    app.add_option("kind", kindText, "picture-bomb, long-list[:N] or many-files[:N]")->required();
    app.add_option("id", id, "Package id")->required();
    app.add_option("out", out, "Archive to write")->required();
    if (const auto status = parseArguments(app, args)) return *status;

    // Kind, id and settings are all checked before writeZip runs, so a mistyped argument leaves no
    // archive behind.
    const auto kind = parseHostileKind(kindText);
    if (!kind) return failWith("unknown kind " + kindText);
    if (!backbone::isPackageId(id)) return failWith("\"" + id + "\" is not a package id (letters and digits)");
    const auto settings = loadPublisherSettings(settingsFile, Recipe::Data);
    if (!settings) return 1;
    std::string why;
    if (!writeZip(out, hostilePackage(id, *kind), &why))
        return failWith("cannot write " + out.string() + ": " + why);
    // The key is computed over the archive as it lies on disk, the same bytes a server would hand
    // out.
    const auto bytes = Files::read(out);
    if (!bytes) return failWith("cannot read back " + out.string());
    std::cout << "id " << id << "\nkey " << backbone::generateDataKey(*bytes, settings->dataKey, Logger{})
              << std::endl;
    return 0;
}

}  // namespace dv::publish
