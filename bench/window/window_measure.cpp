// Measures the game window on the display it is given (run under xvfb-run by
// `make bench`), once with the software renderer and once with the accelerated one:
//   - time from the program's start to its first frame presented,
//   - CPU over 10 s on a still view (the prologue) and on a room with the countdown,
//   - frames presented per second during the fire animation,
//   - resident memory after the tour of every view.
// Every figure comes from a fresh child process running the real game in a window.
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

long residentKb(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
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
        if (frames.empty()) firstFrameUs = now;
        frames.push_back(now);
    };

    std::map<std::string, double> cpu;
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        while (firstFrameUs == 0 && !done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto at = [&](double s) {
            const std::int64_t until = firstFrameUs + static_cast<std::int64_t>(s * 1e6);
            while (!done && monotonicUs() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return !done;
        };
        for (const auto& [name, span] : scenario.spans) {
            if (!at(span.first)) return;
            const double before = cpuSeconds();
            if (!at(span.second)) return;
            cpu[name] = cpuSeconds() - before;
        }
    });

    int status = 0;
    {
        dv::Game game;
        status = dv::runWindow(game, options);
        // Before the window's textures go: what the run holds at its end.
        std::cout << "rss_end_kb=" << residentKb("VmRSS:") << "\n";
    }
    done = true;
    sampler.join();
    std::cout << "status=" << status << "\n"
              << "first_frame_us=" << firstFrameUs << "\n"
              << "rss_peak_kb=" << residentKb("VmHWM:") << "\n";
    for (const auto& [name, span] : scenario.spans) {
        const double seconds = span.second - span.first;
        std::cout << "cpu_" << name << "=" << (cpu.count(name) ? cpu[name] / seconds * 100 : -1)
                  << "\n";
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
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int ws = 0;
    waitpid(pid, &ws, 0);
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
    std::printf("%-9s %12s %13s %14s %9s %13s %12s\n", "renderer", "first frame", "CPU prologue",
                "CPU countdown", "fire fps", "RSS tour end", "RSS peak");
    int failures = 0;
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
        const Result& tour = results["tour"];
        std::printf("%-9s %9.0f ms %11.2f %% %12.2f %% %9.1f %10.0f MB %9.0f MB\n",
                    renderer.c_str(), firstMs, number(still, "cpu_prologue"),
                    number(still, "cpu_countdown"), number(results["fire"], "fps_fire"),
                    number(tour, "rss_end_kb") / 1024, number(tour, "rss_peak_kb") / 1024);
    }
    std::printf("(CPU in %% of one core over 10 s; first frame: the quickest of the three runs)\n");
    return failures == 0 ? 0 : 1;
}
