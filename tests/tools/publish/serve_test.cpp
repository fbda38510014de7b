/*
 * Runs the `serve` command as a real child process and checks it from outside, by its exit status,
 * its two output streams and its HTTP answers. ServeProcess starts the child with both streams
 * sent to files in a temporary folder; a test then waits for the address to appear in the error
 * output, sends requests to it and ends the child. Tests of a refused start skip the address and
 * wait for the exit status instead. Standard output is compared only after the child has ended.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "engine/clock.h"
#include "engine/event_loop.h"
#include "engine/files.h"
#include "engine/http_client.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

// `dustvale-publish serve` as a publisher runs it: a child process on a free port,
// stopped by SIGTERM, each report one JSON line on standard output.
class ServeProcess {
public:
    // Keeps a reference to `dir`, so the folder must be declared before the process and outlive
    // it. Two processes running at once need a folder each, as both would write the same out.txt
    // and err.txt.
    ServeProcess(const test::TempDir& dir, std::vector<std::string> args) : dir_(dir) {
        args.insert(args.begin(), {DUSTVALE_PUBLISH_BINARY, "serve"});
        pid_ = fork();
        if (pid_ == 0) {
            // O_TRUNC empties the files of an earlier run, so a folder can be used again by the
            // next process without old output being matched.
            const int out = open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit ends the child at once, without running the
            // exit handlers or flushing the buffers it copied from the test program; 127 is the
            // shell's status for a command not found.
            _exit(127);
        }
    }
    // A test that fails early leaves its child running, so it is killed and reaped here. After
    // wait() nothing is sent, since the system may have given the process number to another
    // process.
    ~ServeProcess() {
        if (pid_ > 0 && !stopped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The URL it listens on, once it says so.
    std::optional<std::string> baseUrl() const {
        // The pattern runs on to /backbone/ so that a line caught half written cannot match with
        // part of the port number.
        const std::regex listening("listening on (http://127\\.0\\.0\\.1:[0-9]+/backbone/)");
        // Up to 500 looks with 10 ms between them, so about 5 seconds before giving up. The file
        // is read afresh each time.
        for (int i = 0; i < 500; ++i) {
            std::smatch m;
            const std::string err = Files::read(dir_ / "err.txt").value_or("");
            if (std::regex_search(err, m, listening)) return m[1].str();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
    int stop() {
        kill(pid_, SIGTERM);
        return wait();
    }
    // Blocks until the child ends by itself or by a signal. To be called once for each process,
    // directly or through stop(); -1 stands for an end by signal, which no expected status equals.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        stopped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out() const { return Files::read(dir_ / "out.txt").value_or(""); }
    std::string err() const { return Files::read(dir_ / "err.txt").value_or(""); }

private:
    const test::TempDir& dir_;
    pid_t pid_ = -1;
    bool stopped_ = false;
};

TEST(PublishServe, LogsEachReportAsAJsonLineAndStopsCleanly) {
    test::TempDir dir;
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the server starts. Its line break is not part of the answer expected below.
    std::ofstream(dir / "answer.txt") << "NEW_SERVER_CONFIG=2\n";  // as `sign-config >` writes it
    ServeProcess serve(dir, {"--root", dir.path().string(), "--port", "0", "--answer",
                             (dir / "answer.txt").string()});
    const auto base = serve.baseUrl();
    ASSERT_TRUE(base) << serve.err();

    RealClock clock;
    EventLoop loop{clock};
    const auto http = makeCurlHttpClient(loop, {2000, 4000});
    std::optional<HttpResponse> answer;
    http->post(*base + "callhome.php", {}, "QUORVANE=INC&CUSTOM_PRI=Hi",
               [&](const HttpResponse& r) { answer = r; });
    // The answer arrives through the event loop, which nothing else runs here, so the test turns
    // it by hand until the callback has set `answer` or 4000 rounds are over.
    for (int i = 0; i < 4000 && !answer; ++i) {
        loop.runDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "NEW_SERVER_CONFIG=2");
    EXPECT_EQ(serve.stop(), 0) << serve.err();
    EXPECT_EQ(serve.out(), "{\"QUORVANE\":\"INC\",\"CUSTOM_PRI\":\"Hi\"}\n");
}

TEST(PublishServe, ASecondServerOnABusyPortRefusesToStart) {
    test::TempDir dir;
    ServeProcess first(dir, {"--root", dir.path().string(), "--port", "0"});
    const auto base = first.baseUrl();
    ASSERT_TRUE(base) << first.err();
    const std::string port = base->substr(std::string("http://127.0.0.1:").size(), base->find("/backbone") -
                                                                                       std::string("http://127.0.0.1:").size());
    test::TempDir other;
    ServeProcess second(other, {"--root", other.path().string(), "--port", port});
    // Uses wait() and not stop(), because the process has to end by itself; status 1 sets a failed
    // start apart from the 2 for bad options.
    EXPECT_EQ(second.wait(), 1) << second.err();
    EXPECT_NE(second.err().find("cannot listen"), std::string::npos) << second.err();
    EXPECT_EQ(second.err().find("listening"), std::string::npos) << second.err();
    EXPECT_EQ(first.stop(), 0);
}

TEST(PublishServe, RefusesBadOptions) {
    test::TempDir dir;
    // In turn: no root, an unknown fault, a redirect that is not to http, a port above 65535, and
    // an option without its value.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--port", "0"}, {"--root", ".", "--fault", "sluggish"},
          {"--root", ".", "--fault", "redirect:ftp://x/"},
          {"--root", ".", "--port", "70000"}, {"--root"}}) {
        ServeProcess serve(dir, args);
        EXPECT_EQ(serve.wait(), 2) << args.front();
        EXPECT_NE(serve.err().find("usage: dustvale-publish serve"), std::string::npos);
    }
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

TEST(PublishServe, AnswersBrowsersFromAllowedOriginsOnly) {
    test::TempDir dir;
    ServeProcess serve(dir, {"--root", dir.path().string(), "--port", "0", "--allow-origin", "https://play.example"});
    const auto base = serve.baseUrl();
    ASSERT_TRUE(base) << serve.err();
    // stoi stops at the first character that is not a digit, so the path behind the port does no
    // harm.
    const int port = std::stoi(base->substr(std::string("http://127.0.0.1:").size()));
    httplib::Client client("127.0.0.1", port);
    const auto allowed = client.Post("/backbone/callhome.php", {{"Origin", "https://play.example"}}, "QUORVANE=INC",
                                     "application/x-www-form-urlencoded");
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
    const auto other = client.Post("/backbone/callhome.php", {{"Origin", "https://evil.example"}}, "QUORVANE=INC",
                                   "application/x-www-form-urlencoded");
    ASSERT_TRUE(other);
    // The request is still answered; it is the missing header that makes a browser keep the answer
    // from the page.
    EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
    // Built by hand to carry the two headers a browser sends when it asks for permission before
    // the real request.
    httplib::Request preflight;
    preflight.method = "OPTIONS";
    preflight.path = "/backbone/zippackages/news1.zip";
    preflight.headers = {{"Origin", "https://play.example"}, {"Access-Control-Request-Method", "GET"}};
    const auto answer = client.send(preflight);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 204);
    EXPECT_NE(answer->get_header_value("Access-Control-Allow-Methods").find("GET"), std::string::npos);
    EXPECT_EQ(serve.stop(), 0) << serve.err();
}

}  // namespace
}  // namespace dv
