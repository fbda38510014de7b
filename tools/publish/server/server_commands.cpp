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
#include "tools/publish/server/command_support.h"
#include "tools/publish/server/dashboard_auth.h"
#include "tools/publish/server/password.h"
#include "tools/publish/server/publisher_server.h"
#include "tools/publish/server/experiments.h"
#include "tools/publish/server/releases.h"
#include "tools/publish/server/schema.h"
#include "tools/publish/server/server_settings.h"

namespace dv::publish {

namespace fs = std::filesystem;
using namespace server;

namespace {

constexpr std::size_t kShortestPassword = 8;

// Lets the process hold as many connections as the system allows it.
void raiseFileLimit() {
    // Moves the soft limit up to the hard one, which needs no special rights. A failure is
    // ignored: the server then runs with the limit it was given.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The password typed, or why there is none.
struct PasswordEntry {
    // Set exactly when problem is empty. An empty line still counts as a password here; runPasswd
    // refuses it for its length.
    std::optional<std::string> password;
    std::string problem;
};

// Reads one line when the input is a pipe or file, and asks twice with the echo off at a terminal,
// where a typing slip would go unseen.
PasswordEntry readPassword() {
    std::string first;
    if (!isatty(STDIN_FILENO)) {
        // Fails only when nothing at all could be read; a last line without a line break is still
        // taken.
        if (!std::getline(std::cin, first)) return {std::nullopt, "no password given; nothing changed"};
        // A line that ends in CR LF would otherwise leave the CR as part of the password.
        if (!first.empty() && first.back() == '\r') first.pop_back();
        return {first, {}};
    }
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    // Only the echo goes; the terminal still edits lines, so backspace works. TCSAFLUSH also
    // throws away what was typed before the change.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::string second;
    // Prompts go to standard error, which keeps them out of redirected output.
    std::cerr << "New dashboard password: " << std::flush;
    std::getline(std::cin, first);
    std::cerr << "\nThe same again: " << std::flush;
    std::getline(std::cin, second);
    std::cerr << "\n";
    // Has to come before the comparison returns, or the user's shell would be left without echo.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // End of input at both prompts leaves two equal empty strings; they pass here and fail the
    // length check in runPasswd.
    if (first != second) return {std::nullopt, "the two passwords differ; nothing changed"};
    return {first, {}};
}

}  // namespace

// Starts the server, then leaves this thread waiting for a signal while the server's own threads
// do the work. Returns 0 after an orderly stop; an exception from starting or stopping becomes an
// error message through failWith.
int runServer(const std::vector<std::string>& args) {
    CLI::App app{"Runs the publisher's server: reports, packages and the dashboard.", "dustvale-publish server"};
    fs::path file = kDefaultSettings;
    app.add_option("--settings", file, "The server's settings file")->check(CLI::ExistingFile);
    if (const auto status = parseArguments(app, args)) return *status;
    const auto settings = settingsFrom(file);
    if (!settings) return 1;
    raiseFileLimit();

    // Both signals must be blocked before PublisherServer is built. A thread started with them
    // open could receive one, and its default action would end the process without server.stop().
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the server's threads inherit the mask
    // Writing to a connection the other side has closed then returns an error instead of killing
    // the process.
    signal(SIGPIPE, SIG_IGN);

    // Declared outside the try block, so it outlives the server whose threads log through the
    // hook. The lock keeps lines from different threads whole.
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
        // Takes one signal. The mask stays in place, so a second Ctrl+C during the stop remains
        // pending and does not cut it short.
        sigwait(&signals, &received);
        hooks.log("stopping: finishing the requests under way");
        server.stop();
        hooks.log("stopped");
    } catch (const std::exception& e) {
        return failWith(e.what());
    }
    return 0;
}

// `release [--settings F] [--game G] widen N ...`: the word after the options that
// may come first picks the subcommand (a configuration always holds a '=').
static std::optional<std::vector<std::string>> widenArguments(const std::vector<std::string>& args) {
    // Steps by two because each option is followed by its value: in `--game dv widen 3` the words
    // looked at are `--game` and `widen`, and the result is `--game dv 3`. A game that is itself
    // called widen is skipped as a value. Any other word in an option's place ends the search and
    // means a plain release.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (args[i] == "widen") {
            std::vector<std::string> rest(args.begin(), args.begin() + static_cast<long>(i));
            rest.insert(rest.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            return rest;
        }
        if (args[i] != "--settings" && args[i] != "--game") break;
    }
    return std::nullopt;
}

int runRelease(const std::vector<std::string>& args) {
    // Must come before the parser is set up, which would take the word `widen` for the
    // configuration.
    if (const auto widen = widenArguments(args)) return runWiden(*widen);
    CLI::App app{"Signs a configuration with the game's recipes and releases it as the next version, "
                 "to everyone or to the players the options name.",
                 "dustvale-publish release"};
    fs::path file = kDefaultSettings;
    std::string gameId, contents;
    TargetOptions targeting;
    app.add_option("--settings", file, "The server's settings file")->check(CLI::ExistingFile);
    app.add_option("--game", gameId, "The game's short code (needed when several are served)");
    addTargetOptions(app, targeting);
    app.add_option("config", contents, "KEY=VALUE pairs joined by ':'; the version and keys are added")->required();
    if (const auto status = parseArguments(app, args)) return *status;
    const auto settings = settingsFrom(file);
    if (!settings) return 1;
    const Game* game = chosenGame(*settings, gameId);
    if (!game) return 1;
    // The target options are checked before the database is opened, so a bad one leaves the
    // storage untouched.
    const auto target = targetFrom(targeting);
    if (!target) return 1;
    return withDatabase(*settings, [&](Database& db) {
        std::string why;
        const auto outcome = releaseConfiguration(db, *game, contents, std::nullopt, nowSeconds(), &why, *target);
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
    // Whether version N exists is for rollBack to find out; when it returns nothing, the reason in
    // `why` is what the user sees.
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
    // Registered on the subcommand as well, into the same variable, so the option may stand before
    // or after `add`.
    add->add_option("--settings", file, "The server's settings file")->check(CLI::ExistingFile);
    app.require_subcommand(1);
    if (const auto status = parseArguments(app, args)) return *status;
    const auto settings = settingsFrom(file);
    if (!settings) return 1;

    // A package is served to every game: it must fit the smallest cap among them; the
    // other limits are the game's own.
    backbone::BackboneSettings limits;
    // front() relies on parseServerSettings refusing settings without a game. With caps of 50 and
    // 20 bytes the loop ends at 20.
    limits.maxPackageBytes = settings->games.front().maxPackageBytes;
    for (const Game& g : settings->games) limits.maxPackageBytes = std::min(limits.maxPackageBytes, g.maxPackageBytes);
    std::error_code ec;
    // The random part keeps two runs at the same time from writing to one file.
    const fs::path scratch = fs::temp_directory_path(ec) / ("dustvale-package-" + randomToken(8) + ".zip");
    std::string why;
    const auto package = buildPackage(dir, scratch, limits, &why);
    // Removed before the result is looked at, so a failed build leaves no archive behind either.
    // The bytes to store are already in `package`.
    Files::remove(scratch);
    if (!package) return failWith(why);
    return withDatabase(*settings, [&](Database& db) {
        bool added = false;
        std::string refusal;
        if (!addPackage(db, package->id, package->bytes, nowSeconds(), &added, &refusal)) return failWith(refusal);
        std::cout << "id " << package->id << "\n";
        const Logger quiet([](std::string_view) {});
        // The data key depends on the build's recipe, so there is one line per build of each game.
        // The game and build are named only when there is more than one line to tell apart.
        for (const Game& g : settings->games)
            for (const BuildRecipe& b : g.builds)
                std::cout << "key " << backbone::generateDataKey(package->bytes, b.dataKey, quiet)
                          << (settings->games.size() == 1 && g.builds.size() == 1 ? ""
                                                                                  : " (" + g.id + " build " + b.version + ")")
                          << "\n";
        // The keys are printed in this case too, so adding the same folder again is a way to see
        // them once more.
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
        std::map<std::string, std::map<long long, long long>> holders;
        // Fetched once per game before the loop, not once per release.
        for (const Game& g : settings->games) holders[g.id] = holdersByVersion(db, g.id);
        std::cout << "releases:" << (releases.empty() ? " none" : "") << "\n";
        for (std::size_t i = 0; i < releases.size(); ++i) {
            const ReleaseRow& r = releases[i];
            // A release has one row per build, and the version is printed for the first of them.
            // This relies on listReleases returning rows of the same game and version next to each
            // other.
            if (i > 0 && releases[i - 1].game == r.game && releases[i - 1].version == r.version) continue;
            // A game that is in the database but no longer in the settings gets an empty map from
            // operator[], so its releases show 0 players.
            const auto held = holders[r.game].find(r.version);
            const long long players = held == holders[r.game].end() ? 0 : held->second;
            std::cout << "  " << r.game << " version " << r.version << "  " << utcMinute(r.releasedAt)
                      << (r.fromVersion ? "  (rollback to " + std::to_string(*r.fromVersion) + ")" : "") << "\n"
                      << "    for " << describeTarget(r.target) << "; " << players
                      << (players == 1 ? " player holds it" : " players hold it") << "\n"
                      << "    " << (r.contents.empty() ? "(nothing but the version)" : r.contents) << "\n";
        }
        for (const Game& g : settings->games)
            for (const Experiment& e : listExperiments(db, g.id)) {
                // A copy, so that the experiment's name, printed on this line already, can be
                // cleared before the target is described.
                Target players = e.target;
                players.experiment.clear();
                std::cout << "  " << g.id << " experiment " << e.name << "  " << utcMinute(e.startedAt) << "  for "
                          << describeTarget(players) << "\n   ";
                for (const Arm& a : e.arms) std::cout << " arm " << a.label << " = version " << a.version << ";";
                // stoppedAt decides between the two endings; the kept arm and final version are
                // read only for a stopped experiment.
                std::cout << (e.stoppedAt ? " stopped " + utcMinute(*e.stoppedAt) + ", kept " + e.keptArm +
                                                " as version " + std::to_string(e.finalVersion.value_or(0))
                                          : " running")
                          << "\n";
            }
        const auto packages = listPackages(db);
        std::cout << "packages:" << (packages.empty() ? " none" : "") << "\n";
        for (const StoredPackage& p : packages)
            std::cout << "  " << p.id << "  " << p.size << " bytes  " << utcMinute(p.addedAt) << "\n";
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
    // A password it cannot take is refused like a bad option: status 2.
    const PasswordEntry entry = readPassword();
    // A problem from reading comes first; the length is judged only when there is a password. A
    // piped "secret7" with a CR has lost the CR by now, counts 7 and is refused.
    std::string refusal = entry.password ? "" : entry.problem;
    if (entry.password && entry.password->size() < kShortestPassword)
        refusal = "the password needs at least " + std::to_string(kShortestPassword) + " characters";
    if (!refusal.empty()) {
        // Called for its message; the status returned is 2 whatever failWith gives.
        failWith(refusal);
        return 2;
    }
    // Holds a value from here on: readPassword gives a problem text whenever it gives no password,
    // and that has returned above.
    const std::optional<std::string>& password = entry.password;
    return withDatabase(*settings, [&](Database& db) {
        setPassword(db, *password, settings->passwordIterations);
        std::cout << "dashboard password set; earlier sessions are logged out" << std::endl;
        return 0;
    });
}

}  // namespace dv::publish
