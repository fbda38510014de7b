#pragma once
// The publisher's server as a test meets it: a settings file with the test recipes
// in a temporary folder, the release commands run as a publisher runs them, the
// server itself in this process, and the dashboard reached over HTTP.
#include <chrono>
#include <map>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/program_runner.h"
#include "support/temp_dir.h"
#include "tools/publish/server/database.h"
#include "tools/publish/server/publisher_server.h"

namespace dv::test {

inline constexpr const char* kDashboardPassword = "open sesame 42";

// The database a parameterised server test runs on; it prints as its name, so the
// tests' names are the same in every build.
enum class Backend { Sqlite, Postgres };

inline const char* nameOf(Backend b) { return b == Backend::Sqlite ? "Sqlite" : "Postgres"; }
inline void PrintTo(Backend b, std::ostream* os) { *os << nameOf(b); }

// The wall clock in whole seconds, as the server stamps reports.
inline long long systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The server's settings: the game qx.dv1, build 6, with the test recipes.
std::string publisherServerToml(const std::filesystem::path& dataDir, const std::string& database,
                                const std::string& extra = "");

class PublisherServerFixture {
public:
    explicit PublisherServerFixture(std::string database = "", std::string extraSettings = "");
    ~PublisherServerFixture();

    // `dustvale-publish <command> --settings <file> args...`
    ProgramResult publish(const std::string& command, const std::vector<std::string>& args = {}) const;
    ProgramResult setPassword(const std::string& password = kDashboardPassword) const;
    void start(publish::server::ServerHooks hooks = {});
    void stop();
    publish::server::PublisherServer& server() { return *server_; }
    std::string baseUrl() const { return server_->baseUrl(); }
    int port() const { return server_->port(); }
    std::unique_ptr<publish::server::Database> database() const;
    std::vector<std::map<std::string, std::string>> reports() const;

    // A session cookie ("dv_session=..."), or "" when the login was refused.
    std::string logIn(const std::string& password = kDashboardPassword) const;
    // The rows of a dashboard table's CSV export as label → count (labels of several
    // columns joined by '|').
    std::map<std::string, long long> exported(const std::string& cookie, const std::string& table) const;
    // Every row of an export, the column names first, cells split at commas (for
    // tables whose cells hold none).
    std::vector<std::vector<std::string>> exportedRows(const std::string& cookie, const std::string& table) const;

    TempDir dir;
    const std::filesystem::path settingsFile;

private:
    std::unique_ptr<publish::server::PublisherServer> server_;
};

// The game's settings file pointing at `baseUrl`, with the test recipes.
std::string gameSettingsFor(const std::string& baseUrl);

// A report body as the game writes it, with a fresh request key for `now`.
std::string gameReport(const std::string& device, const std::string& primary, const std::string& secondary,
                       long long configVersion, long long now, const std::string& game = "qx.dv1");

// Where a player is: the store (MID), the device's country and the game's language.
struct ReportOrigin {
    std::string market = "simulator", country = "US", language = "en";
};
std::string gameReportFrom(const ReportOrigin& origin, const std::string& device, const std::string& primary,
                           const std::string& secondary, long long configVersion, long long now);

// Posts the bodies to the server's report endpoint from a few clients at once; the
// answers in the order of the bodies ("NO ANSWER" for a failed request).
std::vector<std::string> postReports(int port, const std::vector<std::string>& bodies);

}  // namespace dv::test
