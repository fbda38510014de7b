// pack: builds a content package the game will take, from a folder named after it.
#include <CLI/CLI.hpp>
#include <stdlib.h>

#include <iostream>
#include <system_error>

#include "engine/files.h"
#include "engine/zip_extractor.h"
#include "engine/zip_writer.h"
#include "services/backbone/keys.h"
#include "services/backbone/package_index.h"
#include "tools/publish/commands.h"

namespace dv::publish {

namespace fs = std::filesystem;

namespace {

// The archive's entries: the folder, then its files in name order. "" in *why when
// the folder is fit to publish.
std::vector<ZipEntry> packageEntries(const fs::path& dir, const std::string& id,
                                     std::string* why) {
    std::vector<ZipEntry> entries{{id + "/", "", false}};
    for (const std::string& name : Files::list(dir)) {
        const fs::path path = dir / name;
        std::error_code ec;
        if (fs::is_symlink(path, ec) || !fs::is_regular_file(path, ec)) {
            *why = name + " is not a plain file (a package holds no folders or links)";
            return {};
        }
        if (!backbone::isSafePictureName(name)) {
            *why = "the file name " + name + " would be refused by the game";
            return {};
        }
        const auto bytes = Files::read(path);
        if (!bytes) {
            *why = "cannot read " + name;
            return {};
        }
        entries.push_back({id + "/" + name, *bytes, false});
    }
    return entries;
}

// Unpacks the archive once as the game will, with the game's limits, into a
// throw-away folder; the extractor's reason when it refuses, else "".
std::string unpackRefusal(const fs::path& archive, const backbone::BackboneSettings& settings) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "dustvale-pack-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return "no temporary folder to try it in";
    ZipLimits limits;
    limits.maxTotalBytes = settings.maxUnpackedBytes();
    limits.maxEntries = settings.maxPackageFiles + 1;  // the package's folder too
    const ZipResult result = extractZipNow(archive, fs::path(pattern) / "unpacked", limits);
    fs::remove_all(pattern, ec);
    return result.ok ? "" : result.error;
}

}  // namespace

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

    const auto settings = loadPublisherSettings(settingsFile, Recipe::Data);
    if (!settings) return 1;
    const std::string id = dir.lexically_normal().filename().empty()
                               ? dir.lexically_normal().parent_path().filename().string()
                               : dir.lexically_normal().filename().string();
    if (!backbone::isPackageId(id))
        return failWith("the folder name \"" + id + "\" is not a package id (letters and digits)");
    if (const auto problem = backbone::packageProblem(
            dir, {settings->maxPackageEntries, settings->maxIndexBytes}))
        return failWith(*problem);
    std::string why;
    const auto entries = packageEntries(dir, id, &why);
    if (!why.empty()) return failWith(why);
    // The archive usually goes into the folder the server serves; make it on the way.
    if (!out.parent_path().empty() && !Files::ensureDir(out.parent_path()))
        return failWith("cannot create the folder " + out.parent_path().string());
    if (!writeZip(out, entries, &why)) return failWith("cannot write " + out.string() + ": " + why);

    const auto bytes = Files::read(out);
    if (!bytes) return failWith("cannot read back " + out.string());
    if (bytes->size() > settings->maxPackageBytes) {
        Files::remove(out);
        return failWith("the archive is larger than server.max_package_bytes (" +
                        std::to_string(settings->maxPackageBytes) + " bytes)");
    }
    if (const std::string refusal = unpackRefusal(out, *settings); !refusal.empty()) {
        Files::remove(out);
        return failWith("the game would not unpack the archive: " + refusal);
    }
    const std::string key = backbone::generateDataKey(*bytes, settings->dataKey, Logger{});
    std::cout << "id " << id << "\nkey " << key << std::endl;
    return 0;
}

}  // namespace dv::publish
