// dustvale_artgen: writes every picture and sound the game loads into a resource
// directory. Run by the build; deterministic, parallel across files.
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "job.h"

namespace fs = std::filesystem;
using dv::artgen::Job;
using dv::artgen::JobList;

namespace {

// Filled by parse and read by main. A `threads` of 0 is resolved in main to the core count, capped
// at 8, and `out` may stay empty only when `list` is set.
struct Options {
    fs::path out;
    unsigned threads = 0;  // 0: one per core
    std::string only;      // generate only the names starting with this
    bool list = false;
    bool previewPng = false;  // JPEG pictures written as PNG beside their name, for viewers that read only PNG
};

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: dustvale_artgen --out DIR [--jobs N] [--only PREFIX] [--list] [--preview-png]\n"
                 "  writes the game's generated pictures and sounds into DIR\n"
                 "  --preview-png  write each JPEG picture as NAME.jpg.png instead\n");
}

// False with what was not understood in `problem`.
bool parse(int argc, char** argv, Options& options, std::string& problem) {
    // Options that take a value advance `i` themselves, so the value isn't read again as an
    // option. A repeated option overwrites the earlier one.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) {
            options.out = argv[++i];
        } else if (arg == "--jobs" && hasValue) {
            // strtol gives 0 for text without a leading number, so "abc" is refused by the same
            // range check as 0 or 300.
            const long n = std::strtol(argv[++i], nullptr, 10);
            if (n < 1 || n > 256) {
                problem = "--jobs takes a number from 1 to 256";
                return false;
            }
            options.threads = static_cast<unsigned>(n);
        } else if (arg == "--only" && hasValue) {
            options.only = argv[++i];
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--preview-png") {
            options.previewPng = true;
        } else {
            // An option that takes a value gets here only as the last argument, so it is reported
            // as lacking its value rather than as unknown.
            const bool takesValue = arg == "--out" || arg == "--jobs" || arg == "--only";
            problem = takesValue ? std::string(arg) + " needs a value" : "cannot take " + std::string(arg);
            return false;
        }
    }
    // Listing writes nothing, so it is the one mode that needs no directory.
    if (!options.list && options.out.empty()) problem = "--out DIR is needed";
    return problem.empty();
}

// The order of these calls is the order --list prints and the order in which workers pick up jobs.
JobList allJobs() {
    JobList jobs;
    dv::artgen::addCoreArt(jobs);
    dv::artgen::addItemArt(jobs);
    dv::artgen::addHintArt(jobs);
    dv::artgen::addPublisherArt(jobs);
    dv::artgen::addNewsSampleArt(jobs);
    dv::artgen::addCarouselIcons(jobs);
    dv::artgen::addViewArt(jobs);
    dv::artgen::addSounds(jobs);
    dv::artgen::addIconArt(jobs);
    return jobs;
}

// Writes beside the target and renames, so an interrupted run never leaves a
// truncated picture that a later build would take for finished.
bool runJob(const Job& job, const fs::path& out, bool previewPng, std::string& error) {
    fs::path target = out / job.name;
    // The suffix is appended, not swapped: hints/back.jpg becomes hints/back.jpg.png, which can't
    // collide with a real back.png.
    if (previewPng && target.extension() == ".jpg") target += ".png";
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        error = "cannot create " + target.parent_path().string() + ": " + ec.message();
        return false;
    }
    // The marker goes in front so that the extension stays last, because writers choose their
    // format by file name. Staying in the target's directory keeps the rename within one
    // directory.
    const fs::path partial = target.parent_path() / (".partial-" + target.filename().string());
    if (!job.write(partial, error)) {
        fs::remove(partial, ec);
        return false;
    }
    fs::rename(partial, target, ec);
    if (ec) {
        error = "cannot rename into place: " + ec.message();
        fs::remove(partial, ec);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Help and version are recognised only as the sole argument; next to other options they reach
    // parse, which refuses them.
    const std::string_view first = argc == 2 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        usage(stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("dustvale_artgen %s\n", DUSTVALE_VERSION);
        return 0;
    }
    Options options;
    std::string problem;
    if (!parse(argc, argv, options, problem)) {
        std::fprintf(stderr, "dustvale_artgen: %s\n", problem.c_str());
        usage(stderr);
        return 2;
    }
    JobList jobs = allJobs();
    // rfind with position 0 tests the start of the name only: "hints/" keeps hints/back.jpg and
    // drops icons/dustvale.png. This runs before the listing, so --list shows the filtered set.
    if (!options.only.empty())
        std::erase_if(jobs, [&](const Job& j) { return j.name.rfind(options.only, 0) != 0; });
    if (options.list) {
        for (const Job& j : jobs) std::printf("%s\n", j.name.c_str());
        return 0;
    }

    const auto started = std::chrono::steady_clock::now();
    // by default no more threads than the build itself is asked to use on a shared machine
    constexpr unsigned kDefaultThreads = 8;
    // hardware_concurrency may return 0 when the count is unknown, hence the inner max. 16 cores
    // give 8 threads, 4 give 4.
    unsigned threads = options.threads != 0
                           ? options.threads
                           : std::min(kDefaultThreads, std::max(1u, std::thread::hardware_concurrency()));
    // No more threads than jobs: 3 jobs run on 3 threads. The inner max keeps the upper bound at 1
    // for an empty list, since clamp needs its bounds in order.
    threads = std::clamp(threads, 1u, static_cast<unsigned>(std::max<std::size_t>(jobs.size(), 1)));

    std::atomic<std::size_t> nextJob{0};
    std::atomic<int> failures{0};
    std::mutex reportLock;
    auto worker = [&] {
        // The atomic increment hands each index to exactly one worker. The job list itself needs
        // no lock because nothing changes it once the threads start.
        for (std::size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
            std::string error;
            if (!runJob(jobs[i], options.out, options.previewPng, error)) {
                ++failures;
                const std::lock_guard lock(reportLock);
                std::fprintf(stderr, "artgen: %s: %s\n", jobs[i].name.c_str(), error.c_str());
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    // The workers hold references to main's locals, so all must be joined before those are read
    // for the summary or go out of scope.
    for (std::thread& t : pool) t.join();

    // Cairo requires that nothing else is using it during this reset, so it has to follow the
    // joins.
    cairo_debug_reset_static_data();  // drop cairo's font and pattern caches before exit

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("artgen: %zu files in %.2f s on %u threads, %d failed\n", jobs.size(), seconds,
                threads, failures.load());
    // Exit status 1 means at least one file failed, though the others were still attempted; 2 is
    // kept for a bad command line.
    return failures == 0 ? 0 : 1;
}
