/*
 * Creates a PostgreSQL cluster in a temporary folder, runs it through initdb and pg_ctl, and
 * removes the folder with the object. shared() makes the one instance; start() fills in the
 * folder, the owner and the port, which the later commands and addresses are built from. Server
 * commands pass through asOwner(), so that initdb, start and stop run as the same user.
 */
#include "support/postgres_cluster.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>

#include "support/program_runner.h"
#include "support/server_process.h"
#include "tools/publish/server/database.h"

namespace dv::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBinaries = "/usr/lib/postgresql/15/bin";

}  // namespace

PostgresCluster* PostgresCluster::shared(std::string* why, bool durable) {
    static std::unique_ptr<PostgresCluster> cluster;
    static bool tried = false;
    static std::string reason;
    // Only the first call tries to start. A failure is remembered too, so later callers get
    // nullptr and the same reason without another attempt. durable_ is set before start() because
    // startCommand() reads it.
    if (!tried) {
        tried = true;
        cluster.reset(new PostgresCluster);
        cluster->durable_ = durable;
        if (!cluster->start(&reason)) cluster.reset();
    }
    if (!cluster && why) *why = reason;
    return cluster.get();
}

bool PostgresCluster::start(std::string* why) {
    bin_ = kBinaries;
    if (!fs::exists(fs::path(bin_) / "initdb") || !fs::exists(fs::path(bin_) / "pg_ctl")) {
        *why = "PostgreSQL 15 is not installed (" + bin_ + ")";
        return false;
    }
    std::string pattern = (fs::temp_directory_path() / "dustvale-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        *why = "no temporary folder";
        return false;
    }
    root_ = pattern;
    data_ = root_ + "/data";
    fs::create_directory(data_);
    // PostgreSQL refuses to run as root: the cluster belongs to an ordinary user.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) {
            *why = "no unprivileged user to run PostgreSQL as";
            return false;
        }
        user_ = "nobody";
        // mkdtemp() makes the folder accessible to its owner alone. The execute bits let nobody
        // pass through it to the data folder, which is then handed over.
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        if (chown(data_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            *why = "cannot hand the cluster's folder to nobody";
            return false;
        }
    }
    const auto init = runCommand(
        asOwner({bin_ + "/initdb", "-D", data_, "-A", "trust", "-U", "postgres", "--no-sync", "-E", "UTF8"}));
    if (init.status != 0) {
        *why = "initdb failed: " + init.err;
        return false;
    }
    port_ = freeLoopbackPort();
    const auto started = runCommand(startCommand());
    if (started.status != 0) {
        *why = "pg_ctl start failed: " + started.err + started.out;
        return false;
    }
    running_ = true;
    return true;
}

std::vector<std::string> PostgresCluster::asOwner(std::vector<std::string> argv) const {
    // The "--" ends runuser's own options, so that flags such as -D reach the command: {initdb,
    // -D, ...} becomes {runuser, -u, nobody, --, initdb, -D, ...}.
    if (!user_.empty()) argv.insert(argv.begin(), {"runuser", "-u", user_, "--"});
    return argv;
}

std::vector<std::string> PostgresCluster::startCommand() const {
    // -k puts the Unix socket into the data folder, which the server's user can write to. The port
    // comes from port_, so a restart keeps earlier addresses valid.
    const std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " + data_ +
                                (durable_ ? "" : " -c fsync=off") + " -c max_connections=200";
    return asOwner({bin_ + "/pg_ctl", "-D", data_, "-o", options, "-l", data_ + "/log", "-w", "start"});
}

bool PostgresCluster::restart() {
    runCommand(asOwner({bin_ + "/pg_ctl", "-D", data_, "-m", "fast", "-w", "stop"}));
    running_ = runCommand(startCommand()).status == 0;
    return running_;
}

PostgresCluster::~PostgresCluster() {
    // Immediate mode skips the orderly shutdown that restart() needs, as the data is deleted next.
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (running_) runCommand(asOwner({bin_ + "/pg_ctl", "-D", data_, "-m", "immediate", "-w", "stop"}));
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
}

std::string PostgresCluster::addressOf(const std::string& name) const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

void PostgresCluster::createDatabase(const std::string& name) {
    // The statement needs a connection to a database that already exists, and initdb creates
    // "postgres". The name goes in unquoted and PostgreSQL folds it to lower case, so it must be a
    // plain lower-case identifier for addressOf() to match.
    publish::server::openDatabase(addressOf("postgres"))->run("CREATE DATABASE " + name);
}

std::string PostgresCluster::newDatabase() {
    const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
    createDatabase(name);
    return addressOf(name);
}

}  // namespace dv::test
