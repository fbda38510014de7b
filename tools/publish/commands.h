#pragma once
// The subcommands of dustvale-publish. Each takes the arguments after its name and
// returns the process exit status (0 done, 1 failed, 2 bad usage).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/backbone/backbone_settings.h"

namespace CLI {
class App;
}

namespace dv::publish {

int runSignConfig(const std::vector<std::string>& args);
int runDataKey(const std::vector<std::string>& args);
int runPack(const std::vector<std::string>& args);
int runServe(const std::vector<std::string>& args);
int runServer(const std::vector<std::string>& args);
int runRelease(const std::vector<std::string>& args);
int runRollback(const std::vector<std::string>& args);
int runWiden(const std::vector<std::string>& args);
int runExperiment(const std::vector<std::string>& args);
int runPackage(const std::vector<std::string>& args);
int runList(const std::vector<std::string>& args);
int runPasswd(const std::vector<std::string>& args);
int runPackHostile(const std::vector<std::string>& args);

enum class Recipe { Config, Data };

// The backbone settings of the file, or of the game's own settings when none is
// given, holding the named key recipe. On failure the reason is printed and nullopt
// returned.
std::optional<backbone::BackboneSettings> loadPublisherSettings(const std::filesystem::path& file,
                                                                Recipe needed);

// Parses the subcommand's arguments; a status to return at once (help, bad usage),
// or nullopt to go on.
std::optional<int> parseArguments(CLI::App& app, const std::vector<std::string>& args);

// Prints "dustvale-publish: <text>" on standard error and gives exit status 1.
int failWith(const std::string& text);

}  // namespace dv::publish
