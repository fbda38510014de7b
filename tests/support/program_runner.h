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
// Runs any command (argv[0] a path, or a name looked up on PATH).
ProgramResult runCommand(const std::vector<std::string>& argv,
                         const std::vector<std::string>& unset = {});

// The program started in the background, its output thrown away; killed with
// SIGKILL when the object goes away if it is still running.
class BackgroundProgram {
public:
    explicit BackgroundProgram(const std::vector<std::string>& args);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool started() const { return pid_ > 0; }
    bool running();
    // SIGKILL, then reaps it.
    void kill();
    // Waits for it to end; its exit status, or -1 when it was killed.
    int wait();

private:
    int pid_ = -1;
    int status_ = -1;
};

}  // namespace dv::test
