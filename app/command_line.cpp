/*
 * Builds a CommandLine from argv with CLI11. Each option is bound by reference to a field, parsing
 * fills the fields in, and relative paths are then fixed against the working folder. Help, version
 * and usage errors all leave the parser as exceptions and come back as exitStatus, with the paths
 * not yet made absolute, so a caller has to look at exitStatus before it uses the rest.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "engine/store_pages.h"

#ifndef DUSTVALE_VERSION
#define DUSTVALE_VERSION "unknown"
#endif

namespace dv {

namespace {

std::string upper(std::string s) {
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Every folder and file the run reads or writes, fixed against the working folder
// once, here: pictures found in the documents folder are drawn from the path they
// were found at, and a relative one would be looked up under the resources instead.
void makeAbsolute(std::filesystem::path& path) {
    // An empty path stands for an option that was not given and has to stay empty; "-" is the
    // script's mark for standard input, not a file name.
    if (path.empty() || path == "-" || path.is_absolute()) return;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // Run from /home/u, "../pics/./a" becomes /home/pics/a. The cleaning is purely textual, so
    // symbolic links are not resolved. On an error the path stays as it was given.
    if (!ec) path = absolute.lexically_normal();
}

void makePathsAbsolute(CommandLine& cl) {
    BackendOptions& o = cl.backend;
    // Pointers let the loop change the fields in place. A new path option has to be added to this
    // list, or it stays relative.
    for (std::filesystem::path* p : {&o.resourceDir, &o.documentsDir, &o.cachesDir,
                                     &o.settingsFile, &o.configDir, &o.scriptPath, &cl.galleryDir})
        makeAbsolute(*p);
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine cl;
    BackendOptions& o = cl.backend;
    CLI::App app{"Dustvale, a point-and-click escape from a frontier bar.\n"
                 "Opens the game window; with --headless it runs a script without a window,\n"
                 "on a virtual clock, in a temporary documents folder unless --data-dir is given.",
                 "dustvale"};
    app.set_version_flag("--version", std::string("dustvale ") + DUSTVALE_VERSION);
    app.add_flag("--headless", o.headless, "Run without a window (needs --script)");
    app.add_option("--script", o.scriptPath,
                   "Script to run: lines 'tap X Y', 'wait MS', 'key NAME', 'alert N', 'shot FILE',"
                   " 'print'"
                   " ('-' reads standard input)");
    app.add_option("--data-dir", o.documentsDir, "Documents folder (caches in DIR/caches)");
    app.add_option("--resources", o.resourceDir, "Resource folder")->check(CLI::ExistingDirectory);
    app.add_option("--settings", o.settingsFile, "Settings file (TOML)")->check(CLI::ExistingFile);
    app.add_option("--config-dir", o.configDir,
                   "Folder of the player's settings.toml: captions (C), speech (F2), full screen "
                   "(F11), renderer (default: $XDG_CONFIG_HOME/dustvale in the window, none headless)");
    app.add_option("--seed", o.seed, "Seed of the random numbers");
    app.add_option("--now", o.nowSeconds, "Device clock at start, seconds since 1970")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--lang", o.lang, "Interface and locale language (en, zh-Hant, zh_TW, fil...)");
    // "us" is stored as "US"; the value is not checked against a list of countries.
    app.add_option("--country", o.country, "Locale country (US, DE...)")
        ->transform([](std::string s) { return upper(std::move(s)); });
    // As a transform, IsMember also replaces the typed text with the spelling in kMarkets, so
    // later comparisons need not ignore case.
    app.add_option("--market", o.market, "Target store (default: google)")
        ->transform(CLI::IsMember(kMarkets, CLI::ignore_case));
    app.add_flag("--offline", o.offline,
                 "Play without any network: no reports to the publisher, no downloads");
    app.add_flag("--demo", cl.demo, "Run the engine's demonstration scene instead of the game");
    app.add_flag("--hotspots", cl.hotspots, "Print the hotspots of every view and exit");
    app.add_option("--gallery", cl.galleryDir,
                   "Write a picture of every screen and contact sheets into DIR and exit "
                   "(with --lang for another language)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help, version or error text and returns 0 for the first two. The
        // library's various error codes are all folded into 2.
        const int status = app.exit(e);
        cl.exitStatus = status == 0 ? 0 : 2;
        return cl;
    }
    // Judged by the path alone, so a default put into resourceDir before this line would count as
    // given.
    cl.resourcesGiven = !o.resourceDir.empty();
    makePathsAbsolute(cl);
    return cl;
}

}  // namespace dv
