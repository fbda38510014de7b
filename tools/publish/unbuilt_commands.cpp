// Subcommands whose implementation has not landed yet.
#include <iostream>

#include "commands.h"

namespace dv::publish {

namespace {
int unbuilt(const char* name) {
    std::cerr << name << ": not built yet\n";
    return 1;
}
}  // namespace

int runSignConfig(const std::vector<std::string>&) { return unbuilt("sign-config"); }
int runDataKey(const std::vector<std::string>&) { return unbuilt("data-key"); }
int runPack(const std::vector<std::string>&) { return unbuilt("pack"); }

}  // namespace dv::publish
