// `release widen N --share P` and `experiment start|stop`: staged releases and
// experiments, working on the database the settings name.
#include <iostream>

#include "tools/publish/server/command_support.h"
#include "tools/publish/server/experiments.h"

namespace dv::publish {

namespace fs = std::filesystem;
using namespace server;

namespace {

// "A=KEY=VALUE:KEY=VALUE" → arm A with those contents.
std::optional<std::vector<ArmContents>> armsFrom(const std::vector<std::string>& given) {
    std::vector<ArmContents> arms;
    for (const std::string& text : given) {
        // Only the first '=' splits the text, since the contents hold '=' signs of their own:
        // "A=SPEED=2:LIVES=3" gives the arm "A" with the contents "SPEED=2:LIVES=3". A text with
        // no '=' or with nothing before it ends the whole parse, so no partial list of arms is
        // ever returned.
        const auto eq = text.find('=');
        if (eq == std::string::npos || eq == 0) {
            failWith("--arm " + text + ": write it as NAME=\"KEY=VALUE:...\"");
            return std::nullopt;
        }
        arms.push_back({text.substr(0, eq), text.substr(eq + 1)});
    }
    return arms;
}

// Runs startExperiment inside withDatabase and turns its result into the exit status. An empty
// result means failure, with the reason left in `why`; otherwise the result pairs each arm's label
// with the outcome of its release, printed one after another.
int startExperimentCommand(const ServerSettings& settings, const Game& game, const std::string& name,
                           const std::vector<ArmContents>& arms, const Target& target) {
    return withDatabase(settings, [&](Database& db) {
        std::string why;
        const auto released = startExperiment(db, game, name, arms, target, nowSeconds(), &why);
        if (!released) return failWith(why);
        std::cout << "started experiment " << name << " for " << describeTarget(target) << "\n";
        for (const auto& [label, outcome] : *released) {
            std::cout << "arm " << label << ": ";
            printRelease(game.id, outcome);
        }
        return 0;
    });
}

// The counterpart of startExperimentCommand, but with a single release outcome to print, because
// one configuration, that of the arm `keep`, goes to all the experiment's players.
int stopExperimentCommand(const ServerSettings& settings, const Game& game, const std::string& name,
                          const std::string& keep) {
    return withDatabase(settings, [&](Database& db) {
        std::string why;
        const auto outcome = stopExperiment(db, game, name, keep, nowSeconds(), &why);
        if (!outcome) return failWith(why);
        std::cout << "stopped experiment " << name << ", keeping arm " << keep << " for all its players\n";
        printRelease(game.id, *outcome);
        return 0;
    });
}

}  // namespace

int runWiden(const std::vector<std::string>& args) {
    CLI::App app{"Grows the share of players a staged release reaches.", "dustvale-publish release widen"};
    fs::path file = kDefaultSettings;
    std::string gameId, share;
    long long version = 0;
    app.add_option("--settings", file, "The server's settings file")->check(CLI::ExistingFile);
    app.add_option("--game", gameId, "The game's short code (needed when several are served)");
    app.add_option("version", version, "The staged release")->required();
    app.add_option("--share", share, "The new percent of matching players (0-100)")->required();
    if (const auto status = parseArguments(app, args)) return *status;
    // Parsed before the settings are loaded, so a mistyped share ends the command without the
    // database being opened. "12.5" becomes 1250 here, and shareText turns it back into a percent
    // for the closing message.
    const auto bp = parseShare(share);
    if (!bp) return failWith("--share " + share + ": give a percent from 0 to 100 (at most two decimals)");
    const auto settings = settingsFrom(file);
    if (!settings) return 1;
    const Game* game = chosenGame(*settings, gameId);
    if (!game) return 1;
    return withDatabase(*settings, [&](Database& db) {
        std::string why;
        if (!widenRelease(db, *game, version, *bp, &why)) return failWith(why);
        std::cout << "release " << version << " of " << game->id << " now reaches " << shareText(*bp)
                  << " of its players" << std::endl;
        return 0;
    });
}

int runExperiment(const std::vector<std::string>& args) {
    CLI::App app{"Runs an experiment: matching players are split into arms, each with its own configuration.",
                 "dustvale-publish experiment"};
    fs::path file = kDefaultSettings;
    std::string gameId, name, keep;
    std::vector<std::string> armTexts;
    TargetOptions targeting;
    // Both subcommands write to the same variables, which works because a run takes just one of
    // them. The options keep references to these locals, so the locals must stay alive until
    // parseArguments is done.
    const auto common = [&](CLI::App* sub) {
        sub->add_option("--settings", file, "The server's settings file")->check(CLI::ExistingFile);
        sub->add_option("--game", gameId, "The game's short code (needed when several are served)");
        sub->add_option("name", name, "The experiment's name (letters, digits, '-', '_')")->required();
    };
    // Also accepted ahead of the subcommand's name, filling the same `file` as the option inside
    // `start` and `stop`.
    app.add_option("--settings", file, "The server's settings file")->check(CLI::ExistingFile);
    CLI::App* start = app.add_subcommand("start", "Release one version per arm and split the players among them");
    common(start);
    start->add_option("--arm", armTexts, "NAME=\"KEY=VALUE:...\", once per arm (two or more)")->required();
    addTargetOptions(*start, targeting);
    CLI::App* stop = app.add_subcommand("stop", "Give the kept arm's configuration to all the experiment's players");
    common(stop);
    stop->add_option("--keep", keep, "The arm to keep")->required();
    // Exactly one subcommand must be given, so once `stop` is ruled out below, the run can only be
    // `start`.
    app.require_subcommand(1);
    if (const auto status = parseArguments(app, args)) return *status;
    const auto settings = settingsFrom(file);
    if (!settings) return 1;
    const Game* game = chosenGame(*settings, gameId);
    if (!game) return 1;
    // Has to come before the arms and target are read: those options exist only on `start`, and
    // armTexts is empty for a `stop`.
    if (stop->parsed()) return stopExperimentCommand(*settings, *game, name, keep);
    // Both conversions run before either result is tested, so the targeting options are still
    // examined when an arm is malformed.
    const auto arms = armsFrom(armTexts);
    const auto target = targetFrom(targeting);
    if (!arms || !target) return 1;
    return startExperimentCommand(*settings, *game, name, *arms, *target);
}

}  // namespace dv::publish
