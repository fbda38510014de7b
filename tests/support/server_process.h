#pragma once
// `dustvale-publish server` as a separate process, as a publisher runs it: its log
// goes to a file, it is stopped by a signal, and it may be killed outright.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace dv::test {

// A port on 127.0.0.1 that was free a moment ago.
int freeLoopbackPort();

class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& settings, const std::filesystem::path& log);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Waits until it says it listens; false when it ended or stayed silent.
    bool waitUntilListening();
    void kill(int signal);
    // Its exit status, or -1 when a signal ended it.
    int wait();
    std::string log() const;

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
};

}  // namespace dv::test
