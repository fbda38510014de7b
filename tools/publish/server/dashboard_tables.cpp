/*
 * Holds the dashboard's tables as a fixed list of specs and runs them on demand. loadTable looks a
 * name up in the list, runs its statement with the game bound as $1 and copies the result into a
 * Table, which toCsv can turn into an export. A new table needs only an entry in specs(), as long
 * as its statement gives the columns in the order listed, with the count last.
 */
#include "tools/publish/server/dashboard_tables.h"

#include <string_view>

namespace dv::publish::server {

namespace {

struct Spec {
    const char* name;
    const char* title;
    Chart chart;
    std::vector<std::string> columns;
    const char* sql;  // $1 is the game
    const char* empty;
};

// `column` must be a string literal, since it is joined into the SQL at compile time. A device
// that has reported two languages counts once under each, so the groups can add up to more than
// the number of devices. Equal counts are sorted by name, which keeps the order steady.
#define PLAYERS_BY(column) \
    "SELECT " column ", count(DISTINCT device) FROM reports WHERE game = $1 GROUP BY " column \
    " ORDER BY 2 DESC, 1"
// Counts events, not devices: one device tapping three times adds 3.
#define EVENTS_BY_DETAIL(event) \
    "SELECT detail, count(*) FROM reports WHERE game = $1 AND event = '" event "' GROUP BY detail ORDER BY 2 DESC, 1"

const std::vector<Spec>& specs() {
    // Built once, on the first call. `adoption` first takes the highest version of each device, so
    // one that reported 3 and then 5 counts only under 5. `rejected` covers all games; its $1 = $1
    // filters nothing by game and merely uses the parameter that loadTable binds for each
    // statement.
    static const std::vector<Spec> all = {
        {"starts", "Starts per day", Chart::Columns, {"Day", "Starts"},
         "SELECT day, count(*) FROM reports WHERE game = $1 AND event = 'Hi' GROUP BY day ORDER BY day",
         "No start reported yet."},
        {"languages", "Players by language", Chart::Bars, {"Language", "Players"}, PLAYERS_BY("language"),
         "No player reported yet."},
        {"countries", "Players by country", Chart::Bars, {"Country", "Players"}, PLAYERS_BY("country"),
         "No player reported yet."},
        {"markets", "Players by market", Chart::Bars, {"Market", "Players"}, PLAYERS_BY("market"),
         "No player reported yet."},
        {"builds", "Players by build", Chart::Bars, {"Build", "Players"}, PLAYERS_BY("build"),
         "No player reported yet."},
        {"editions", "Players by edition", Chart::Bars, {"Edition", "Players"}, PLAYERS_BY("edition"),
         "No player reported yet."},
        {"adoption", "Players by configuration version (the newest each has reported)", Chart::Bars,
         {"Configuration", "Players"},
         "SELECT version, count(*) FROM (SELECT device, max(config_version) AS version FROM reports "
         "WHERE game = $1 GROUP BY device) AS newest GROUP BY version ORDER BY version", "No player reported yet."},
        {"news", "Taps per news article", Chart::Bars, {"Article", "Taps"}, EVENTS_BY_DETAIL("news_tapped"),
         "No news article tapped yet."},
        {"carousel", "Taps per carousel game", Chart::Bars, {"Game", "Taps"}, EVENTS_BY_DETAIL("carousel_tapped"),
         "No carousel game tapped yet."},
        {"shares", "Shares per channel", Chart::Bars, {"Channel", "Shares"}, EVENTS_BY_DETAIL("game_shared"),
         "Nothing shared yet."},
        {"ratings", "Rating page opened", Chart::Bars, {"From", "Ratings"}, EVENTS_BY_DETAIL("rate_game"),
         "The rating page has not been opened yet."},
        {"finished", "Games finished", Chart::Bars, {"Milestone", "Players"},
         "SELECT detail, count(DISTINCT device) FROM reports WHERE game = $1 AND event = 'milestone' "
         "GROUP BY detail ORDER BY 1", "No game finished yet."},
        {"adcycles", "Ad networks' full cycles", Chart::Bars, {"Networks in order", "Cycles"},
         EVENTS_BY_DETAIL("ADS_CYCLED"), "No ad network has completed a cycle yet."},
        {"rejected", "Reports refused (all games)", Chart::None, {"Day", "Reason", "Reports"},
         "SELECT day, reason, count FROM rejections WHERE $1 = $1 ORDER BY day DESC, reason", "No report refused."},
    };
    return all;
}

#undef PLAYERS_BY
#undef EVENTS_BY_DETAIL

// A spreadsheet may split on ',' or ';' or a tab and may trim spaces before it
// looks for a formula, so every cell is quoted and the first character that is not
// a space decides whether it is defused.
std::string csvCell(const std::string& value) {
    const std::size_t first = value.find_first_not_of(' ');
    // Empty or all-space text has no such character, so npos must be ruled out before indexing.
    const bool formula =
        first != std::string::npos && std::string_view("=+-@\t\r").find(value[first]) != std::string_view::npos;
    // The apostrophe goes before any leading spaces. A plain negative number such as -5 gets one
    // too, and is exported as "'-5".
    std::string quoted = formula ? "\"'" : "\"";
    for (const char c : value) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

std::vector<std::string> tableNames() {
    std::vector<std::string> names;
    for (const Spec& s : specs()) names.push_back(s.name);
    return names;
}

// `name` is only compared with the list and does not become part of the SQL.
std::optional<Table> loadTable(Database& db, const std::string& name, const std::string& game) {
    for (const Spec& s : specs()) {
        if (name != s.name) continue;
        Table table{s.name, s.title, s.chart, s.columns, {}, s.empty};
        for (const Row& row : db.query(s.sql, {text(game)})) {
            std::vector<std::string> cells;
            // A NULL becomes empty text, which the pages show as "(empty)".
            for (const auto& cell : row) cells.push_back(cell.value_or(""));
            table.rows.push_back(std::move(cells));
        }
        return table;
    }
    return std::nullopt;
}

std::string toCsv(const Table& table) {
    std::string out;
    // The headings take the same path as the data, and each line, the last included, ends in CR
    // LF. A table without rows gives the headings alone.
    const auto line = [&out](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + csvCell(cells[i]);
        out += "\r\n";
    };
    line(table.columns);
    for (const auto& row : table.rows) line(row);
    return out;
}

}  // namespace dv::publish::server
