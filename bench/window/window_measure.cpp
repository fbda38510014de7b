// Measures the game window on the display it is given (run under xvfb-run by
// `make bench`), once with the software renderer and once with OpenGL:
//   - time from the program's start to its first frame presented,
//   - CPU over 10 s on a still view (the prologue) and on a room with the countdown,
//   - frames presented per second during the fire animation,
//   - resident memory on the room with the countdown and at its peak over the tour
//     of every view.
// Every figure comes from a fresh child process running the real game in a window;
// CPU and memory are read from outside, in /proc, while the game runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/backend.h"
#include "game/game.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::int64_t monotonicUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

std::vector<std::string> tourLines() {
    std::ifstream in(std::string(DUSTVALE_SOURCE_DIR) + "/scripts/rooms-tour.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Lines [from, to) of the tour (counting from 0) without its pictures.
std::string tour(std::size_t from, std::size_t to) {
    std::string script;
    const auto lines = tourLines();
    for (std::size_t i = from; i < std::min(to, lines.size()); ++i) {
        if (lines[i].rfind("shot ", 0) != 0) script += lines[i] + "\n";
    }
    return script;
}

// A scenario: its script, and the moments (seconds after the first frame) between
// which CPU and frames are counted.
struct Scenario {
    std::string name;
    std::string script;
    std::vector<std::pair<std::string, std::pair<double, double>>> spans;
};

std::vector<Scenario> scenarios() {
    // Tour lines 1-9 end on the prologue's still picture (7.3 s of waits); lines 10-23
    // reach the first room with the countdown running (25.3 s in all); lines 1-198
    // end with the hall on fire (50.3 s).
    return {
        {"still", tour(0, 9) + "wait 11000\n" + tour(9, 23) + "wait 12000\n",
         {{"prologue", {8.3, 18.3}}, {"countdown", {37.3, 47.3}}}},
        {"fire", tour(0, 198) + "wait 7000\n", {{"fire", {51.3, 56.3}}}},
        {"tour", tour(0, 100000) + "wait 500\n", {}},
    };
}

// One look at the child from outside: its CPU time and resident memory.
struct Sample {
    std::int64_t us = 0;
    double cpuSeconds = 0;
    long rssKb = 0, peakKb = 0;
};

std::optional<Sample> sample(pid_t pid) {
    Sample s;
    s.us = monotonicUs();
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return std::nullopt;
    // Fields after the command name, which may hold spaces: utime and stime are the
    // 12th and 13th of them.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i >= 12) ticks += std::atol(field.c_str());
    }
    s.cpuSeconds = static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) s.rssKb = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) s.peakKb = std::atol(line.c_str() + 6);
    }
    return s;
}

// In the child: runs the game in the window with the scenario and prints key=value lines.
int child(const Scenario& scenario) {
    const fs::path dir = fs::temp_directory_path() / ("dv-window-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "data");
    {
        std::ofstream(dir / "script.txt") << scenario.script;
    }
    std::mutex mutex;
    std::vector<std::int64_t> frames;
    frames.reserve(100000);
    std::atomic<std::int64_t> firstFrameUs{0};

    dv::BackendOptions options;
    options.resourceDir = DUSTVALE_RESOURCE_DIR;
    options.documentsDir = dir / "data";
    options.seed = 1;
    options.lang = "en";
    options.scriptPath = dir / "script.txt";
    options.onFramePresented = [&] {
        const std::int64_t now = monotonicUs();
        std::lock_guard<std::mutex> lock(mutex);
        if (frames.empty()) {
            firstFrameUs = now;
            // At once: the measuring parent times its spans from it.
            std::cout << "first_frame_us=" << now << std::endl;
        }
        frames.push_back(now);
    };

    int status = 0;
    {
        dv::Game game;
        status = dv::runWindow(game, options);
        // The parent counts only what it saw while the window was open.
        std::cout << "window_closed_us=" << monotonicUs() << std::endl;
    }
    std::cout << "status=" << status << "\n";
    for (const auto& [name, span] : scenario.spans) {
        const double seconds = span.second - span.first;
        std::int64_t n = 0;
        for (const std::int64_t f : frames) {
            const double t = static_cast<double>(f - firstFrameUs) / 1e6;
            if (t >= span.first && t < span.second) ++n;
        }
        std::cout << "fps_" << name << "=" << static_cast<double>(n) / seconds << "\n";
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return status;
}

struct Result {
    std::map<std::string, std::string> values;
    std::int64_t startUs = 0;
    std::vector<Sample> samples;  // taken from outside every 50 ms while the child ran
};

// Looks at the child from outside until told to stop.
class Sampler {
public:
    Sampler(pid_t pid, std::vector<Sample>& samples)
        : thread_([this, pid, &samples] {
              while (!stop_) {
                  if (const auto s = sample(pid)) samples.push_back(*s);
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          }) {}
    ~Sampler() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Starts this program as a child for one scenario and renderer; reads its figures.
Result spawn(const char* self, const std::string& renderer, const std::string& scenario) {
    int out[2];
    Result r;
    if (pipe(out) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "SDL_RENDER_DRIVER=", 18) != 0) env.emplace_back(*e);
    }
    env.push_back("SDL_RENDER_DRIVER=" + renderer);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string a0 = self, a1 = "--child", a2 = scenario;
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = 0;
    r.startUs = monotonicUs();
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return r;
    }
    std::string text;
    {
        const Sampler sampler(pid, r.samples);
        char buf[4096];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
        close(out[0]);
        int ws = 0;
        waitpid(pid, &ws, 0);
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) r.values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return r;
}

double number(const Result& r, const std::string& key) {
    const auto it = r.values.find(key);
    return it == r.values.end() ? -1 : std::atof(it->second.c_str());
}

// The first sample taken at or after `seconds` past the first frame, while the window
// was still open.
const Sample* sampleAt(const Result& r, double seconds) {
    const double first = number(r, "first_frame_us");
    const double closed = number(r, "window_closed_us");
    if (first <= 0) return nullptr;
    const double at = first + seconds * 1e6;
    for (const Sample& s : r.samples) {
        if (closed > 0 && static_cast<double>(s.us) >= closed) break;
        if (static_cast<double>(s.us) >= at) return &s;
    }
    return nullptr;
}

// CPU in % of one core between two moments after the first frame; -1 when unseen.
double cpuPercent(const Result& r, std::pair<double, double> span) {
    const Sample* from = sampleAt(r, span.first);
    const Sample* to = sampleAt(r, span.second);
    if (from == nullptr || to == nullptr || to->us <= from->us) return -1;
    return (to->cpuSeconds - from->cpuSeconds) / (static_cast<double>(to->us - from->us) / 1e6) * 100;
}

// Resident megabytes at a moment after the first frame; -1 when unseen.
double rssMb(const Result& r, double seconds) {
    const Sample* s = sampleAt(r, seconds);
    return s == nullptr ? -1 : static_cast<double>(s->rssKb) / 1024;
}

// The highest resident megabytes the running game reached (its high-water mark as
// read while the window was open).
double peakMb(const Result& r) {
    const double closed = number(r, "window_closed_us");
    long peak = -1;
    for (const Sample& s : r.samples) {
        if (closed > 0 && static_cast<double>(s.us) >= closed) break;
        peak = std::max(peak, s.peakKb);
    }
    return peak < 0 ? -1 : static_cast<double>(peak) / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    const auto all = scenarios();
    if (argc == 3 && std::string(argv[1]) == "--child") {
        for (const auto& s : all) {
            if (s.name == argv[2]) return child(s);
        }
        return 1;
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::cerr << "window_measure: needs a display; run it as xvfb-run -a " << argv[0] << "\n";
        return 1;
    }
    std::printf("%-9s %12s %13s %14s %9s %14s %14s\n", "renderer", "first frame", "CPU prologue",
                "CPU countdown", "fire fps", "RSS countdown", "RSS tour peak");
    int failures = 0;
    const Scenario& stillScenario = all.front();
    for (const std::string renderer : {"software", "opengl"}) {
        // One run at a time, so that no run's figures include another's load.
        std::map<std::string, Result> results;
        for (const auto& s : all) results[s.name] = spawn(argv[0], renderer, s.name);
        double firstMs = -1;
        for (const auto& [name, r] : results) {
            if (number(r, "status") != 0) {
                std::cerr << renderer << " " << name << ": the run failed\n";
                ++failures;
            }
            const double us = number(r, "first_frame_us");
            if (us > 0) {
                const double ms = (us - static_cast<double>(r.startUs)) / 1000;
                firstMs = firstMs < 0 ? ms : std::min(firstMs, ms);
            }
        }
        const Result& still = results["still"];
        const auto span = [&](const char* name) {
            for (const auto& [n, sp] : stillScenario.spans) {
                if (n == name) return sp;
            }
            return std::pair<double, double>{0, 0};
        };
        std::printf("%-9s %9.0f ms %11.2f %% %12.2f %% %9.1f %11.0f MB %11.0f MB\n",
                    renderer.c_str(), firstMs, cpuPercent(still, span("prologue")),
                    cpuPercent(still, span("countdown")), number(results["fire"], "fps_fire"),
                    rssMb(still, span("countdown").second), peakMb(results["tour"]));
    }
    std::printf("(CPU in %% of one core over 10 s and memory, read in /proc while the game runs;\n"
                " first frame: the quickest of the three runs)\n");
    return failures == 0 ? 0 : 1;
}
