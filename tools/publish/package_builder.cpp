// Package archives: the folder's files under one top-level folder named after the
// package, checked the way the game will check them.
#include "engine/backend/libzip_extractor.h"
#include "engine/backend/pugixml_reader.h"
#include "tools/publish/package_builder.h"

#include <stdlib.h>

#include <system_error>
#include <vector>

#include "engine/files.h"
#include "engine/zip_extractor.h"
#include "engine/zip_writer.h"
#include "services/backbone/package_index.h"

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
    const ZipLimits limits = backbone::packageZipLimits(settings);
    const ZipResult result = extractZipNow(archive, fs::path(pattern) / "unpacked", limits);
    fs::remove_all(pattern, ec);
    return result.ok ? "" : result.error;
}

}  // namespace

std::optional<BuiltPackage> buildPackage(const fs::path& dir, const fs::path& out,
                                         const backbone::BackboneSettings& settings, std::string* why) {
    const fs::path normal = dir.lexically_normal();
    const std::string id = normal.filename().empty() ? normal.parent_path().filename().string()
                                                     : normal.filename().string();
    if (!backbone::isPackageId(id)) {
        *why = "the folder name \"" + id + "\" is not a package id (letters and digits)";
        return std::nullopt;
    }
    if (const auto problem = backbone::packageProblem(pugixmlReader(), dir, {settings.maxPackageEntries, settings.maxIndexBytes})) {
        *why = *problem;
        return std::nullopt;
    }
    const auto entries = packageEntries(dir, id, why);
    if (!why->empty()) return std::nullopt;
    // The archive usually goes into the folder the server serves; make it on the way.
    if (!out.parent_path().empty() && !Files::ensureDir(out.parent_path())) {
        *why = "cannot create the folder " + out.parent_path().string();
        return std::nullopt;
    }
    if (!writeZip(out, entries, why)) {
        *why = "cannot write " + out.string() + ": " + *why;
        return std::nullopt;
    }
    auto bytes = Files::read(out);
    if (!bytes) {
        *why = "cannot read back " + out.string();
        return std::nullopt;
    }
    if (bytes->size() > settings.maxPackageBytes) {
        Files::remove(out);
        *why = "the archive is larger than server.max_package_bytes (" + std::to_string(settings.maxPackageBytes) +
               " bytes)";
        return std::nullopt;
    }
    if (const std::string refusal = unpackRefusal(out, settings); !refusal.empty()) {
        Files::remove(out);
        *why = "the game would not unpack the archive: " + refusal;
        return std::nullopt;
    }
    return BuiltPackage{id, std::move(*bytes)};
}

}  // namespace dv::publish
