// dustvale-publish: the publisher's side of the game's services, for a local setup.
#include <iostream>
#include <string_view>

#include "commands.h"

namespace {

// Pairs the word typed on the command line with the function that runs it; usage prints help as it
// stands, right after the name.
struct Command {
    std::string_view name;
    int (*run)(const std::vector<std::string>&);
    std::string_view help;
};

constexpr Command kCommands[] = {
    {"sign-config", dv::publish::runSignConfig,
     "[--settings F] \"KEY=VALUE:...\"   print the string with its key appended"},
    {"data-key", dv::publish::runDataKey, "[--settings F] FILE   print the data key of a file"},
    {"pack", dv::publish::runPack,
     "[--settings F] DIR OUT.zip   build a package from DIR, print its id and data key"},
    {"pack-hostile", dv::publish::runPackHostile,
     "[--settings F] KIND ID OUT.zip   a package to try the game against: picture-bomb, "
     "long-list[:N], many-files[:N]"},
    {"serve", dv::publish::runServe,
     "--root DIR [--port N] [--answer FILE] [--settings F] [--fault MODE] "
     "[--fault-on reports|packages|all]   serve reports and packages on 127.0.0.1"},
    {"server", dv::publish::runServer,
     "[--settings F]   run the publisher's server (reports, packages, dashboard)"},
    {"release", dv::publish::runRelease,
     "[--settings F] [--game G] [targeting] \"KEY=VALUE:...\"   sign and release the next configuration;\n"
     "      widen N --share P   grow the share of staged release N"},
    {"experiment", dv::publish::runExperiment,
     "start NAME --arm A=\"...\" --arm B=\"...\" [--share P] [targeting] | stop NAME --keep A"},
    {"package", dv::publish::runPackage, "add [--settings F] DIR   pack, check and store a package"},
    {"list", dv::publish::runList, "[--settings F]   show the releases, experiments and packages"},
    {"rollback", dv::publish::runRollback,
     "[--settings F] [--game G] N   release again what version N held"},
    {"passwd", dv::publish::runPasswd, "[--settings F]   set the dashboard password (from standard input)"},
};

void printUsage(std::ostream& out) {
    out << "usage: dustvale-publish COMMAND ...\n"
           "The publisher's side of Dustvale: signed configurations, content packages, a\n"
           "loopback server for trying the game, and the publisher's server.\n"
           "Each command answers --help.\n\n";
    for (const Command& c : kCommands) out << "  " << c.name << " " << c.help << "\n";
    out << "\n  --help      this text\n  --version   the program's version\n";
}

// Asked for: on standard output with status 0; a mistake: on standard error with
// the reason and status 2.
int usage(std::string_view problem) {
    if (problem.empty()) {
        printUsage(std::cout);
        return 0;
    }
    std::cerr << "dustvale-publish: " << problem << "\n";
    printUsage(std::cerr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage("no command given");
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") return usage("");
    if (name == "--version") {
        std::cout << "dustvale-publish " << DUSTVALE_VERSION << "\n";
        return 0;
    }
    for (const Command& c : kCommands)
        if (c.name == name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
    return usage("unknown command " + std::string(name));
}
