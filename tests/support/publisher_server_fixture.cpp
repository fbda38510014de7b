#include "support/publisher_server_fixture.h"

#include <httplib.h>

#include <chrono>
#include <sstream>

#include "engine/files.h"
#include "services/backbone/call_home.h"
#include "support/backbone_recipes.h"
#include "tools/publish/report_decoding.h"
#include "tools/publish/server/server_settings.h"

namespace dv::test {

namespace fs = std::filesystem;
using namespace publish::server;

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
    return text +
           "\n[[game]]\nid = \"qx.dv1\"\n[[game.build]]\nversion = \"6\"\n"
           "config_key = { salt_leading = \"" + config.leading + "\", salt_trailing = \"" + config.trailing +
           "\", positions = " + positions(config.positions) + " }\n"
           "data_key = { salt_leading = \"" + data.leading + "\", salt_trailing = \"" + data.trailing +
           "\", positions = " + positions(data.positions) + " }\n";
}

PublisherServerFixture::PublisherServerFixture(std::string database, std::string extraSettings)
    : settingsFile(dir / "server.toml") {
    Files::writeAtomic(settingsFile, publisherServerToml(dir / "server-data", database, extraSettings));
}

PublisherServerFixture::~PublisherServerFixture() { stop(); }

ProgramResult PublisherServerFixture::publish(const std::string& command, const std::vector<std::string>& args) const {
    std::vector<std::string> argv{DUSTVALE_PUBLISH_BINARY, command};
    if (command == "package") argv.push_back("add");
    argv.insert(argv.end(), {"--settings", settingsFile.string()});
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv);
}

ProgramResult PublisherServerFixture::setPassword(const std::string& password) const {
    Files::writeAtomic(dir / "password.txt", password + "\n");
    return runCommand({"/bin/sh", "-c",
                       std::string("exec \"$0\" passwd --settings \"$1\" < \"$2\""), DUSTVALE_PUBLISH_BINARY,
                       settingsFile.string(), (dir / "password.txt").string()});
}

void PublisherServerFixture::start(ServerHooks hooks) {
    std::string why;
    auto settings = loadServerSettings(settingsFile, &why);
    if (!settings) throw std::runtime_error(why);
    std::error_code ec;
    createDataFolder(settings->dataDir, ec);
    if (!hooks.log) hooks.log = [](const std::string&) {};
    server_ = std::make_unique<PublisherServer>(*settings, hooks);
}

void PublisherServerFixture::stop() {
    if (server_) server_->stop();
    server_.reset();
}

std::unique_ptr<Database> PublisherServerFixture::database() const {
    std::string why;
    const auto settings = loadServerSettings(settingsFile, &why);
    return openDatabase(settings->databaseAddress());
}

std::vector<std::map<std::string, std::string>> PublisherServerFixture::reports() const {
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
    if (!r || r->status != 303) return "";
    const std::string cookie = r->get_header_value("Set-Cookie");
    return cookie.substr(0, cookie.find(';'));
}

std::map<std::string, long long> PublisherServerFixture::exported(const std::string& cookie,
                                                                  const std::string& table) const {
    httplib::Client client("127.0.0.1", port());
    const auto r = client.Get(("/dashboard/export/" + table + ".csv").c_str(), {{"Cookie", cookie}});
    std::map<std::string, long long> out;
    if (!r || r->status != 200) return out;
    std::istringstream lines(r->body);
    std::string line;
    std::getline(lines, line);  // the column names
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto cut = line.rfind(',');
        std::string label = line.substr(0, cut);
        for (char& c : label)
            if (c == ',') c = '|';
        out[label] = std::stoll(line.substr(cut + 1));
    }
    return out;
}

std::string gameSettingsFor(const std::string& baseUrl) {
    return "[server]\nbase_url = \"" + baseUrl + "\"\n[store.game]\nandroid_package = \"com.quillmere.dustvale.lite\"\n" +
           std::string(kTestRecipeToml);
}

std::string gameReport(const std::string& device, const std::string& primary, const std::string& secondary,
                       long long configVersion, long long now, const std::string& game) {
    backbone::ReportValues v;
    v.deviceId = device;
    v.configVersion = std::to_string(configVersion);
    v.market = "simulator";
    v.version = "6";
    v.country = "US";
    v.language = "en";
    v.primary = primary;
    v.secondary = secondary;
    v.token = game;
    v.businessModel = "lite";
    v.gameLanguage = "en";
    static int draw = 0;
    ++draw;
    return backbone::reportBody(v, {1 + draw % 900000, now, 1 + draw % 200000});
}

}  // namespace dv::test
