/*
 * Launches child processes with posix_spawn, either to completion with their output captured or in
 * the background with it discarded. Both ways build the argument and environment arrays with the
 * same helpers and give the child an empty standard input. A background child is reaped once, by
 * whichever of running(), kill() or wait() first sees its end, and its status is kept from then
 * on.
 */
#include "support/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dv::test {

namespace {

std::vector<std::string> environmentWithout(const std::vector<std::string>& unset) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string var(*e);
        bool drop = false;
        // Matching the name with its equals sign means that dropping HOME removes HOME=/root but
        // keeps HOMEPAGE=x.
        for (const auto& u : unset) drop = drop || var.rfind(u + "=", 0) == 0;
        if (!drop) env.push_back(var);
    }
    return env;
}

// The pointers lead into the strings of v, so v must outlive the result and stay unchanged until
// the spawn. The null at the end is how the child finds the end of the list.
std::vector<char*> cstrings(std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

std::vector<std::string> programArgs(const std::vector<std::string>& args) {
    std::vector<std::string> argv{DUSTVALE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

ProgramResult runProgram(const std::vector<std::string>& args, const std::vector<std::string>& unset) {
    return runCommand(programArgs(args), unset);
}

ProgramResult runCommand(const std::vector<std::string>& command,
                         const std::vector<std::string>& unset) {
    std::vector<std::string> argv = command;
    std::vector<std::string> env = environmentWithout(unset);
    auto argp = cstrings(argv);
    auto envp = cstrings(env);

    int out[2], err[2];
    // Close-on-exec keeps the pipes' own descriptors out of the child. The copies made by dup2 at
    // 1 and 2 do not inherit the flag and stay open.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0].c_str(), &fa, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    ::close(err[1]);
    ProgramResult r;
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return r;
    }
    // The parent has closed its write ends by now; otherwise these reads would never reach end of
    // file.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open = 2;
    // Both pipes are drained together, since a child blocked on a full error pipe would never
    // finish its output. The loop also ends after 30 seconds with nothing to read.
    while (open > 0 && ::poll(fds, 2, 30000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the finished pipe can stay in the array
                // while the other is read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds) if (f.fd >= 0) ::close(f.fd);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    // A child ended by a signal has no exit status and gives -1.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return r;
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& args) {
    std::vector<std::string> argv = programArgs(args);
    std::vector<std::string> env = environmentWithout({});
    auto argp = cstrings(argv);
    auto envp = cstrings(env);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // When the spawn fails pid_ stays -1, which started() reports as false.
    if (posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, argp.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&fa);
}

BackgroundProgram::~BackgroundProgram() { kill(); }

// Seeing the end also reaps the child and clears pid_, so started() turns false from then on. The
// status is saved here because a second waitpid could not fetch it.
bool BackgroundProgram::running() {
    if (pid_ <= 0) return false;
    int wstatus = 0;
    if (::waitpid(pid_, &wstatus, WNOHANG) == 0) return true;
    status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    pid_ = -1;
    return false;
}

void BackgroundProgram::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait();
}

// Once the child is reaped this returns the stored status, so it can be called again.
int BackgroundProgram::wait() {
    if (pid_ > 0) {
        int wstatus = 0;
        ::waitpid(pid_, &wstatus, 0);
        status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        pid_ = -1;
    }
    return status_;
}

}  // namespace dv::test
