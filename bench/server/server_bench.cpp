// The publisher's server under load on loopback, side by side in one run:
// - reports per second with group commit into SQLite (each commit synced, or
//   "normal") and into PostgreSQL (a temporary cluster on loopback, every commit
//   synced), against the same server with storage switched off, with the
//   99th-percentile latency of each;
// - package downloads per second from the server, against Debian's nginx serving
//   the same file (skipped when nginx is not installed);
// - reports per second while N slow clients hold connections open by trickling
//   their headers from many loopback addresses.
// Client threads live in this process too and take their share of the cores.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "services/backbone/call_home.h"
#include "support/postgres_cluster.h"
#include "tools/publish/server/database.h"
#include "tools/publish/server/publisher_server.h"
#include "tools/publish/server/releases.h"
#include "tools/publish/server/schema.h"
#include "tools/publish/server/server_settings.h"

namespace {

namespace fs = std::filesystem;
using namespace dv::publish::server;

constexpr std::size_t kPackageBytes = 150 * 1024;  // about the sample news package
constexpr const char* kSettings = R"(
listen.port = 0
listen.threads = 256
limits.requests_per_minute = 0
limits.max_idle_connections = 4096
# The load comes from 127.0.0.1 alone; the slow clients' own addresses stay under it.
limits.connections_per_address = 200
[[game]]
id = "qx.dv1"
[[game.build]]
version = "6"
config_key = { salt_leading = "abcdefghijkl", salt_trailing = "0123456789ABCDEF", positions = [1, 2, 3, 30, 31, 32] }
data_key = { salt_leading = "abcdefg", salt_trailing = "hijklmnopqr", positions = [32, 1, 16, 2, 31, 3] }
)";

// Wall-clock seconds, for the stored package and the report bodies; latencies use steady_clock
// instead, which clock adjustments cannot move.
long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

fs::path scratch() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "dustvale-bench-XXXXXX").string();
        // mkdtemp overwrites the X's in pattern, hence the non-const string. It creates the folder
        // as 0700; the mode set next is 0711, so other users can pass through to a path they know
        // but not list the folder.
        const fs::path dir = mkdtemp(pattern.data());
        // nginx's workers run as an ordinary user and must read the package.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        return dir;
    }();
    return dir;
}

// The fixed seed gives the same bytes on each call, so the server and nginx serve identical
// content although each gets its own copy.
std::string packageBytes() {
    std::mt19937 random(7);
    std::string bytes(kPackageBytes, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

enum Mode { kUnstored = 0, kSyncEachCommit = 1, kSyncNormal = 2, kPostgres = 3, kModes };

// One server per mode for the whole run; nullptr when PostgreSQL is not installed.
PublisherServer* serverFor(int mode) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<PublisherServer>> servers;
    const std::lock_guard<std::mutex> lock(mutex);
    auto& slot = servers[mode];
    if (!slot) {
        const fs::path data = scratch() / ("mode" + std::to_string(mode));
        fs::create_directories(data);
        std::string why;
        auto settings = parseServerSettings(kSettings, data, &why);
        settings->dataDir = data;
        settings->sqliteSyncEachCommit = mode != kSyncNormal;
        if (mode == kPostgres) {
            dv::test::PostgresCluster* cluster = dv::test::PostgresCluster::shared(&why, true);
            if (!cluster) return nullptr;
            settings->database = cluster->newDatabase();
        }
        {
            const auto db = openDatabase(settings->databaseAddress());
            ensureSchema(*db);
            bool added = false;
            addPackage(*db, "bench1", packageBytes(), now(), &added, &why);
        }
        ServerHooks hooks;
        hooks.storeReports = mode != kUnstored;
        slot = std::make_unique<PublisherServer>(*settings, hooks);
    }
    return slot.get();
}

// The first value differs for each thread and i within a run. The x keeps thread 1 with i = 12
// ("bench1x12") apart from thread 11 with i = 2 ("bench11x2").
std::string report(int thread, long long i) {
    dv::backbone::ReportValues v{"bench" + std::to_string(thread) + "x" + std::to_string(i), "0", "simulator", "6",
                                 "US", "en", "Hi", "NA", "qx.dv1", "lite", "en"};
    return dv::backbone::reportBody(v, {1 + static_cast<int>(i % 900000), now(), 1 + thread});
}

// Latencies of all threads of one run, for the 99th percentile.
struct Latencies {
    std::mutex mutex;
    std::vector<double> micros;
    // Called once per thread after its timed loop, so the lock never adds to a measured request.
    void add(const std::vector<double>& mine) {
        const std::lock_guard<std::mutex> lock(mutex);
        micros.insert(micros.end(), mine.begin(), mine.end());
    }
    double p99() {
        const std::lock_guard<std::mutex> lock(mutex);
        if (micros.empty()) return 0;
        std::sort(micros.begin(), micros.end());
        // The index is rounded down: with 1000 samples, 999 * 0.99 = 989.01 picks element 989, the
        // 990th smallest.
        return micros[static_cast<std::size_t>(static_cast<double>(micros.size() - 1) * 0.99)];
    }
};

// One benchmark thread's reports over one keep-alive connection, each timed into
// `latencies`; the items processed and the p99 go on the state.
void postTimedReports(benchmark::State& state, int port, Latencies& latencies) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);  // as curl does: no wait for the ack of the headers
    std::vector<double> times;
    long long i = 0;
    for (auto _ : state) {
        const std::string body = report(state.thread_index(), i++);
        const auto start = std::chrono::steady_clock::now();
        const auto r = client.Post("/backbone/callhome.php", body, "application/x-www-form-urlencoded");
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (!r || r->status != 200) state.SkipWithError("report not answered");
    }
    latencies.add(times);
    state.SetItemsProcessed(state.iterations());
    state.counters["p99_us"] = benchmark::Counter(latencies.p99(), benchmark::Counter::kAvgThreads);
}

void BM_Reports(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const bool store = mode != kUnstored;
    PublisherServer* found = serverFor(mode);
    if (!found) {
        state.SkipWithError("PostgreSQL is not installed");
        for (auto _ : state) {
        }
        return;
    }
    PublisherServer& server = *found;
    static Latencies latencies[kModes];
    Latencies& mine = latencies[mode];
    if (state.thread_index() == 0) {
        const std::lock_guard<std::mutex> lock(mine.mutex);
        mine.micros.clear();
    }
    const long long commitsBefore = server.writer().commits(), storedBefore = server.writer().storedReports();
    postTimedReports(state, server.port(), mine);
    const long long commits = server.writer().commits() - commitsBefore;
    if (store && commits > 0)
        state.counters["reports_per_commit"] = benchmark::Counter(
            static_cast<double>(server.writer().storedReports() - storedBefore) / static_cast<double>(commits),
            benchmark::Counter::kAvgThreads);
}
// store: 1 every SQLite commit on the disk (the default), 2 "normal" SQLite commits,
// 3 PostgreSQL, 0 none.
BENCHMARK(BM_Reports)->ArgName("store")->Arg(1)->Arg(2)->Arg(3)->Arg(0)->Threads(16)->Threads(128)->UseRealTime()->MinTime(3);

// Clients that hold connections by sending a header line now and then and never
// finishing, 60 from each of as many loopback addresses as it takes (under the
// server's cap per address); closed at the server's deadline, they come back.
class SlowClients {
public:
    SlowClients(int port, int count) : thread_([this, port, count] { run(port, count); }) {
        while (held_ < count * 9 / 10 && !failed_) usleep(10000);
    }
    ~SlowClients() {
        stop_ = true;
        thread_.join();
    }
    int held() const { return held_; }

private:
    static int open(int port, int index) {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in from{}, to{};
        from.sin_family = to.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl((127u << 24) | (10u << 16) | static_cast<unsigned>(1 + index / 60));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            if (s >= 0) close(s);
            return -1;
        }
        connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to);  // completes in the background
        return s;
    }
    static bool say(int s, const char* text) { return ::send(s, text, strlen(text), MSG_NOSIGNAL) > 0; }
    void run(int port, int count) {
        std::vector<int> sockets(static_cast<std::size_t>(count), -1);
        std::vector<bool> fresh(sockets.size(), false);  // connected since the last round
        while (!stop_) {
            for (std::size_t i = 0; i < sockets.size(); ++i) {
                int& s = sockets[i];
                if (s >= 0) {
                    if (say(s, fresh[i] ? "POST /backbone/callhome.php HTTP/1.1\r\nHost: x\r\n" : "X-Slow: 1\r\n")) {
                        fresh[i] = false;
                        continue;
                    }
                    close(s);
                }
                s = open(port, static_cast<int>(i));
                fresh[i] = s >= 0;
                if (s < 0) failed_ = true;
            }
            // Open now, whether trickling or just (re)connected.
            held_ = static_cast<int>(std::count_if(sockets.begin(), sockets.end(), [](int s) { return s >= 0; }));
            for (int w = 0; w < 10 && !stop_; ++w) usleep(100000);
        }
        for (const int s : sockets)
            if (s >= 0) close(s);
    }
    std::atomic<bool> stop_{false}, failed_{false};
    std::atomic<int> held_{0};
    std::thread thread_;
};

void BM_ReportsWithSlowClients(benchmark::State& state) {
    PublisherServer& server = *serverFor(kUnstored);
    static std::unique_ptr<SlowClients> slow;
    static Latencies latencies;
    if (state.thread_index() == 0) {
        slow.reset();
        if (state.range(0) > 0) slow = std::make_unique<SlowClients>(server.port(), static_cast<int>(state.range(0)));
        const std::lock_guard<std::mutex> lock(latencies.mutex);
        latencies.micros.clear();
    }
    postTimedReports(state, server.port(), latencies);
    if (slow) state.counters["slow_held"] = benchmark::Counter(slow->held(), benchmark::Counter::kAvgThreads);
}
// Storage off, so the figures show what the slow clients cost the HTTP side alone.
BENCHMARK(BM_ReportsWithSlowClients)
    ->ArgName("slow")->Arg(0)->Arg(1000)->Arg(3000)->Threads(16)->UseRealTime()->MinTime(3);

// nginx serving the same file from a folder of this run, on a loopback port.
struct Nginx {
    pid_t pid = -1;
    int port = 0;
    Nginx() {
        if (!fs::exists("/usr/sbin/nginx")) return;
        const fs::path root = scratch() / "nginx";
        fs::create_directories(root / "backbone" / "zippackages");
        std::ofstream(root / "backbone" / "zippackages" / "bench1.zip", std::ios::binary) << packageBytes();
        // The configuration needs a port known beforehand, so it is derived from the process id,
        // within 20000 to 39999: pid 43210 gives 23210.
        port = 20000 + static_cast<int>(getpid() % 20000);
        // "daemon off" keeps nginx in the forked child, so pid is the process that the destructor
        // signals and reaps. The temp paths point into root, away from system folders.
        std::ofstream(root / "nginx.conf")
            << "daemon off; worker_processes auto; error_log " << (root / "error.log").string() << ";\n"
            << "pid " << (root / "nginx.pid").string() << ";\nevents { worker_connections 4096; }\n"
            << "http { access_log off; sendfile on; tcp_nopush on; etag on;\n"
            << "  client_body_temp_path " << root.string() << "; proxy_temp_path " << root.string() << ";\n"
            << "  fastcgi_temp_path " << root.string() << "; uwsgi_temp_path " << root.string() << ";\n"
            << "  scgi_temp_path " << root.string() << ";\n"
            << "  server { listen 127.0.0.1:" << port << "; root " << root.string() << ";\n"
            << "    location /backbone/zippackages/ { add_header Cache-Control \"public, max-age=31536000, immutable\"; } } }\n";
        pid = fork();
        if (pid == 0) {
            execl("/usr/sbin/nginx", "nginx", "-c", (root / "nginx.conf").c_str(), "-p", root.c_str(), nullptr);
            // Reached only if execl fails. _exit skips the exit handlers and stream buffers copied
            // from the parent.
            _exit(127);
        }
        // Waits until nginx answers, with up to 200 probes 10 ms apart; any HTTP response ends the
        // wait, since download() checks status and size itself.
        for (int i = 0; i < 200; ++i) {
            httplib::Client probe("127.0.0.1", port);
            if (probe.Get("/backbone/zippackages/bench1.zip")) return;
            usleep(10000);
        }
    }
    ~Nginx() {
        // SIGQUIT asks nginx for a graceful stop, and waitpid then reaps it so that no zombie
        // remains.
        if (pid > 0) {
            kill(pid, SIGQUIT);
            waitpid(pid, nullptr, 0);
        }
    }
};

void download(benchmark::State& state, int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state) {
        const auto r = client.Get("/backbone/zippackages/bench1.zip");
        if (!r || r->status != 200 || r->body.size() != kPackageBytes) state.SkipWithError("download failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(kPackageBytes));
}

void BM_PackageDownloads_Server(benchmark::State& state) { download(state, serverFor(kSyncEachCommit)->port()); }
BENCHMARK(BM_PackageDownloads_Server)->Threads(16)->UseRealTime()->MinTime(3);

void BM_PackageDownloads_Nginx(benchmark::State& state) {
    // Started on first use, so runs that filter this benchmark out launch no nginx. Initialisation
    // of a local static makes the other threads wait for the constructor.
    static Nginx nginx;
    if (nginx.pid <= 0) {
        state.SkipWithError("nginx is not installed");
        // After SkipWithError this loop makes no iterations.
        for (auto _ : state) {
        }
        return;
    }
    download(state, nginx.port);
}
BENCHMARK(BM_PackageDownloads_Nginx)->Threads(16)->UseRealTime()->MinTime(3);

}  // namespace
