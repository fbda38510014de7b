#pragma once
// `dustvale-publish server`: the report endpoint, the packages, and the dashboard,
// on one HTTP front. It holds nothing a second process on the same PostgreSQL
// database would not also see: reports, releases, packages, the password and the
// sessions all live in the database; memory holds only caches of them.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "tools/publish/server/dashboard_auth.h"
#include "tools/publish/server/database.h"
#include "tools/publish/server/http_front.h"
#include "tools/publish/server/log_summary.h"
#include "tools/publish/server/releases.h"
#include "tools/publish/server/report_writer.h"
#include "tools/publish/server/server_settings.h"

namespace dv::publish::server {

struct ServerHooks {
    std::function<void(const std::string&)> log;  // one line each
    std::function<long long()> clock;             // unix seconds; the system clock when empty
    bool storeReports = true;
};

class PublisherServer {
public:
    // Opens the database (creating its tables), then listens. Throws
    // std::runtime_error (or DatabaseError) when it cannot start.
    PublisherServer(ServerSettings settings, ServerHooks hooks);
    ~PublisherServer();
    PublisherServer(const PublisherServer&) = delete;
    PublisherServer& operator=(const PublisherServer&) = delete;

    int port() const { return front_->port(); }
    std::string baseUrl() const;
    const ReportWriter& writer() const { return *writer_; }
    // Finishes the requests under way and every queued report, then stops.
    void stop();

private:
    struct Package {
        std::string bytes, etag;
    };
    class RateLimiter;

    HttpResponse route(const HttpRequest& request);
    Lane laneOf(const HttpRequest& request);
    std::string clientOf(const HttpRequest& request) const;
    HttpResponse callHome(const HttpRequest& request);
    HttpResponse package(const HttpRequest& request, const std::string& id);
    HttpResponse preflight(const HttpRequest& request);
    HttpResponse dashboard(const HttpRequest& request, const std::string& client);
    HttpResponse login(const HttpRequest& request, const std::string& client);
    HttpResponse logout(const HttpRequest& request, const std::string& csrf);
    void allowOrigin(const HttpRequest& request, HttpResponse& response) const;
    std::shared_ptr<const Package> cachedPackage(const std::string& id);
    void refreshReleases();
    long long now() const;
    std::string packageIdOf(const std::string& path) const;

    ServerSettings settings_;
    ServerHooks hooks_;
    std::unique_ptr<LogSummary> summary_;  // lines a client can make the server repeat
    // Whether this server has seen its SQLite file: from then on a missing file is a
    // deletion to report, not a first start to create it for.
    std::atomic<bool> databaseSeen_{false};
    DatabasePool pool_;
    DatabasePool tablesPool_;  // the dashboard's queries: a read replica when one is set
    std::unique_ptr<ReportWriter> writer_;
    ReleaseCache releases_;
    std::mutex refreshMutex_;
    std::atomic<long long> lastRefreshMs_{-1000000};
    std::mutex packagesMutex_;
    std::map<std::string, std::shared_ptr<const Package>> packages_;
    std::unique_ptr<RateLimiter> limiter_;
    LoginThrottle throttle_;
    std::atomic<long long> unstored_{0};
    std::unique_ptr<HttpFront> front_;
    bool stopped_ = false;
};

}  // namespace dv::publish::server
