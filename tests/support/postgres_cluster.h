#pragma once
// A throw-away PostgreSQL cluster for the tests, started with Debian's PostgreSQL
// binaries as an unprivileged user, listening on 127.0.0.1 only, and stopped when
// the test program ends. Tests skip when the binaries are not installed.
#include <memory>
#include <string>
#include <vector>

namespace dv::test {

class PostgresCluster {
public:
    // The cluster shared by this test program, started on first use; nullptr when
    // PostgreSQL is not available here (the reason in *why).
    // `durable`: every commit reaches the disk, as in production (for measuring);
    // the tests' cluster skips that. The first call decides.
    static PostgresCluster* shared(std::string* why, bool durable = false);
    ~PostgresCluster();

    // A fresh, empty database; its postgresql:// address.
    std::string newDatabase();
    // The address of a database that does not exist yet, and the call that creates it.
    std::string addressOf(const std::string& name) const;
    void createDatabase(const std::string& name);
    int port() const { return port_; }
    // Stops the cluster as an operator would (connections are closed) and starts it
    // again on the same port; false when it does not come back.
    bool restart();

private:
    PostgresCluster() = default;
    bool start(std::string* why);
    std::vector<std::string> asOwner(std::vector<std::string> argv) const;
    std::vector<std::string> startCommand() const;

    std::string root_, data_, bin_;
    std::string user_;  // runs the server; empty when this process is not root
    int port_ = 0;
    bool durable_ = false;
    int databases_ = 0;
    bool running_ = false;
};

}  // namespace dv::test
