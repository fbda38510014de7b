#pragma once
// The backbone's part of the settings file: where the publisher's server is, whether
// to call it at all, the two key recipes and the caps on what the server may send.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/settings.h"
#include "engine/zip_extractor.h"
#include "services/backbone/key_recipe.h"

namespace dv::backbone {

struct BackboneSettings {
    // The publisher's server; "" (the shipped settings) when there is none: then
    // nothing is reported and nothing downloaded.
    std::string baseUrl;
    bool callHome = true;
    KeyRecipe configKey;  // server.config_key.*
    KeyRecipe dataKey;    // server.data_key.*
    // The caps hold whatever the server sends; each default lies far above what a
    // real configuration or package needs, so only a broken or hostile one meets it.
    std::uint64_t maxPackageBytes = 16u << 20;  // a real package: tens of KiB
    // A call-home answer, and so a configuration string kept in the save file, which
    // is written at every step of play: a real one is a few hundred bytes.
    std::uint64_t maxConfigBytes = 64u << 10;
    // Entries of a package's index (articles, games): a real one has a few dozen; each
    // becomes pieces on screen and parsed records.
    std::uint64_t maxPackageEntries = 1000;
    // Files in a package's archive: the index and a picture or two per entry.
    std::uint64_t maxPackageFiles = 2000;
    // The index file: a real one is a few KiB; the whole document is held parsed.
    std::uint64_t maxIndexBytes = 1u << 20;
    // An entry name of the archive: a real one is "<id>/<picture>", two parts and a
    // few dozen bytes. Making its folders costs in proportion to both.
    std::uint64_t maxEntryNameBytes = 256;
    std::uint64_t maxEntryDepth = 8;

    // The unpacked files of a package may take at most this much room.
    std::uint64_t maxUnpackedBytes() const { return maxPackageBytes * 4; }
};

// The limits a package archive is unpacked under, the same for the game and for the
// publisher's tools that try a package before publishing it.
ZipLimits packageZipLimits(const BackboneSettings& settings);

// Reads and checks the server.* keys. A malformed value gives nullopt and a message
// naming the key and the form it must have. Absent recipes stay unset: reports still
// go out, but no configuration or package can be proven.
std::optional<BackboneSettings> readBackboneSettings(const Settings& settings, std::string* error);

// Whether the base address may be used: https anywhere, plain http only to this
// machine. Otherwise *why says what is wrong with it.
bool isUsableServerUrl(const std::string& url, std::string* why);

}  // namespace dv::backbone
