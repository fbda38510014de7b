/*
 * Turns the settings text into a ServerSettings, or into one error line and no settings.
 * loadServerSettings reads the file and passes its folder to parseServerSettings, which fills in
 * defaults, resolves relative paths against that folder and checks the values. The number and
 * boolean readers share one convention: an absent key leaves the target as it was, a bad value
 * sets the error and returns false. Checks can therefore be chained, and the first failure is the
 * one reported.
 */
#include "tools/publish/server/server_settings.h"

#include <charconv>
#include <set>

#include "engine/files.h"
#include "engine/settings.h"
#include "tools/publish/server/database.h"
#include "services/backbone/backbone_settings.h"

namespace dv::publish::server {

namespace {

namespace fs = std::filesystem;

// Returns false in each case so that a caller can report and leave in one statement. A null
// `error` means the caller does not want the text.
bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

bool readInt(const Settings& s, const std::string& key, long long low, long long high, long long& out,
             std::string* error) {
    if (!s.gives(key)) return true;
    const std::string v = s.get(key);
    long long value = 0;
    // from_chars skips no spaces and stops at the first character that is not part of the number.
    // "80x" therefore parses as 80 with `end` at the x, which the comparison with the text's end
    // refuses; a number too big for long long sets `ec`.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size() || value < low || value > high)
        return fail(error, "settings: " + key + " must be a whole number from " + std::to_string(low) +
                               " to " + std::to_string(high));
    out = value;
    return true;
}

// Lets fields of different integer types share readInt. The current value goes in as the default
// and is not held against the range. The cast back checks nothing, so the range given must fit T.
template <class T>
bool readNumber(const Settings& s, const std::string& key, long long low, long long high, T& out,
                std::string* error) {
    long long value = static_cast<long long>(out);
    if (!readInt(s, key, low, high, value, error)) return false;
    out = static_cast<T>(value);
    return true;
}

bool readBool(const Settings& s, const std::string& key, bool& out, std::string* error) {
    if (!s.gives(key)) return true;
    const std::string v = s.get(key);
    // Exact spelling only: "True", "1" and "yes" are refused.
    if (v != "true" && v != "false") return fail(error, "settings: " + key + " must be true or false");
    out = v == "true";
    return true;
}

// Reads key.0, key.1 and so on up to the first index missing; an absent list comes out empty.
std::vector<std::string> readList(const Settings& s, const std::string& key) {
    std::vector<std::string> out;
    for (int i = 0; s.has(key + "." + std::to_string(i)); ++i) out.push_back(s.get(key + "." + std::to_string(i)));
    return out;
}

// A build's two recipes, checked by the game's own rules: its keys are handed over
// under the names the game reads them by.
bool readBuild(const Settings& s, const std::string& prefix, const std::string& gameId,
               BuildRecipe& out, std::string* error) {
    out.version = s.get(prefix + ".version", "");
    if (out.version.empty())
        return fail(error, "settings: " + prefix + ".version is missing (the build's version number)");
    Settings recipe;
    // With the prefix game.0.build.1, the key game.0.build.1.data_key.x is passed on as
    // server.data_key.x. The dot after the prefix keeps build.1 from also picking up the keys of
    // build.10.
    for (const auto& [key, value] : s.all())
        if (key.starts_with(prefix + ".config_key.") || key.starts_with(prefix + ".data_key."))
            recipe.set("server." + key.substr(prefix.size() + 1), value);
    std::string why;
    const auto read = backbone::readBackboneSettings(recipe, &why);
    const std::string where = "game " + gameId + " build " + out.version;
    if (!read) {
        // Undoes the renaming in the message: the 7 characters of "server." give way to the game
        // and build, so the error does not name a key the settings file never had.
        const auto at = why.find("server.");
        return fail(error, at == std::string::npos ? why : why.replace(at, 7, where + ": "));
    }
    // The recipes can read without error and still be incomplete, so both are asked for here.
    if (!read->configKey.ready() || !read->dataKey.ready())
        return fail(error, "settings: " + where + " needs both config_key and data_key");
    out.configKey = read->configKey;
    out.dataKey = read->dataKey;
    return true;
}

bool readGames(const Settings& s, std::vector<Game>& games, std::string* error) {
    std::set<std::string> ids;
    for (int g = 0; s.has("game." + std::to_string(g) + ".id"); ++g) {
        const std::string prefix = "game." + std::to_string(g);
        Game game;
        game.id = s.get(prefix + ".id");
        // insert() reports false for an id already seen, so an empty and a repeated id end in the
        // same error.
        if (game.id.empty() || !ids.insert(game.id).second)
            return fail(error, "settings: " + prefix + ".id must be a game's short code, each given once");
        // The top is 2147483648 bytes; 1LL makes the shift happen in 64 bits, as the result does
        // not fit a 32-bit int.
        if (!readNumber(s, prefix + ".max_package_bytes", 1, 1LL << 31, game.maxPackageBytes, error))
            return false;
        std::set<std::string> versions;
        for (int b = 0; s.has(prefix + ".build." + std::to_string(b) + ".version"); ++b) {
            BuildRecipe build;
            if (!readBuild(s, prefix + ".build." + std::to_string(b), game.id, build, error)) return false;
            // Unique within one game only, because Game::build returns the first match; two games
            // may use the same version number.
            if (!versions.insert(build.version).second)
                return fail(error, "settings: game " + game.id + " lists build " + build.version + " twice");
            game.builds.push_back(std::move(build));
        }
        if (game.builds.empty())
            return fail(error, "settings: game " + game.id + " has no [[game.build]] with its recipes");
        games.push_back(std::move(game));
    }
    if (games.empty()) return fail(error, "settings: no [[game]] is configured");
    return true;
}

// An empty path stays empty, since joining it to the folder would make an unset certificate look
// set and defeat the pair check in parseServerSettings.
fs::path under(const fs::path& folder, const fs::path& p) {
    return p.empty() || p.is_absolute() ? p : folder / p;
}

}  // namespace

// Null for an unknown version. The pointer leads into `builds` and holds only while that vector is
// unchanged.
const BuildRecipe* Game::build(const std::string& version) const {
    for (const BuildRecipe& b : builds)
        if (b.version == version) return &b;
    return nullptr;
}

const Game* ServerSettings::game(const std::string& id) const {
    for (const Game& g : games)
        if (g.id == id) return &g;
    return nullptr;
}

std::string ServerSettings::databaseAddress() const {
    return database.empty() ? (dataDir / "reports.sqlite").string() : database;
}

std::optional<ServerSettings> parseServerSettings(std::string_view toml, const fs::path& folder,
                                                  std::string* error) {
    std::string why;
    const auto s = Settings::parse(toml, &why);
    if (!s) {
        fail(error, "settings: " + why);
        return std::nullopt;
    }
    ServerSettings out;
    // The struct's own initial value is the fallback, so this default is kept in one place.
    out.address = s->get("listen.address", out.address);
    out.basePath = s->get("listen.base_path", out.basePath);
    if (!out.basePath.starts_with("/") || !out.basePath.ends_with("/") ||
        out.basePath.find("..") != std::string::npos) {
        fail(error, "settings: listen.base_path must begin and end with a slash");
        return std::nullopt;
    }
    out.dataDir = under(folder, s->get("storage.data_dir", "publisher-data"));
    out.database = s->get("storage.database", "");
    // A PostgreSQL address is kept as written; anything else is a file path and is taken relative
    // to the settings folder. Empty stays empty, which databaseAddress turns into reports.sqlite
    // in the data folder.
    if (!out.database.empty() && !isPostgresAddress(out.database)) out.database = under(folder, out.database).string();
    out.dashboardDatabase = s->get("storage.dashboard_database", "");
    const std::string sync = s->get("storage.sqlite_synchronous", "full");
    if (sync != "full" && sync != "normal") {
        fail(error, "settings: storage.sqlite_synchronous must be \"full\" or \"normal\"");
        return std::nullopt;
    }
    out.sqliteSyncEachCommit = sync == "full";
    if (!out.dashboardDatabase.empty() && !isPostgresAddress(out.dashboardDatabase))
        out.dashboardDatabase = under(folder, out.dashboardDatabase).string();
    out.tlsCertificate = under(folder, s->get("tls.certificate", ""));
    out.tlsPrivateKey = under(folder, s->get("tls.private_key", ""));
    out.allowedOrigins = readList(*s, "browser.allowed_origins");
    out.trustedProxies = readList(*s, "listen.trusted_proxies");
    // && stops at the first failure, so `error` holds that one message. The games come last and
    // are not read when a number before them is wrong.
    const bool ok =
        readNumber(*s, "listen.port", 0, 65535, out.port, error) &&
        readNumber(*s, "listen.threads", 1, 1024, out.threads, error) &&
        readNumber(*s, "storage.retention_days", 0, 100000, out.retentionDays, error) &&
        readNumber(*s, "storage.group_commit_max", 1, 5000, out.groupCommitMax, error) &&
        readNumber(*s, "storage.release_refresh_ms", 10, 3600000, out.releaseRefreshMs, error) &&
        readBool(*s, "tls.behind_proxy", out.behindTlsProxy, error) &&
        readNumber(*s, "limits.max_body_bytes", 256, 1 << 20, out.maxBodyBytes, error) &&
        readNumber(*s, "limits.requests_per_minute", 0, 1000000000, out.requestsPerMinute, error) &&
        readNumber(*s, "limits.idle_timeout_s", 1, 3600, out.idleTimeoutSeconds, error) &&
        readNumber(*s, "limits.request_deadline_s", 1, 3600, out.requestDeadlineSeconds, error) &&
        readNumber(*s, "limits.max_idle_connections", 16, 1000000, out.maxIdleConnections, error) &&
        readNumber(*s, "limits.connections_per_address", 0, 1000000, out.connectionsPerAddress, error) &&
        readNumber(*s, "limits.clock_skew_s", 0, 1LL << 40, out.clockSkewSeconds, error) &&
        readNumber(*s, "dashboard.password_iterations", 1000, 100000000, out.passwordIterations, error) &&
        readNumber(*s, "dashboard.session_hours", 1, 24 * 365, out.sessionHours, error) &&
        readNumber(*s, "dashboard.password_checks_at_once", 1, 64, out.passwordChecksAtOnce, error) &&
        readGames(*s, out.games, error);
    if (!ok) return std::nullopt;
    // True when exactly one of the two is given; both or neither passes.
    if (out.tlsCertificate.empty() != out.tlsPrivateKey.empty()) {
        fail(error, "settings: tls.certificate and tls.private_key go together");
        return std::nullopt;
    }
    return out;
}

std::optional<ServerSettings> loadServerSettings(const fs::path& file, std::string* error) {
    const auto text = Files::read(file);
    if (!text) {
        fail(error, file.string() + ": cannot read the settings file");
        return std::nullopt;
    }
    std::error_code ec;
    // Paths in the file are relative to the file, not to where the server was started:
    // conf/server.toml opened from /srv gives /srv/conf.
    const fs::path folder = fs::absolute(file, ec).parent_path();
    return parseServerSettings(*text, folder, error);
}

}  // namespace dv::publish::server
