#pragma once
// Starts the built program as a child process and collects what it writes.
#include <string>
#include <vector>

namespace dv::test {

struct ProgramResult {
    int status = -1;  // exit status, -1 when it could not start or did not exit
    std::string out, err;
};

// Runs the program with args; `unset` names environment variables to drop.
ProgramResult runProgram(const std::vector<std::string>& args,
                         const std::vector<std::string>& unset = {});

}  // namespace dv::test
