// The built program itself, started as a child process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/files.h"
#include "support/temp_dir.h"

// Starts the built program with chosen arguments and a filtered environment, then checks its exit
// status and what it wrote. runProgram does the process work in a fixed order: build the argument
// and environment arrays, spawn with both outputs on pipes, drain the pipes, and only then wait
// for the child. The tests see just the returned Result.
extern char** environ;

namespace dv {
namespace {

// The status stays -1 when the program could not be started, and is also -1 when it did not exit
// normally.
struct Result {
    int status = -1;
    std::string out, err;
};

// Runs the program with args; `unset` names environment variables to drop.
Result runProgram(const std::vector<std::string>& args, const std::vector<std::string>& unset = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string var(*e);
        bool drop = false;
        // The added "=" makes the whole name match: dropping DISPLAY keeps a variable such as
        // DISPLAY_MODE, and the search at position 0 keeps WAYLAND_DISPLAY.
        for (const auto& u : unset) drop = drop || var.rfind(u + "=", 0) == 0;
        if (!drop) env.push_back(var);
    }
    std::vector<std::string> argv{DUSTVALE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // Builds the null-terminated pointer array that posix_spawn expects. The pointers lead into
    // the strings of v, so v is taken by reference and must stay unchanged until the spawn is
    // done.
    const auto cstrings = [](std::vector<std::string>& v) {
        std::vector<char*> p;
        for (auto& s : v) p.push_back(s.data());
        p.push_back(nullptr);
        return p;
    };
    auto argp = cstrings(argv);
    auto envp = cstrings(env);

    int out[2], err[2];
    // Close-on-exec keeps the original pipe ends out of the program; the copies made by adddup2 as
    // descriptors 1 and 2 do not carry the flag and stay open.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns its error number directly, so rc is tested rather than errno.
    const int rc = posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    ::close(err[1]);
    Result r;
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return r;
    }
    // A pipe reports its end only once all its write ends are closed, which is why the parent gave
    // up its own two above.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open = 2;
    // Both pipes are served together, because a child that fills one blocks until it is read. The
    // 30000 ms limit applies to each wait without any event, not to the whole run.
    while (open > 0 && ::poll(fds, 2, 30000) > 0) {
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, including a hang-up without data, where read returns 0
            // and the pipe is closed.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                // poll skips negative descriptors, and the clean-up loop below uses the same mark
                // to avoid closing one twice.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds) if (f.fd >= 0) ::close(f.fd);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return r;
}

TEST(Program, HelpListsEveryOption) {
    const Result r = runProgram({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* opt : {"--headless", "--script", "--data-dir", "--resources", "--settings",
                            "--seed", "--now", "--lang", "--country", "--market", "--demo",
                            "--hotspots", "--version"}) {
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
    }
}

TEST(Program, VersionNamesTheProgram) {
    const Result r = runProgram({"--version"});
    EXPECT_EQ(r.status, 0);
    // True only when the output begins with the program's name and a space.
    EXPECT_EQ(r.out.rfind("dustvale ", 0), 0u) << r.out;
}

TEST(Program, UsageErrorsAreExplainedWithStatusOne) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--market", "playstore"}, {"--now", "-5"}, {"--seed", "x"}, {"--frobnicate"}}) {
        const Result r = runProgram(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_FALSE(r.err.empty()) << args[0];
    }
}

class ProgramScript : public testing::Test {
protected:
    std::string script(const std::string& text) {
        const auto file = dir / "s.txt";
        Files::writeAtomic(file, text);
        return file.string();
    }
    test::TempDir dir;
};

TEST_F(ProgramScript, BadLineGivesStatusTwoAndItsLineNumber) {
    // The unknown command stands on the fourth line because the empty line and the comment are
    // counted too.
    const Result r = runProgram({"--headless", "--script", script("print\n\n# x\njump 3\n")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("script line 4: unknown command 'jump'"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "nothing runs before a malformed line is refused";
}

TEST_F(ProgramScript, RunsTheDemoHeadlessFromTheBuildTreeResources) {
    const auto png = dir / "demo.png";
    const Result r = runProgram(
        {"--headless", "--demo", "--script",
         script("wait 2000\ntap 512 385\nprint\nalert 1\nprint\nshot " + png.string() + "\n")});
    EXPECT_EQ(r.status, 0) << r.err;
    // One tap opens the alert, so the first line shows its text and no answer; after "alert 1" the
    // text is gone and the answer is 1.
    EXPECT_EQ(r.out, "demo tapped=1 alert=Someone's at the door answer=- slide=done\n"
                     "demo tapped=1 alert=- answer=1 slide=done\n");
    const auto bytes = Files::read(png);
    // Stops the test here if the picture was not written, before bytes is dereferenced.
    ASSERT_TRUE(bytes);
    EXPECT_GT(bytes->size(), 10000u);
}

TEST_F(ProgramScript, HeadlessWithoutAScriptOrWithAMissingOneFails) {
    EXPECT_EQ(runProgram({"--headless"}).status, 1);
    const Result r = runProgram({"--headless", "--script", (dir / "none.txt").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read the script"), std::string::npos) << r.err;
}

TEST(Program, WindowWithoutADisplayPointsToTheHeadlessRunner) {
    // SDL_VIDEODRIVER goes too, since it could select a driver that needs no display and let the
    // window open.
    const Result r = runProgram({}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--headless --script"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace dv
