/*
 * Runs the publisher's server as a separate process, so that tests can send it signals and read
 * its log. The constructor forks and sends the child's standard error to the log file, which
 * waitUntilListening() polls for the line announcing the port. pid_ is set to -1 as soon as the
 * child is reaped, so that no later call signals or waits for a process that is gone.
 */
#include "support/server_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/files.h"

namespace dv::test {

int freeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    // The port is still zero here, which makes the kernel pick a free one; getsockname then reads
    // it back.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    const int port = ntohs(a.sin_port);
    close(s);
    return port;
}

ServerProcess::ServerProcess(const std::filesystem::path& settings, const std::filesystem::path& log) : log_(log) {
    std::vector<std::string> args{DUSTVALE_PUBLISH_BINARY, "server", "--settings", settings.string()};
    pid_ = fork();
    if (pid_ == 0) {
        const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int none = open("/dev/null", O_RDWR);
        dup2(none, 0);
        dup2(none, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and static destructors
        // copied from the test program, which would otherwise clean up things the parent still
        // uses.
        _exit(127);
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ServerProcess::waitUntilListening() {
    // 1000 rounds of 10 ms give the server about ten seconds.
    for (int i = 0; i < 1000; ++i) {
        if (log().find("listening on ") != std::string::npos) return true;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Only sends the signal; wait() collects the exit status afterwards.
void ServerProcess::kill(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
}

int ServerProcess::wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A log that cannot be read counts as empty, so polling simply goes on.
std::string ServerProcess::log() const { return Files::read(log_).value_or(""); }

}  // namespace dv::test
