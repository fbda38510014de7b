/*
 * Runs a publisher server inside the test process and gives tests the ways to feed and inspect it.
 * The constructor writes one settings file, which start(), the command-line calls and database()
 * all read, so they work on the same data folder and database. Report bodies come from
 * gameReport() or gameReportFrom() and are sent by postReports(); reports() then reads the stored
 * rows directly, while logIn() yields the cookie with which exported() and exportedRows() fetch
 * the dashboard's figures.
 */
#include "support/publisher_server_fixture.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "engine/files.h"
#include "services/backbone/call_home.h"
#include "support/backbone_recipes.h"
#include "tools/publish/report_decoding.h"
#include "tools/publish/server/server_settings.h"

namespace dv::test {

namespace fs = std::filesystem;
using namespace publish::server;

// Puts `extra` first, then the defaults it does not set, then the game tables. `extra` must hold
// dotted top-level keys and end in a newline, since the next key is appended directly. A key
// counts as set only when written with one space before the equals sign, as in "listen.port = 0";
// spelled otherwise it would appear twice, which TOML rejects.
std::string publisherServerToml(const fs::path& dataDir, const std::string& database, const std::string& extra) {
    const auto config = testConfigRecipe();
    const auto data = testDataRecipe();
    const auto positions = [](const auto& p) {
        std::string out;
        for (const int v : p) out += (out.empty() ? "" : ", ") + std::to_string(v);
        return "[" + out + "]";
    };
    // Defaults for a test, each unless `extra` sets the key itself.
    const std::vector<std::pair<std::string, std::string>> defaults = {
        {"listen.port", "0"},
        {"listen.threads", "8"},
        {"storage.data_dir", "\"" + dataDir.string() + "\""},
        {"storage.database", "\"" + database + "\""},
        {"storage.release_refresh_ms", "50"},
        {"limits.requests_per_minute", "0"},
        {"dashboard.password_iterations", "1000"},
    };
    std::string text = extra;
    for (const auto& [key, value] : defaults)
        if (extra.find(key + " =") == std::string::npos) text += key + " = " + value + "\n";
    // The tables come last because every key after a table header belongs to that table. The id
    // and version are the ones gameReportFrom() puts into its reports.
    return text +
           "\n[[game]]\nid = \"qx.dv1\"\n[[game.build]]\nversion = \"6\"\n"
           "config_key = { salt_leading = \"" + config.leading + "\", salt_trailing = \"" + config.trailing +
           "\", positions = " + positions(config.positions) + " }\n"
           "data_key = { salt_leading = \"" + data.leading + "\", salt_trailing = \"" + data.trailing +
           "\", positions = " + positions(data.positions) + " }\n";
}

// settingsFile is built from dir, so dir has to be declared before it in the class.
PublisherServerFixture::PublisherServerFixture(std::string database, std::string extraSettings)
    : settingsFile(dir / "server.toml") {
    Files::writeAtomic(settingsFile, publisherServerToml(dir / "server-data", database, extraSettings));
}

PublisherServerFixture::~PublisherServerFixture() { stop(); }

ProgramResult PublisherServerFixture::publish(const std::string& command, const std::vector<std::string>& args) const {
    std::vector<std::string> argv{DUSTVALE_PUBLISH_BINARY, command};
    // Adding a package is a two-word command, so "package" becomes "package add" ahead of the
    // options.
    if (command == "package") argv.push_back("add");
    argv.insert(argv.end(), {"--settings", settingsFile.string()});
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv);
}

ProgramResult PublisherServerFixture::setPassword(const std::string& password) const {
    Files::writeAtomic(dir / "password.txt", password + "\n");
    // passwd gets the password on standard input. The paths are passed as $0, $1 and $2 and not
    // pasted into the script, so spaces or quotes in them need no escaping.
    return runCommand({"/bin/sh", "-c",
                       std::string("exec \"$0\" passwd --settings \"$1\" < \"$2\""), DUSTVALE_PUBLISH_BINARY,
                       settingsFile.string(), (dir / "password.txt").string()});
}

void PublisherServerFixture::start(ServerHooks hooks) {
    std::string why;
    // Settings that do not load throw with the loader's reason. The data folder is created before
    // the server is built on it, and a missing log hook is replaced by a silent one so that it can
    // be called.
    auto settings = loadServerSettings(settingsFile, &why);
    if (!settings) throw std::runtime_error(why);
    std::error_code ec;
    createDataFolder(settings->dataDir, ec);
    if (!hooks.log) hooks.log = [](const std::string&) {};
    server_ = std::make_unique<PublisherServer>(*settings, hooks);
}

void PublisherServerFixture::stop() {
    // The reset makes a second call do nothing, so a test may stop the server itself before the
    // destructor does.
    if (server_) server_->stop();
    server_.reset();
}

std::unique_ptr<Database> PublisherServerFixture::database() const {
    std::string why;
    const auto settings = loadServerSettings(settingsFile, &why);
    return openDatabase(settings->databaseAddress());
}

std::vector<std::map<std::string, std::string>> PublisherServerFixture::reports() const {
    // The same list builds the query and names the cells, so row[i] belongs to columns[i]; a
    // column added here appears in both. The id in the ordering settles reports received at the
    // same time, and a null cell reads "NULL".
    static const std::vector<std::string> columns = {"received_at", "day", "game", "edition", "build",
                                                     "market", "config_version", "language", "country",
                                                     "system_language", "event", "detail", "device"};
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
    sql += " FROM reports ORDER BY received_at, id";
    std::vector<std::map<std::string, std::string>> out;
    for (const Row& row : database()->query(sql)) {
        std::map<std::string, std::string> r;
        for (std::size_t i = 0; i < columns.size(); ++i) r[columns[i]] = row[i].value_or("NULL");
        out.push_back(std::move(r));
    }
    return out;
}

std::string PublisherServerFixture::logIn(const std::string& password) const {
    httplib::Client client("127.0.0.1", port());
    const auto r = client.Post("/dashboard/login", "password=" + password, "application/x-www-form-urlencoded");
    // A successful login answers with a redirect, which httplib does not follow by default;
    // anything else gives "". The password is sent without form encoding, so it must not contain
    // characters such as & or %.
    if (!r || r->status != 303) return "";
    const std::string cookie = r->get_header_value("Set-Cookie");
    // Keeps only the name=value pair that a Cookie header takes; the attributes start at the first
    // semicolon.
    return cookie.substr(0, cookie.find(';'));
}

namespace {

// One line of the dashboard's CSV: every cell quoted, a quote doubled inside.
std::vector<std::string> csvCells(const std::string& line) {
    // Walks the line with one flag for being inside quotes, where a comma is text. The line "a
    // ""b""","3" gives the cells a "b" and 3: each doubled quote adds one quote and skips a
    // character, and the quote before the comma closes the cell. An empty line gives no cells,
    // which exported() skips.
    std::vector<std::string> cells;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (cells.empty()) cells.emplace_back();
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
            cells.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

}  // namespace

// Takes the last cell of a row as its number and joins the cells before it into the key, so de,
// google, 3 becomes "de|google" = 3. Of two rows with the same key the later one wins, and a last
// cell that does not start with a number makes std::stoll throw.
std::map<std::string, long long> PublisherServerFixture::exported(const std::string& cookie,
                                                                  const std::string& table) const {
    std::map<std::string, long long> out;
    const auto rows = exportedRows(cookie, table);
    for (std::size_t r = 1; r < rows.size(); ++r) {  // past the column names
        const auto& cells = rows[r];
        if (cells.empty()) continue;
        std::string label;
        for (std::size_t i = 0; i + 1 < cells.size(); ++i) label += (i ? "|" : "") + cells[i];
        out[label] = std::stoll(cells.back());
    }
    return out;
}

std::vector<std::vector<std::string>> PublisherServerFixture::exportedRows(const std::string& cookie,
                                                                          const std::string& table) const {
    httplib::Client client("127.0.0.1", port());
    const auto r = client.Get(("/dashboard/export/" + table + ".csv").c_str(), {{"Cookie", cookie}});
    std::vector<std::vector<std::string>> out;
    // No answer and a refusal both look like an export without rows; a good one has the column
    // names as its first row.
    if (!r || r->status != 200) return out;
    std::istringstream lines(r->body);
    std::string line;
    while (std::getline(lines, line)) {
        // getline() leaves the carriage return of a CRLF ending, which would otherwise be added to
        // the last cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(csvCells(line));
    }
    return out;
}

std::string gameSettingsFor(const std::string& baseUrl) {
    return "[server]\nbase_url = \"" + baseUrl + "\"\n[store.game]\nandroid_package = \"com.quillmere.dustvale.lite\"\n" +
           std::string(kTestRecipeToml);
}

namespace {

std::string reportBody(const ReportOrigin& origin, const std::string& device, const std::string& primary,
                       const std::string& secondary, long long configVersion, long long now, const std::string& game) {
    backbone::ReportValues v;
    v.deviceId = device;
    v.configVersion = std::to_string(configVersion);
    v.market = origin.market;
    v.version = "6";
    v.country = origin.country;
    v.language = "en";
    v.primary = primary;
    v.secondary = secondary;
    v.token = game;
    v.businessModel = "lite";
    v.gameLanguage = origin.language;
    // The counter makes the numbers differ between reports that are otherwise equal, and it is
    // atomic so threads can build bodies at once. The first call passes 2, now, 2; call 200000
    // passes 200001, now, 1. The pair repeats only after 1,800,000 calls.
    static std::atomic<int> draws{0};
    const int draw = ++draws;
    return backbone::reportBody(v, {1 + draw % 900000, now, 1 + draw % 200000});
}

}  // namespace

std::string gameReport(const std::string& device, const std::string& primary, const std::string& secondary,
                       long long configVersion, long long now, const std::string& game) {
    return reportBody({}, device, primary, secondary, configVersion, now, game);
}

std::string gameReportFrom(const ReportOrigin& origin, const std::string& device, const std::string& primary,
                           const std::string& secondary, long long configVersion, long long now) {
    return reportBody(origin, device, primary, secondary, configVersion, now, "qx.dv1");
}

std::vector<std::string> postReports(int port, const std::vector<std::string>& bodies) {
    constexpr std::size_t kClients = 8;
    std::vector<std::string> answers(bodies.size());
    std::vector<std::thread> clients;
    // Client c sends bodies c, c + 8, c + 16 and so on: of 20 bodies, client 3 sends 3, 11 and 19.
    // Each answer slot is written by one thread and the vector never grows, so no lock is needed.
    // Answers line up with the bodies, but the order of arrival at the server is open. c is
    // captured by value because the loop changes it.
    for (std::size_t c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(10, 0);
            for (std::size_t i = c; i < bodies.size(); i += kClients) {
                const auto r = client.Post("/backbone/callhome.php", bodies[i], "application/x-www-form-urlencoded");
                answers[i] = r ? r->body : "NO ANSWER";
            }
        });
    for (auto& t : clients) t.join();
    return answers;
}

}  // namespace dv::test
