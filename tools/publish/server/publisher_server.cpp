/*
 * Answers the HTTP requests of the publishing server: game reports, package downloads and the
 * password-protected dashboard. The constructor opens the database, fills the release cache,
 * starts the report writer and brings up the HTTP front last; from then on laneOf picks the
 * threads for a request and route produces its answer. A report is checked, handed to the writer
 * and answered from the cached releases, which the reports themselves cause to be reloaded.
 * Packages come from memory after their first read. Handlers run on several threads, so the shared
 * caches and counters sit behind mutexes or atomics, and stop shuts the parts down in the order
 * requests flow.
 */
#include "tools/publish/server/publisher_server.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "services/backbone/package_index.h"
#include "tools/publish/report_decoding.h"
#include "tools/publish/server/dashboard_pages.h"
#include "tools/publish/server/dashboard_tables.h"
#include "tools/publish/server/http_rules.h"
#include "tools/publish/server/outcome_pages.h"
#include "tools/publish/server/password.h"
#include "tools/publish/server/schema.h"

namespace dv::publish::server {

namespace {

// This path stands outside settings_.basePath, unlike callhome.php and zippackages/. It is also
// the Path of the session cookie, so browsers don't send that cookie with reports or package
// downloads.
constexpr const char* kDashboard = "/dashboard";
constexpr const char* kCookie = "dv_session";
// Used twice for one failure: as the pause told to the login throttle and as the delay of the
// refusal itself.
constexpr int kFailedLoginPauseMs = 1000;

// Wall-clock time, for values compared with stored times or with times in reports; intervals use
// steadyMs instead.
long long systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A clock that does not jump when the system time is corrected, so the rate limit and the release
// refresh keep their pace. Its zero point is arbitrary; only differences and whole-minute buckets
// are taken from it.
long long steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

HttpResponse textResponse(int status, std::string body) {
    HttpResponse r{status, std::move(body)};
    r.with("Content-Type", "text/plain; charset=utf-8");
    return r;
}

// Everything an admin page answers with: never cached, never framed, no scripts.
HttpResponse adminResponse(int status, std::string body, const std::string& type = "text/html; charset=utf-8") {
    HttpResponse r{status, std::move(body)};
    r.with("Content-Type", type)
        .with("Cache-Control", "no-store")
        .with("X-Content-Type-Options", "nosniff")
        .with("X-Frame-Options", "DENY")
        .with("Referrer-Policy", "same-origin")  // "no-referrer" would make browsers send "Origin: null" on our own posts
        .with("Content-Security-Policy",
              "default-src 'none'; style-src 'unsafe-inline'; img-src 'self' data:; form-action 'self'; "
              "frame-ancestors 'none'; base-uri 'none'");
    return r;
}

// Status 303 makes the browser fetch the new location with GET even after a POST, so reloading the
// page after a login does not send the password again.
HttpResponse redirect(const std::string& location) {
    HttpResponse r = adminResponse(303, "");
    r.with("Location", location);
    return r;
}

std::string formValue(const std::string& body, const std::string& name) {
    // Names and values are decoded only after the body is split into fields, so an encoded "&" or
    // "=" inside a password stays part of it. The first field of that name wins, and a missing
    // field looks the same as an empty one.
    for (const auto& [rawName, rawValue] : formFields(body))
        if (percentDecode(rawName) == name) return percentDecode(rawValue);
    return "";
}

// A browser says where a post comes from; one from another site is refused. Tools
// that send neither header (curl, the tests) are taken at their word.
bool sameSitePost(const HttpRequest& r) {
    const std::string site = r.header("sec-fetch-site");
    // "none" is what a browser sends when the user started the request, for example from the
    // address bar. The "same-site" value, which a sibling subdomain gives, is refused.
    if (!site.empty() && site != "same-origin" && site != "none") return false;
    const std::string origin = r.header("origin");
    if (origin.empty()) return true;
    const std::string host = r.header("host");
    // Both schemes are accepted because behind a TLS proxy the browser's origin is https while
    // this server speaks plain http. The proxy has to pass the Host header on unchanged, or its
    // own users' posts are refused. An Origin of "null" matches neither form.
    return origin == "http://" + host || origin == "https://" + host;
}

}  // namespace

// Requests per address in the current minute; the table is emptied every minute.
class PublisherServer::RateLimiter {
public:
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
    bool allow(const std::string& address) {
        // Zero or a negative limit turns the limiter off, before the lock is taken.
        if (perMinute_ <= 0) return true;
        // Minutes are fixed buckets, not a sliding window: 125000 ms falls in minute 2, and 180000
        // ms starts minute 3 with an empty table.
        const long long minute = steadyMs() / 60000;
        const std::lock_guard<std::mutex> lock(mutex_);
        // The size check bounds the memory that many different addresses can take within one
        // minute. Clearing early also gives every address a fresh count.
        if (minute != minute_ || counts_.size() > 200000) {
            counts_.clear();
            minute_ = minute;
        }
        // A new address starts at 0 and is counted before the comparison. With a limit of 3 the
        // third request gives 3 and passes, the fourth gives 4 and is refused; refused requests go
        // on counting.
        return ++counts_[address] <= perMinute_;
    }

private:
    const int perMinute_;
    std::mutex mutex_;
    long long minute_ = -1;
    std::map<std::string, int> counts_;
};

// The initialisers run in the order the members are declared, not as listed here. The pools and
// the limiter read settings_, which is declared before them, because the parameter has been moved
// from by then. databaseSeen_ also precedes pool_, whose callback reads it whenever the pool asks
// if the database may be created.
PublisherServer::PublisherServer(ServerSettings settings, ServerHooks hooks)
    : settings_(std::move(settings)),
      hooks_(std::move(hooks)),
      pool_(settings_.databaseAddress(), settings_.sqliteSyncEachCommit, [this] { return !databaseSeen_; }),
      tablesPool_(settings_.dashboardDatabase.empty() ? settings_.databaseAddress() : settings_.dashboardDatabase),
      limiter_(std::make_unique<RateLimiter>(settings_.requestsPerMinute)) {
    // Calling an empty std::function throws, so a silent one is put in its place before the
    // summary, the writer or any error path uses it.
    if (!hooks_.log) hooks_.log = [](const std::string&) {};
    summary_ = std::make_unique<LogSummary>(hooks_.log);
    try {
        pool_.with([](Database& db) { ensureSchema(db); });
        // Set only after the schema step has succeeded, so a failed first attempt leaves the right
        // to create the file in place.
        databaseSeen_ = true;
    } catch (const DatabaseError& e) {
        // The server starts anyway: reports are answered empty until the database
        // is reachable, and the writer keeps trying.
        hooks_.log(std::string("database unavailable at start: ") + e.what());
    }
    // Fills the cache before the first request arrives. When the database is down this logs a line
    // and leaves the cache empty, so reports get an empty answer until a later refresh succeeds.
    refreshReleases();
    WriterOptions writerOptions;
    writerOptions.maxBatch = settings_.groupCommitMax;
    writerOptions.retentionDays = settings_.retentionDays;
    writerOptions.storeReports = hooks_.storeReports;
    writerOptions.clock = hooks_.clock;
    const std::string address = settings_.databaseAddress();
    const bool sync = settings_.sqliteSyncEachCommit;
    // The writer opens its connections through this rather than through pool_. Both share
    // databaseSeen_, so once either has opened the database, neither creates the SQLite file anew.
    // The flag is set after the open, which may throw.
    const auto connect = [this, address, sync] {
        auto db = openDatabase(address, sync, !databaseSeen_);
        databaseSeen_ = true;
        return db;
    };
    writer_ = std::make_unique<ReportWriter>(connect, hooks_.log, writerOptions);

    HttpOptions http;
    http.address = settings_.address;
    http.port = settings_.port;
    http.workers = settings_.threads;
    // hardware_concurrency may return 0 when the count is unknown, which max turns into 1; a
    // machine with 16 threads gets 8.
    http.eventThreads = std::max(1, std::min(8, static_cast<int>(std::thread::hardware_concurrency())));
    http.maxBodyBytes = settings_.maxBodyBytes;
    http.idleTimeoutSeconds = settings_.idleTimeoutSeconds;
    http.requestDeadlineSeconds = settings_.requestDeadlineSeconds;
    http.maxConnections = settings_.maxIdleConnections;
    http.connectionsPerAddress = static_cast<unsigned>(settings_.connectionsPerAddress);
    // These workers serve Lane::Slow, which laneOf gives to dashboard logins, so this setting is
    // also the number of password checks running at once.
    http.slowWorkers = settings_.passwordChecksAtOnce;
    http.log = [this](const std::string& kind, const std::string& line) { summary_->note(kind, line); };
    if (settings_.tls()) {
        std::string why;
        // An unreadable certificate or key throws out of the constructor, so the server does not
        // come up without the TLS it was configured for.
        const auto read = [&](const std::filesystem::path& p) {
            std::ifstream in(p, std::ios::binary);
            if (!in) throw std::runtime_error("cannot read " + p.string());
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        http.tlsCertificate = read(settings_.tlsCertificate);
        http.tlsPrivateKey = read(settings_.tlsPrivateKey);
    }
    // Built last, because requests may arrive as soon as it listens and route uses the writer, the
    // limiter, the caches and the summary.
    front_ = std::make_unique<HttpFront>(
        http, [this](const HttpRequest& r) { return laneOf(r); },
        [this](const HttpRequest& r) { return route(r); });
}

PublisherServer::~PublisherServer() { stop(); }

// The front stops first, since its handlers put reports into the writer; the writer then finishes
// its queue, and the summary is flushed after both have had their chance to log. A second call,
// such as the destructor's after an explicit stop, returns at once.
void PublisherServer::stop() {
    if (stopped_) return;
    stopped_ = true;
    front_->stop();
    writer_->stop();
    summary_->flush();
}

std::string PublisherServer::baseUrl() const {
    // An IPv6 address needs brackets, or its colons would run into the port: "::1" with port 8080
    // becomes "[::1]:8080". The port is asked of the front, not read from the settings.
    const bool v6 = settings_.address.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + settings_.address + "]" : settings_.address;
    return std::string(settings_.tls() ? "https://" : "http://") + host + ":" + std::to_string(port()) +
           settings_.basePath;
}

long long PublisherServer::now() const { return hooks_.clock ? hooks_.clock() : systemSeconds(); }

std::string PublisherServer::packageIdOf(const std::string& path) const {
    const std::string prefix = settings_.basePath + "zippackages/";
    // The 5 is ".zip" plus at least one character of id. With base path "/", the prefix has 13
    // characters and "/zippackages/ab.zip" has 19, which leaves 19 - 13 - 4 = 2 characters, "ab".
    // The result may still be no valid id; package checks that.
    if (!path.starts_with(prefix) || !path.ends_with(".zip") || path.size() < prefix.size() + 5) return "";
    return path.substr(prefix.size(), path.size() - prefix.size() - 4);
}

// Password checks take a pool of their own, so a flood of logins never takes the
// workers reports need.
Lane PublisherServer::laneOf(const HttpRequest& r) {
    if (r.method == "OPTIONS") return Lane::Event;
    if (r.method == "POST" && r.path == std::string(kDashboard) + "/login") return Lane::Slow;
    if (r.method != "GET" && r.method != "HEAD") return Lane::Worker;
    const std::string id = packageIdOf(r.path);
    if (id.empty()) return Lane::Worker;
    const std::lock_guard<std::mutex> lock(packagesMutex_);
    return packages_.count(id) != 0 ? Lane::Event : Lane::Worker;
}

// The limiter and the login throttle both go by this address. The forwarded header is weighed
// against the configured proxies, so that players behind one proxy need not share a single count.
std::string PublisherServer::clientOf(const HttpRequest& r) const {
    return clientBehindProxies(r.clientAddress, r.header("x-forwarded-for"), settings_.trustedProxies);
}

HttpResponse PublisherServer::route(const HttpRequest& r) {
    const std::string client = clientOf(r);
    // This check comes before the method and path are looked at, so preflights and unknown paths
    // use up the allowance too. The table empties at the next minute, hence a Retry-After of 60
    // seconds is long enough.
    if (!limiter_->allow(client)) {
        if (r.path == settings_.basePath + "callhome.php") writer_->countRejection("rate limited");
        HttpResponse busy = textResponse(429, "");
        busy.with("Retry-After", "60");
        return busy;
    }
    if (r.method == "OPTIONS") return preflight(r);
    if (r.path == settings_.basePath + "callhome.php") {
        if (r.method != "POST") return textResponse(405, "").with("Allow", "POST, OPTIONS");
        return callHome(r);
    }
    if (r.path.starts_with(settings_.basePath + "zippackages/")) {
        if (r.method != "GET" && r.method != "HEAD") return textResponse(405, "").with("Allow", "GET, HEAD, OPTIONS");
        return package(r, packageIdOf(r.path));
    }
    // The slash is part of the test, so "/dashboardx" falls through to the 404 instead of being
    // taken for a dashboard page.
    if (r.path == kDashboard || r.path.starts_with(std::string(kDashboard) + "/")) {
        HttpResponse answer;
        // Sessions, tables and logins all read the database, and their DatabaseError ends here as
        // a 503 page. The cause goes to the log and is not shown to the visitor.
        try {
            answer = dashboard(r, client);
        } catch (const DatabaseError& e) {
            summary_->note("dashboard: database unavailable",
                           std::string("dashboard: database unavailable: ") + e.what());
            answer = adminResponse(503, "<!DOCTYPE html><p>The database cannot be reached; try again shortly.</p>");
        }
        // Behind a TLS proxy this server sees plain http, so the setting has to say that the
        // browser is on https. 31536000 seconds are 365 days.
        if (settings_.tls() || settings_.behindTlsProxy)
            answer.with("Strict-Transport-Security", "max-age=31536000");
        return answer;
    }
    return textResponse(404, "not found\n");
}

// Whether the answer carries the header depends on the Origin, so every answer
// that may carry it says so, or a shared cache could hand one origin's answer to
// another.
void PublisherServer::allowOrigin(const HttpRequest& r, HttpResponse& response) const {
    if (settings_.allowedOrigins.empty()) return;
    response.with("Vary", "Origin");
    const std::string origin = r.header("origin");
    if (origin.empty()) return;
    for (const std::string& allowed : settings_.allowedOrigins) {
        // The first match in the list decides: with "*" ahead of an exact origin the answer
        // carries "*", the other way round it carries the origin itself.
        if (allowed == "*" || allowed == origin) {
            response.with("Access-Control-Allow-Origin", allowed == "*" ? "*" : origin);
            return;
        }
    }
}

HttpResponse PublisherServer::preflight(const HttpRequest& r) {
    // Only the shape of the path counts here. A preflight for a package that is not stored still
    // gets 204, and the request that follows gets the 404.
    const bool known = r.path == settings_.basePath + "callhome.php" ||
                       r.path.starts_with(settings_.basePath + "zippackages/");
    HttpResponse response{known ? 204 : 404, ""};
    if (!known) return response;
    allowOrigin(r, response);
    response.with("Access-Control-Allow-Methods", "GET, HEAD, POST, OPTIONS")
        .with("Access-Control-Allow-Headers", "Content-Type, Accept-Language")
        .with("Access-Control-Max-Age", "86400");
    return response;
}

void PublisherServer::refreshReleases() {
    const long long ms = steadyMs();
    // lastRefreshMs_ starts at -1000000, so the first call passes even right after the steady
    // clock began: at 500 ms with an interval of 2000, 1000500 is not below 2000 and the load goes
    // ahead.
    if (ms - lastRefreshMs_ < settings_.releaseRefreshMs) return;
    std::unique_lock<std::mutex> lock(refreshMutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;  // another thread is at it; the current table serves meanwhile
    // Marked before the query runs, so a failing database is tried once per interval and not by
    // every report that comes in.
    lastRefreshMs_ = ms;
    try {
        // The rows are read first and then swapped in by replace, so a query that throws leaves
        // the previous releases in use.
        releases_.replace(pool_.with([](Database& db) { return listReleases(db); }));
    } catch (const DatabaseError& e) {
        hooks_.log(std::string("cannot reload the releases; answering from the last ones: ") + e.what());
    }
}

// A report that passes the method check gets status 200 whatever becomes of it; an invalid or
// unstored one just has an empty body. The reason for a rejection goes to the writer's counts, not
// to the sender.
HttpResponse PublisherServer::callHome(const HttpRequest& r) {
    ReportCheck check;
    for (const Game& g : settings_.games) check.games.insert(g.id);
    check.now = now();
    check.clockSkew = settings_.clockSkewSeconds;
    const Verdict verdict = checkReport(r.body, check);
    HttpResponse answer = textResponse(200, "");
    allowOrigin(r, answer);
    if (!verdict.report) {
        writer_->countRejection(verdict.reason);
        return answer;
    }
    if (!writer_->store(*verdict.report)) {
        // The game plays on with what it has; it reports again at its next start.
        if (unstored_++ % 1000 == 0) {
            const StorageFault fault = writer_->storageFault();
            const bool named = fault != StorageFault::None && fault != StorageFault::Unreachable;
            hooks_.log(std::string("report not stored (") + (named ? describe(fault) : "database unavailable") +
                       "); answered empty");
        }
        return answer;
    }
    // Reports drive the refresh; apart from the constructor nothing else calls it. The thread that
    // reloads waits for the query, while others go on with the current table.
    refreshReleases();
    const Report& report = *verdict.report;
    answer.body = releases_.answerFor(
        {report.game, report.device, report.market, report.country, report.language, report.build},
        report.configVersion, check.now);
    return answer;
}

std::shared_ptr<const PublisherServer::Package> PublisherServer::cachedPackage(const std::string& id) {
    {
        // The lock is released before the database read, because laneOf takes the same mutex and
        // would otherwise wait for a slow query.
        const std::lock_guard<std::mutex> lock(packagesMutex_);
        if (const auto found = packages_.find(id); found != packages_.end()) return found->second;
    }
    const auto rows = pool_.with([&](Database& db) {
        return db.query("SELECT bytes, etag FROM packages WHERE id = $1", {text(id)});
    });
    // A miss is not remembered, so a package added later is found by the next request without a
    // restart.
    if (rows.empty() || !rows[0][0]) return nullptr;
    auto package = std::make_shared<const Package>(Package{*rows[0][0], rows[0][1].value_or("")});
    const std::lock_guard<std::mutex> lock(packagesMutex_);
    // Released packages never change, so the first copy read stays for good.
    return packages_.emplace(id, std::move(package)).first->second;
}

HttpResponse PublisherServer::package(const HttpRequest& r, const std::string& id) {
    HttpResponse response = textResponse(404, "no such package\n");
    allowOrigin(r, response);
    // The 404 prepared above serves both a malformed id and one that is not stored. A malformed
    // id, including the empty one, gets no database query.
    if (!backbone::isPackageId(id)) return response;
    std::shared_ptr<const Package> found;
    try {
        found = cachedPackage(id);
    } catch (const DatabaseError& e) {
        summary_->note("package: database unavailable",
                       std::string("package ") + id + ": database unavailable: " + e.what());
        response = textResponse(503, "try again later\n");
        response.with("Retry-After", "30");
        // The response was replaced as a whole, so the origin headers have to be set again for a
        // browser game to be able to read the 503.
        allowOrigin(r, response);
        return response;
    }
    if (!found) return response;
    HttpResponse ok{200, ""};
    ok.with("ETag", found->etag).with("Cache-Control", "public, max-age=31536000, immutable");
    allowOrigin(r, ok);
    // The 304 carries ETag and Cache-Control like a full answer but no body, so the client keeps
    // using its own copy.
    if (ifNoneMatchHolds(r.header("if-none-match"), found->etag)) {
        ok.status = 304;
        return ok;
    }
    ok.persistent = &found->bytes;  // the cache keeps it for the life of the process
    ok.with("Content-Type", "application/zip");
    return ok;
}

HttpResponse PublisherServer::dashboard(const HttpRequest& r, const std::string& client) {
    const std::string sub = r.path.substr(std::string(kDashboard).size());
    // Handled before the session check, or a visitor without a session would be redirected to the
    // login page endlessly.
    if (sub == "/login") return login(r, client);
    const auto cookie = r.cookies.find(kCookie);
    // The session's csrf value doubles as proof of login: it is empty without a cookie or when
    // sessionCsrf gives nothing for it. Pages receive it through the context, and logout compares
    // it with what the form sends back.
    const std::optional<std::string> csrf =
        cookie == r.cookies.end()
            ? std::nullopt
            : pool_.with([&](Database& db) { return sessionCsrf(db, cookie->second, now()); });
    if (!csrf) {
        // Exports get a 401 rather than the redirect, so that a script or download does not save
        // the login page as its CSV file.
        if (r.method == "GET" && !sub.starts_with("/export/")) return redirect(std::string(kDashboard) + "/login");
        return adminResponse(401, "login required\n", "text/plain; charset=utf-8");
    }
    // Comes before the method check below, since logging out needs a POST and that check lets only
    // GET and HEAD through.
    if (sub == "/logout") return logout(r, *csrf);
    if (r.method != "GET" && r.method != "HEAD") return adminResponse(405, "", "text/plain; charset=utf-8");

    // The first configured game is the default, which needs at least one game in the settings. A
    // game named in the query is taken only if the settings know it.
    PageContext context{kDashboard, {}, settings_.games.front().id, *csrf};
    for (const Game& g : settings_.games) context.games.push_back(g.id);
    if (const auto game = r.query.find("game"); game != r.query.end() && settings_.game(game->second))
        context.game = game->second;
    if (const auto page = r.query.find("page"); page != r.query.end())
        context.page = static_cast<std::size_t>(std::max(1LL, std::atoll(page->second.c_str())));

    // Whole days since the epoch, in UTC: 1728000000 / 86400 = 20000.
    const long long today = now() / 86400;
    if (sub.empty() || sub == "/") {
        std::vector<Table> tables;
        std::string lead;
        tablesPool_.with([&](Database& db) {
            lead = outcomeOverview(db, context, today);
            // The dereference relies on loadTable knowing each name that tableNames lists; a name
            // added to one has to be added to the other.
            for (const std::string& name : tableNames()) tables.push_back(*loadTable(db, name, context.game));
        });
        return adminResponse(200, overviewPage(context, tables, lead));
    }
    // The outcome pages get the first look at the path. An empty result means the path is not one
    // of theirs, and the plain tables below are tried.
    if (const auto outcome =
            tablesPool_.with([&](Database& db) { return outcomePage(db, context, sub, today); })) {
        HttpResponse page = adminResponse(200, outcome->body, outcome->contentType);
        if (!outcome->fileName.empty())
            page.with("Content-Disposition", "attachment; filename=\"" + outcome->fileName + "\"");
        return page;
    }
    for (const char* kind : {"/table/", "/export/"}) {
        if (!sub.starts_with(kind)) continue;
        const bool csv = std::string(kind) == "/export/";
        std::string name = sub.substr(std::string(kind).size());
        // "/export/players.csv" gives "players.csv", and dropping 4 characters leaves the table
        // name "players". Without the ending the loop stops and the answer is the 404 below.
        if (csv && !name.ends_with(".csv")) break;
        if (csv) name.resize(name.size() - 4);
        const auto table = tablesPool_.with([&](Database& db) { return loadTable(db, name, context.game); });
        if (!table) break;
        if (!csv) return adminResponse(200, tablePage(context, *table));
        HttpResponse file = adminResponse(200, toCsv(*table), "text/csv; charset=utf-8");
        file.with("Content-Disposition", "attachment; filename=\"" + name + ".csv\"");
        return file;
    }
    return adminResponse(404, "no such page\n", "text/plain; charset=utf-8");
}

HttpResponse PublisherServer::login(const HttpRequest& r, const std::string& client) {
    if (r.method == "GET") return adminResponse(200, loginPage(kDashboard, ""));
    if (r.method != "POST") return adminResponse(405, "", "text/plain; charset=utf-8");
    if (!sameSitePost(r))
        return adminResponse(403, "cross-site request refused\n", "text/plain; charset=utf-8");
    // The try is counted before the password is looked at, so guesses sent in
    // parallel wait their turn like guesses sent one after another.
    if (const long long wait = throttle_.begin(client); wait > 0) {
        HttpResponse slow = adminResponse(
            429, loginPage(kDashboard, "Too many failed logins. Try again in " + std::to_string(wait) + "\u00a0s."));
        slow.with("Retry-After", std::to_string(wait));
        return slow;
    }
    const std::string password = formValue(r.body, "password");
    std::optional<Session> session;
    try {
        session = pool_.with([&](Database& db) -> std::optional<Session> {
            // With no password set up, each login is refused with the same page as a wrong
            // password.
            if (!hasPassword(db)) return std::nullopt;
            return logIn(db, password, settings_.sessionHours, now());
        });
    } catch (...) {
        // A database error says nothing about the password, so the try is closed without counting
        // as a failure. The rethrow lets route answer with its 503.
        throttle_.abandoned(client);
        throw;
    }
    if (!session) {
        summary_->note("dashboard: failed login", "dashboard: failed login from " + client);
        throttle_.failed(client, std::chrono::milliseconds(kFailedLoginPauseMs));
        // Answered after a pause that holds no thread.
        HttpResponse refused = adminResponse(401, loginPage(kDashboard, "Wrong password."));
        refused.delayMs = kFailedLoginPauseMs;
        return refused;
    }
    throttle_.succeeded(client);
    HttpResponse done = redirect(kDashboard);
    // A browser would not send a Secure cookie back over plain http, so the flag is set only when
    // the browser's side of the connection is https. Max-Age is in seconds: 12 session hours give
    // 43200.
    const bool secure = settings_.tls() || settings_.behindTlsProxy;
    done.with("Set-Cookie", std::string(kCookie) + "=" + session->token + "; Path=" + kDashboard +
                                "; Max-Age=" + std::to_string(settings_.sessionHours * 3600) +
                                "; HttpOnly; SameSite=Strict" + (secure ? "; Secure" : ""));
    return done;
}

HttpResponse PublisherServer::logout(const HttpRequest& r, const std::string& csrf) {
    if (r.method != "POST") return adminResponse(405, "", "text/plain; charset=utf-8");
    // The token has to match as well as the origin, because tools that send no origin headers pass
    // sameSitePost.
    if (!sameSitePost(r) || !sameSecret(formValue(r.body, "csrf"), csrf))
        return adminResponse(403, "cross-site request refused\n", "text/plain; charset=utf-8");
    // at cannot throw here: dashboard calls logout only after finding this cookie. The session is
    // ended in the database first, so the token is of no use even if the browser keeps it.
    pool_.with([&](Database& db) { logOut(db, r.cookies.at(kCookie)); });
    HttpResponse done = redirect(std::string(kDashboard) + "/login");
    // A browser deletes a cookie only when name and Path match those it was set with, so both have
    // to stay the same as in login.
    done.with("Set-Cookie", std::string(kCookie) + "=; Path=" + kDashboard + "; Max-Age=0; HttpOnly; SameSite=Strict");
    return done;
}

}  // namespace dv::publish::server
