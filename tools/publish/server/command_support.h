#pragma once
// What the release commands share: the settings file, the game a command is about,
// the database with its tables, and the targeting options of `release` and
// `experiment start`.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>
#include <string>

#include "tools/publish/commands.h"
#include "tools/publish/server/database.h"
#include "tools/publish/server/releases.h"
#include "tools/publish/server/schema.h"
#include "tools/publish/server/server_settings.h"
#include "tools/publish/server/targeting.h"

namespace dv::publish {

inline constexpr const char* kDefaultSettings = "publisher-server.toml";

long long nowSeconds();
std::optional<server::ServerSettings> settingsFrom(const std::filesystem::path& file);
// The game a command is about: the one named, or the only one configured.
const server::Game* chosenGame(const server::ServerSettings& s, const std::string& id);
void printRelease(const std::string& game, const server::ReleaseOutcome& outcome);

// Runs `use` on the settings' database, its tables made; database failures end the
// command with their reason.
template <class F>
int withDatabase(const server::ServerSettings& s, F&& use) {
    try {
        const auto db = server::openDatabase(s.databaseAddress());
        server::ensureSchema(*db);
        return use(*db);
    } catch (const server::DatabaseError& e) {
        return failWith(std::string("database: ") + e.what());
    }
}

struct TargetOptions {
    std::vector<std::string> markets, countries, languages, builds;
    std::string share, start;
};
void addTargetOptions(CLI::App& app, TargetOptions& options);
// The target the options describe; nothing (and the reason printed) when one is wrong.
std::optional<server::Target> targetFrom(const TargetOptions& options);

}  // namespace dv::publish
