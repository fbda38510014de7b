#pragma once
// The backbone's part of the settings file: where the publisher's server is, whether
// to call it at all, the two key recipes and the package size cap.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/settings.h"
#include "services/backbone/key_recipe.h"

namespace dv::backbone {

struct BackboneSettings {
    // The publisher's server; "" (the shipped settings) when there is none: then
    // nothing is reported and nothing downloaded.
    std::string baseUrl;
    bool callHome = true;
    KeyRecipe configKey;  // server.config_key.*
    KeyRecipe dataKey;    // server.data_key.*
    std::uint64_t maxPackageBytes = 16u << 20;

    // The unpacked files of a package may take at most this much room.
    std::uint64_t maxUnpackedBytes() const { return maxPackageBytes * 4; }
};

// Reads and checks the server.* keys. A malformed value gives nullopt and a message
// naming the key and the form it must have. Absent recipes stay unset: reports still
// go out, but no configuration or package can be proven.
std::optional<BackboneSettings> readBackboneSettings(const Settings& settings, std::string* error);

// Whether the base address may be used: https anywhere, plain http only to this
// machine. Otherwise *why says what is wrong with it.
bool isUsableServerUrl(const std::string& url, std::string* why);

}  // namespace dv::backbone
