// The production server and its release workflow: `server`, `release`, `package add`,
// `list`, `rollback N` and `passwd`, all working on the database the settings name.
#include <CLI/CLI.hpp>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <mutex>

#include "engine/files.h"
#include "engine/logger.h"
#include "services/backbone/keys.h"
#include "tools/publish/commands.h"
#include "tools/publish/package_builder.h"
#include "tools/publish/server/dashboard_auth.h"
#include "tools/publish/server/password.h"
#include "tools/publish/server/publisher_server.h"
#include "tools/publish/server/releases.h"
#include "tools/publish/server/schema.h"
#include "tools/publish/server/server_settings.h"

namespace dv::publish {

namespace fs = std::filesystem;
using namespace server;

namespace {

constexpr const char* kDefaultSettings = "publisher-server.toml";
constexpr std::size_t kShortestPassword = 8;

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string utcTime(long long t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &tm);
    return text;
}

std::optional<ServerSettings> settingsFrom(const fs::path& file) {
    std::string why;
    auto settings = loadServerSettings(file, &why);
    if (!settings) {
        failWith(why);
        return std::nullopt;
    }
    std::error_code ec;
    if (settings->database.empty()) createDataFolder(settings->dataDir, ec);
    return settings;
}

// The game a command is about: the one named, or the only one configured.
const Game* chosenGame(const ServerSettings& s, const std::string& id) {
    if (id.empty() && s.games.size() == 1) return &s.games.front();
    if (const Game* g = s.game(id)) return g;
    std::string known;
    for (const Game& g : s.games) known += (known.empty() ? "" : ", ") + g.id;
    failWith(id.empty() ? "name the game with --game (one of: " + known + ")"
                        : "no game " + id + " in the settings (known: " + known + ")");
    return nullptr;
}

// Runs `use` on the settings' database, its tables made; database failures end the
// command with their reason.
template <class F>
int withDatabase(const ServerSettings& s, F&& use) {
    try {
        const auto db = openDatabase(s.databaseAddress());
        ensureSchema(*db);
        return use(*db);
    } catch (const DatabaseError& e) {
        return failWith(std::string("database: ") + e.what());
    }
}

void printRelease(const std::string& game, const ReleaseOutcome& outcome) {
    std::cout << "released " << game << " version " << outcome.version << "\n";
    for (const auto& [build, text] : outcome.signedByBuild) std::cout << "build " << build << ": " << text << "\n";
    std::cout.flush();
}

// Lets the process hold as many connections as the system allows it.
void raiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::optional<std::string> readPassword() {
    std::string first;
    if (!isatty(STDIN_FILENO)) {
        if (!std::getline(std::cin, first)) return std::nullopt;
        if (!first.empty() && first.back() == '\r') first.pop_back();
        return first;
    }
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::string second;
    std::cerr << "New dashboard password: " << std::flush;
    std::getline(std::cin, first);
    std::cerr << "\nThe same again: " << std::flush;
    std::getline(std::cin, second);
    std::cerr << "\n";
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (first != second) {
        failWith("the two passwords differ; nothing changed");
        return std::nullopt;
    }
    return first;
}

}  // namespace

int runServer(const std::vector<std::string>& args) {
    CLI::App app{"Runs the publisher's server: reports, packages and the dashboard.", "dustvale-publish server"};
    fs::path file = kDefaultSettings;
    app.add_option("--settings", file, "The server's settings file")->check(CLI::ExistingFile);
    if (const auto status = parseArguments(app, args)) return *status;
    const auto settings = settingsFrom(file);
    if (!settings) return 1;
    raiseFileLimit();

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the server's threads inherit the mask
    signal(SIGPIPE, SIG_IGN);

    std::mutex logMutex;
    ServerHooks hooks;
    hooks.log = [&logMutex](const std::string& line) {
        const std::lock_guard<std::mutex> lock(logMutex);
        std::cerr << "server: " << line << std::endl;
    };
    try {
        PublisherServer server(*settings, hooks);
        hooks.log("listening on " + server.baseUrl() + " (dashboard at /dashboard)");
        int received = 0;
        sigwait(&signals, &received);
        hooks.log("stopping: finishing the requests under way");
        server.stop();
        hooks.log("stopped");
    } catch (const std::exception& e) {
        return failWith(e.what());
    }
    return 0;
}

int runRelease(const std::vector<std::string>& args) {
    CLI::App app{"Signs a configuration with the game's recipes and releases it as the next version.",
                 "dustvale-publish release"};
    fs::path file = kDefaultSettings;
    std::string gameId, contents;
    app.add_option("--settings", file, "The server's settings file")->check(CLI::ExistingFile);
    app.add_option("--game", gameId, "The game's short code (needed when several are served)");
    app.add_option("config", contents, "KEY=VALUE pairs joined by ':'; the version and keys are added")->required();
    if (const auto status = parseArguments(app, args)) return *status;
    const auto settings = settingsFrom(file);
    if (!settings) return 1;
    const Game* game = chosenGame(*settings, gameId);
    if (!game) return 1;
    return withDatabase(*settings, [&](Database& db) {
        std::string why;
        const auto outcome = releaseConfiguration(db, *game, contents, std::nullopt, nowSeconds(), &why);
        if (!outcome) return failWith(why);
        printRelease(game->id, *outcome);
        return 0;
    });
}

int runRollback(const std::vector<std::string>& args) {
    CLI::App app{"Releases a new version holding what version N held.", "dustvale-publish rollback"};
    fs::path file = kDefaultSettings;
    std::string gameId;
    long long version = 0;
    app.add_option("--settings", file, "The server's settings file")->check(CLI::ExistingFile);
    app.add_option("--game", gameId, "The game's short code (needed when several are served)");
    app.add_option("version", version, "The version whose contents to release again")->required();
    if (const auto status = parseArguments(app, args)) return *status;
    const auto settings = settingsFrom(file);
    if (!settings) return 1;
    const Game* game = chosenGame(*settings, gameId);
    if (!game) return 1;
    return withDatabase(*settings, [&](Database& db) {
        std::string why;
        const auto outcome = rollBack(db, *game, version, nowSeconds(), &why);
        if (!outcome) return failWith(why);
        printRelease(game->id, *outcome);
        return 0;
    });
}

int runPackage(const std::vector<std::string>& args) {
    CLI::App app{"Stores content packages for the server.", "dustvale-publish package"};
    fs::path file = kDefaultSettings, dir;
    app.add_option("--settings", file, "The server's settings file")->check(CLI::ExistingFile);
    CLI::App* add = app.add_subcommand("add", "Pack DIR (named after the package id), check it and store it");
    add->add_option("dir", dir, "Package folder")->required()->check(CLI::ExistingDirectory);
    add->add_option("--settings", file, "The server's settings file")->check(CLI::ExistingFile);
    app.require_subcommand(1);
    if (const auto status = parseArguments(app, args)) return *status;
    const auto settings = settingsFrom(file);
    if (!settings) return 1;

    // A package is served to every game: it must fit the smallest cap among them; the
    // other limits are the game's own.
    backbone::BackboneSettings limits;
    limits.maxPackageBytes = settings->games.front().maxPackageBytes;
    for (const Game& g : settings->games) limits.maxPackageBytes = std::min(limits.maxPackageBytes, g.maxPackageBytes);
    std::error_code ec;
    const fs::path scratch = fs::temp_directory_path(ec) / ("dustvale-package-" + randomToken(8) + ".zip");
    std::string why;
    const auto package = buildPackage(dir, scratch, limits, &why);
    Files::remove(scratch);
    if (!package) return failWith(why);
    return withDatabase(*settings, [&](Database& db) {
        bool added = false;
        std::string refusal;
        if (!addPackage(db, package->id, package->bytes, nowSeconds(), &added, &refusal)) return failWith(refusal);
        std::cout << "id " << package->id << "\n";
        const Logger quiet([](std::string_view) {});
        for (const Game& g : settings->games)
            for (const BuildRecipe& b : g.builds)
                std::cout << "key " << backbone::generateDataKey(package->bytes, b.dataKey, quiet)
                          << (settings->games.size() == 1 && g.builds.size() == 1 ? ""
                                                                                  : " (" + g.id + " build " + b.version + ")")
                          << "\n";
        if (!added) std::cout << "(stored already with these very bytes)\n";
        std::cout.flush();
        return 0;
    });
}

int runList(const std::vector<std::string>& args) {
    CLI::App app{"Lists the releases and packages in the server's database.", "dustvale-publish list"};
    fs::path file = kDefaultSettings;
    app.add_option("--settings", file, "The server's settings file")->check(CLI::ExistingFile);
    if (const auto status = parseArguments(app, args)) return *status;
    const auto settings = settingsFrom(file);
    if (!settings) return 1;
    return withDatabase(*settings, [&](Database& db) {
        const auto releases = listReleases(db);
        std::cout << "releases:" << (releases.empty() ? " none" : "") << "\n";
        for (std::size_t i = 0; i < releases.size(); ++i) {
            const ReleaseRow& r = releases[i];
            if (i > 0 && releases[i - 1].game == r.game && releases[i - 1].version == r.version) continue;
            std::cout << "  " << r.game << " version " << r.version << "  " << utcTime(r.releasedAt)
                      << (r.fromVersion ? "  (rollback to " + std::to_string(*r.fromVersion) + ")" : "") << "\n"
                      << "    " << (r.contents.empty() ? "(nothing but the version)" : r.contents) << "\n";
        }
        const auto packages = listPackages(db);
        std::cout << "packages:" << (packages.empty() ? " none" : "") << "\n";
        for (const StoredPackage& p : packages)
            std::cout << "  " << p.id << "  " << p.size << " bytes  " << utcTime(p.addedAt) << "\n";
        std::cout.flush();
        return 0;
    });
}

int runPasswd(const std::vector<std::string>& args) {
    CLI::App app{"Sets the dashboard's password (read from standard input).", "dustvale-publish passwd"};
    fs::path file = kDefaultSettings;
    app.add_option("--settings", file, "The server's settings file")->check(CLI::ExistingFile);
    if (const auto status = parseArguments(app, args)) return *status;
    const auto settings = settingsFrom(file);
    if (!settings) return 1;
    const auto password = readPassword();
    if (!password) return failWith("no password given; nothing changed");
    if (password->size() < kShortestPassword)
        return failWith("the password needs at least " + std::to_string(kShortestPassword) + " characters");
    return withDatabase(*settings, [&](Database& db) {
        setPassword(db, *password, settings->passwordIterations);
        std::cout << "dashboard password set; earlier sessions are logged out" << std::endl;
        return 0;
    });
}

}  // namespace dv::publish
