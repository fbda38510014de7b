/*
 * Gives the release commands their common steps: loading settings, picking the game, printing a
 * release and turning targeting options into a Target. A command registers its options with
 * addTargetOptions, lets CLI11 fill the TargetOptions, and then passes them to targetFrom. Helpers
 * that can be given bad input report the reason through failWith and return nothing or null, so
 * the caller only has to stop.
 */
#include "tools/publish/server/command_support.h"

#include <chrono>
#include <iostream>

namespace dv::publish {

namespace fs = std::filesystem;
using namespace server;

namespace {

// Merges repeated options and comma-separated lists into one, keeping the first of any duplicates
// and the order given: "DE,FR" followed by "FR,IT" gives DE, FR, IT.
std::vector<std::string> listOf(const std::vector<std::string>& given) {
    std::vector<std::string> out;
    for (const std::string& piece : given)
        for (std::string& item : splitList(piece))
            if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(std::move(item));
    return out;
}

}  // namespace

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<ServerSettings> settingsFrom(const fs::path& file) {
    std::string why;
    auto settings = loadServerSettings(file, &why);
    if (!settings) {
        failWith(why);
        return std::nullopt;
    }
    std::error_code ec;
    // With no database named in the settings, the data folder is made here, before a command goes
    // on to open the database.
    if (settings->database.empty()) createDataFolder(settings->dataDir, ec);
    return settings;
}

// The result points into the settings, so they must outlive it. An empty id is enough only when a
// single game is configured; otherwise the message lists the known ids.
const Game* chosenGame(const ServerSettings& s, const std::string& id) {
    if (id.empty() && s.games.size() == 1) return &s.games.front();
    if (const Game* g = s.game(id)) return g;
    std::string known;
    for (const Game& g : s.games) known += (known.empty() ? "" : ", ") + g.id;
    failWith(id.empty() ? "name the game with --game (one of: " + known + ")"
                        : "no game " + id + " in the settings (known: " + known + ")");
    return nullptr;
}

void printRelease(const std::string& game, const ReleaseOutcome& outcome) {
    std::cout << "released " << game << " version " << outcome.version << "\n";
    for (const auto& [build, text] : outcome.signedByBuild) std::cout << "build " << build << ": " << text << "\n";
    std::cout.flush();
}

// CLI11 keeps references to these fields and fills them while parsing, so the options object must
// live until then. Share and start are taken as text, which lets targetFrom tell "not given" from
// 0.
void addTargetOptions(CLI::App& app, TargetOptions& o) {
    app.add_option("--markets", o.markets, "Only players of these markets (MID, comma-separated)");
    app.add_option("--countries", o.countries, "Only players in these countries (comma-separated)");
    app.add_option("--languages", o.languages, "Only players with these game languages (comma-separated)");
    app.add_option("--builds", o.builds, "Only players of these builds (VID, comma-separated)");
    app.add_option("--share", o.share, "Percent of the matching players (0-100), picked by their device id");
    app.add_option("--start", o.start, "Not before this time: unix seconds or UTC \"2027-01-05T12:00\"");
}

std::optional<Target> targetFrom(const TargetOptions& o) {
    Target t;
    t.markets = listOf(o.markets);
    t.countries = listOf(o.countries);
    t.languages = listOf(o.languages);
    t.builds = listOf(o.builds);
    // An option left empty keeps the default that Target itself sets.
    if (!o.share.empty()) {
        const auto share = parseShare(o.share);
        if (!share) {
            failWith("--share " + o.share + ": give a percent from 0 to 100 (at most two decimals)");
            return std::nullopt;
        }
        t.shareBp = *share;
    }
    if (!o.start.empty()) {
        const auto start = parseStartTime(o.start);
        if (!start) {
            failWith("--start " + o.start + ": give unix seconds or a UTC time like 2027-01-05T12:00");
            return std::nullopt;
        }
        t.startsAt = *start;
    }
    return t;
}

}  // namespace dv::publish
