#pragma once
// The subcommands of dustvale-publish. Each takes the arguments after its name and
// returns the process exit status (0 done, 1 failed, 2 bad usage).
#include <string>
#include <vector>

namespace dv::publish {

int runSignConfig(const std::vector<std::string>& args);
int runDataKey(const std::vector<std::string>& args);
int runPack(const std::vector<std::string>& args);
int runServe(const std::vector<std::string>& args);

}  // namespace dv::publish
