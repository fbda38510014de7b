#pragma once
// The settings file of `dustvale-publish server` and of the release commands that
// share its database: where to listen, where the data lives, the games served with
// their signing recipes per build version, browsers allowed in, TLS and limits.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/backbone/key_recipe.h"

namespace dv::publish::server {

struct BuildRecipe {
    std::string version;  // the build's VID
    backbone::KeyRecipe configKey, dataKey;
};

struct Game {
    std::string id;  // the game's GID
    std::uint64_t maxPackageBytes = 16u << 20;
    std::vector<BuildRecipe> builds;
    const BuildRecipe* build(const std::string& version) const;
};

struct ServerSettings {
    std::string address = "127.0.0.1";
    int port = 8080;
    std::string basePath = "/backbone/";
    int threads = 32;
    // Proxies whose X-Forwarded-For names the client (for the per-address limits).
    std::vector<std::string> trustedProxies;

    std::filesystem::path dataDir;  // relative paths are taken from the settings file's folder
    std::string database;           // "" → SQLite file in the data folder
    std::string dashboardDatabase;  // a read replica for the dashboard's tables; "" → database
    int retentionDays = 0;
    bool sqliteSyncEachCommit = true;  // storage.sqlite_synchronous: "full" or "normal"
    std::size_t groupCommitMax = 1000;
    int releaseRefreshMs = 2000;

    std::vector<Game> games;
    std::vector<std::string> allowedOrigins;

    std::filesystem::path tlsCertificate, tlsPrivateKey;
    bool behindTlsProxy = false;  // the proxy speaks https: cookies are marked Secure

    std::size_t maxBodyBytes = 8192;
    int requestsPerMinute = 600;  // per address; 0 for no limit
    int idleTimeoutSeconds = 10;
    int requestDeadlineSeconds = 5;  // for a request's headers and body
    std::size_t maxIdleConnections = 4000;
    int connectionsPerAddress = 64;  // 0 for no cap
    long long clockSkewSeconds = 86400;

    int passwordIterations = 600000;
    int passwordChecksAtOnce = 2;
    int sessionHours = 12;

    std::string databaseAddress() const;
    bool tls() const { return !tlsCertificate.empty(); }
    const Game* game(const std::string& id) const;
};

// Reads and checks the file; nullopt with the reason in *error.
std::optional<ServerSettings> loadServerSettings(const std::filesystem::path& file, std::string* error);
std::optional<ServerSettings> parseServerSettings(std::string_view toml,
                                                  const std::filesystem::path& folder,
                                                  std::string* error);

}  // namespace dv::publish::server
