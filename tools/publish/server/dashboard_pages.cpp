/*
 * Builds the dashboard's HTML as strings from tables already loaded and a PageContext. The login,
 * overview and whole-table pages each assemble a body and pass it on to dashboardPage, which adds
 * the document shell and the style. Charts and tables read the same rows, taking the last cell of
 * a row as its count and the cells before it as its label. Labels, titles and messages go through
 * htmlEscape where they enter the markup, while dashboardPath, table names, `lead` and `body` go
 * in as they are and must already be fit for HTML.
 */
#include "tools/publish/server/dashboard_pages.h"

#include <algorithm>
#include <cstdlib>

namespace dv::publish::server {

namespace {

// Inlined by dashboardPage, so the class names must match those the builders below write: `n`
// right-aligns counts, `empty` marks the text for a table without rows. Long cells may break
// anywhere, which keeps a table within a narrow screen.
constexpr const char* kStyle = R"(
*{box-sizing:border-box}
body{margin:0;font:16px/1.4 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#1d2430;background:#f3f1ec}
header{display:flex;flex-wrap:wrap;gap:.5rem 1rem;align-items:center;padding:.75rem 1rem;background:#2c3e50;color:#fff}
header h1{font-size:1.15rem;margin:0;flex:1 1 auto}
header a,header button{color:#fff}
header form{margin:0}
button{font:inherit;padding:.35rem .8rem;border-radius:.3rem;border:1px solid #8899aa;background:#3d556d;color:#fff;cursor:pointer}
main{max-width:60rem;margin:0 auto;padding:1rem}
section{background:#fff;border-radius:.5rem;padding:.75rem 1rem;margin:0 0 1rem;box-shadow:0 1px 2px rgba(0,0,0,.08)}
h2{font-size:1.05rem;margin:.2rem 0 .6rem}
h2 a{color:inherit}
table{border-collapse:collapse;width:100%;font-size:.95rem}
th,td{text-align:left;padding:.3rem .4rem;border-bottom:1px solid #e4e0d8;overflow-wrap:anywhere}
td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}
svg{width:100%;max-width:30rem;height:auto;display:block;margin:.3rem 0 .6rem}
.empty{color:#68707c;font-style:italic}
.links{font-size:.9rem}
.games a{margin-right:.6rem}
.login{max-width:22rem;margin:3rem auto}
.login input{width:100%;font:inherit;padding:.5rem;margin:.4rem 0 .8rem;border:1px solid #aab;border-radius:.3rem}
.error{color:#a12a1a}
.about{color:#505866;font-size:.95rem;margin:.2rem 0 .6rem}
.scroll{overflow-x:auto}
table.outcomes td,table.outcomes th{white-space:nowrap}
table.outcomes td.n{text-align:right}
.legend span{display:inline-block;margin-right:1rem;font-size:.9rem}
.legend i{display:inline-block;width:.8rem;height:.8rem;border-radius:2px;margin-right:.3rem;vertical-align:-1px}
)";

// Shared by the bar chart and the table under it on the overview, so both stop at the same row.
constexpr std::size_t kOverviewRows = 8;

std::string page(const std::string& title, const std::string& body) { return dashboardPage(title, body); }

}  // namespace

// `title` is plain text and is escaped here; `body` is inserted as markup, so the caller must have
// escaped the text inside it.
std::string dashboardPage(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           // An empty icon of its own, so browsers ask for no /favicon.ico.
           "<link rel=\"icon\" href=\"data:,\">"
           "<title>" + htmlEscape(title) + "</title><style>" + kStyle + "</style></head><body>" + body +
           "</body></html>\n";
}

namespace {

// Starts the query string, so it must come straight after the path; tablePage appends its page
// number behind it.
std::string query(const PageContext& c) { return "?game=" + htmlEscape(c.game); }

std::string header(const PageContext& c) { return pageHeader(c); }

}  // namespace

std::string pageHeader(const PageContext& c) {
    std::string out = "<header><h1>Dustvale publisher &middot; " + htmlEscape(c.game) + "</h1>";
    if (c.games.size() > 1) {
        out += "<nav class=\"games\">";
        for (const std::string& g : c.games)
            out += "<a href=\"" + c.dashboardPath + "?game=" + htmlEscape(g) + "\">" + htmlEscape(g) + "</a>";
        out += "</nav>";
    }
    out += "<a href=\"" + c.dashboardPath + query(c) + "\">Overview</a>";
    // Logging out is a POST form rather than a link, so that the session's CSRF value travels with
    // it in a hidden field.
    out += "<form method=\"post\" action=\"" + c.dashboardPath + "/logout\"><input type=\"hidden\" "
           "name=\"csrf\" value=\"" + htmlEscape(c.csrf) + "\"><button type=\"submit\">Log out</button></form>";
    return out + "</header>";
}

namespace {

// strtoll does not throw: text that is no number gives 0 and a number too large gives the nearest
// limit, so the page is still drawn.
long long count(const std::vector<std::string>& row) {
    return row.empty() ? 0 : std::strtoll(row.back().c_str(), nullptr, 10);
}

// Joins the cells before the count, so a row of "a", "b", "7" gives "a · b". The result is raw
// text, which the callers escape.
std::string label(const std::vector<std::string>& row) {
    std::string out;
    for (std::size_t i = 0; i + 1 < row.size(); ++i) out += (i ? " · " : "") + row[i];
    return out.empty() ? "(empty)" : out;
}

// Lengths are in bytes, not characters, and `most` must be at least 1, since the cut starts at
// `most` - 1.
std::string shortened(const std::string& text, std::size_t most) {
    if (text.size() <= most) return text;
    // A UTF-8 continuation byte has 10 as its top bits. If the cut lands on one, it moves back to
    // that character's first byte and drops the character whole: with `most` 16 and a two-byte
    // character at bytes 14 and 15, the cut goes from 15 to 14.
    std::size_t cut = most - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return text.substr(0, cut) + "…";
}

std::string barChart(const Table& t, std::size_t rows) {
    const std::size_t n = std::min(rows, t.rows.size());
    // Starting from 1 keeps the division below valid when the counts are all 0.
    long long most = 1;
    for (std::size_t i = 0; i < n; ++i) most = std::max(most, count(t.rows[i]));
    // The 360 units hold 130 for labels, 180 for bars and 50 for the number after the longest bar.
    const int rowHeight = 24, width = 360, labelWidth = 130, barSpace = width - labelWidth - 50;
    std::string svg = "<svg viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(rowHeight * n + 4) +
                      "\" role=\"img\" aria-label=\"" + htmlEscape(t.title) + "\">";
    for (std::size_t i = 0; i < n; ++i) {
        const long long v = count(t.rows[i]);
        const int y = static_cast<int>(i) * rowHeight + 2;
        // With a largest count of 200, a count of 50 gives 180 * 50 / 200 = 45 units. The
        // multiplication must come first, as 50 / 200 alone is 0 in whole numbers.
        const int w = static_cast<int>(barSpace * v / most);
        svg += "<text x=\"" + std::to_string(labelWidth - 8) + "\" y=\"" + std::to_string(y + 17) +
               "\" text-anchor=\"end\" font-size=\"13\" fill=\"#1d2430\">" +
               htmlEscape(shortened(label(t.rows[i]), 16)) + "</text>";
        // A count too small to reach a whole unit still gets a bar one unit wide.
        svg += "<rect x=\"" + std::to_string(labelWidth) + "\" y=\"" + std::to_string(y + 3) + "\" width=\"" +
               std::to_string(std::max(w, 1)) + "\" height=\"" + std::to_string(rowHeight - 8) +
               "\" rx=\"3\" fill=\"#3b7dd8\"/>";
        svg += "<text x=\"" + std::to_string(labelWidth + std::max(w, 1) + 6) + "\" y=\"" + std::to_string(y + 17) +
               "\" font-size=\"13\" fill=\"#1d2430\">" + std::to_string(v) + "</text>";
    }
    return svg + "</svg>";
}

// Needs at least one row, since the slot width is divided by the row count. Rows must run from the
// oldest day to the newest, because the last 31 are the ones drawn.
std::string columnChart(const Table& t) {
    // The most recent days, oldest on the left.
    const std::size_t n = std::min<std::size_t>(t.rows.size(), 31);
    // With 40 rows n is 31 and first is 9, so rows 9 to 39 are drawn.
    const std::size_t first = t.rows.size() - n;
    long long most = 1;
    for (std::size_t i = first; i < t.rows.size(); ++i) most = std::max(most, count(t.rows[i]));
    const int width = 360, base = 140;
    // Kept as a fraction, about 10.97 units for 31 days, so that rounding does not add up across
    // the chart.
    const double slot = static_cast<double>(width - 20) / static_cast<double>(n);
    std::string svg = "<svg viewBox=\"0 0 360 165\" role=\"img\" aria-label=\"" + htmlEscape(t.title) + "\">";
    svg += "<line x1=\"10\" y1=\"" + std::to_string(base) + "\" x2=\"" + std::to_string(width - 10) + "\" y2=\"" +
           std::to_string(base) + "\" stroke=\"#99a\"/>";
    for (std::size_t i = 0; i < n; ++i) {
        const auto& row = t.rows[first + i];
        const long long v = count(row);
        // The tallest column is 115 high, so its top is at 140 - 115 = 25 and its count, at 21,
        // stays inside the picture.
        const int h = static_cast<int>(115 * v / most);
        // The column fills the middle 70% of its slot. For 31 days the first one starts at x = 11
        // and is 7 wide.
        const int x = 10 + static_cast<int>(slot * static_cast<double>(i) + slot * 0.15);
        const int w = std::max(2, static_cast<int>(slot * 0.7));
        svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(base - h) + "\" width=\"" +
               std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"#3b7dd8\"><title>" +
               htmlEscape(label(row)) + ": " + std::to_string(v) + "</title></rect>";
        svg += "<text x=\"" + std::to_string(x + w / 2) + "\" y=\"" + std::to_string(base - h - 4) +
               "\" text-anchor=\"middle\" font-size=\"11\" fill=\"#1d2430\">" + std::to_string(v) + "</text>";
        // Days under all 31 columns would overlap, so only the two ends get one. Dropping five
        // characters turns a day such as 2031-04-09 into 04-09; a single day meets both conditions
        // but is labelled once.
        if (i == 0 || i + 1 == n)
            svg += "<text x=\"" + std::to_string(x + w / 2) + "\" y=\"158\" text-anchor=\"middle\" font-size=\"11\" "
                   "fill=\"#505866\">" + htmlEscape(label(row).size() > 5 ? label(row).substr(5) : label(row)) + "</text>";
    }
    return svg + "</svg>";
}

// Without rows the table's own `empty` text takes its place. An empty cell is written as "(empty)"
// so that it does not look like a gap.
std::string htmlTable(const Table& t, std::size_t rows) {
    if (t.rows.empty()) return "<p class=\"empty\">" + htmlEscape(t.empty) + "</p>";
    std::string out = "<table><thead><tr>";
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        out += std::string(i + 1 == t.columns.size() ? "<th class=\"n\">" : "<th>") + htmlEscape(t.columns[i]) + "</th>";
    out += "</tr></thead><tbody>";
    for (std::size_t r = 0; r < std::min(rows, t.rows.size()); ++r) {
        out += "<tr>";
        for (std::size_t i = 0; i < t.rows[r].size(); ++i)
            out += std::string(i + 1 == t.rows[r].size() ? "<td class=\"n\">" : "<td>") +
                   htmlEscape(t.rows[r][i].empty() ? "(empty)" : t.rows[r][i]) + "</td>";
        out += "</tr>";
    }
    return out + "</tbody></table>";
}

// The table's name serves as a path segment as it stands: loadTable takes it from a fixed list of
// plain words.
std::string links(const PageContext& c, const Table& t) {
    return "<p class=\"links\"><a href=\"" + c.dashboardPath + "/table/" + t.name + query(c) +
           "\">Whole table</a> &middot; <a href=\"" + c.dashboardPath + "/export/" + t.name + ".csv" + query(c) +
           "\">CSV</a></p>";
}

}  // namespace

// Goes through the text once, so an ampersand it has just written is not escaped again. Both kinds
// of quote are replaced, so the result may stand inside an attribute value as well as between
// tags.
std::string htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Turning away a table without rows also keeps columnChart from dividing by zero.
std::string chartSvg(const Table& table) {
    if (table.rows.empty() || table.chart == Chart::None) return "";
    return table.chart == Chart::Columns ? columnChart(table) : barChart(table, kOverviewRows);
}

std::string loginPage(const std::string& dashboardPath, const std::string& message) {
    std::string body = "<main class=\"login\"><section><h2>Publisher dashboard</h2>";
    if (!message.empty()) body += "<p class=\"error\" role=\"alert\">" + htmlEscape(message) + "</p>";
    body += "<form method=\"post\" action=\"" + dashboardPath + "/login\"><label for=\"password\">Password</label>"
            "<input id=\"password\" name=\"password\" type=\"password\" autocomplete=\"current-password\" "
            "required autofocus><button type=\"submit\">Log in</button></form></section></main>";
    return page("Log in · Dustvale publisher", body);
}

std::string overviewPage(const PageContext& c, const std::vector<Table>& tables, const std::string& lead) {
    std::string body = header(c) + "<main>" + lead;
    for (const Table& t : tables) {
        body += "<section id=\"" + t.name + "\"><h2><a href=\"" + c.dashboardPath + "/table/" + t.name + query(c) +
                "\">" + htmlEscape(t.title) + "</a></h2>";
        body += chartSvg(t);
        // A column chart already carries the count of each day, so its table is left out here.
        // With no rows there is no chart either, and htmlTable then supplies the `empty` text.
        if (t.chart != Chart::Columns || t.rows.empty()) body += htmlTable(t, kOverviewRows);
        body += links(c, t) + "</section>";
    }
    return page("Dashboard · " + c.game, body + "</main>");
}

std::string tablePage(const PageContext& c, const Table& t) {
    // Rounds up: 250 rows give (250 + 99) / 100 = 3 pages. An empty table still has one page, so
    // that clamp gets a valid range.
    const std::size_t pages = std::max<std::size_t>(1, (t.rows.size() + kRowsPerPage - 1) / kRowsPerPage);
    // A page number out of range moves to the nearest page: with 3 pages, 0 becomes 1 and 9
    // becomes 3. This also keeps `from` within the rows.
    const std::size_t current = std::clamp<std::size_t>(c.page, 1, pages);
    // A copy, so that its rows can shrink to one page while `t` keeps the full number for the
    // total.
    Table shown = t;
    if (t.chart != Chart::Columns) {
        const std::size_t from = (current - 1) * kRowsPerPage, to = std::min(from + kRowsPerPage, t.rows.size());
        shown.rows.assign(t.rows.begin() + static_cast<std::ptrdiff_t>(from),
                          t.rows.begin() + static_cast<std::ptrdiff_t>(to));
    }
    std::string body = header(c) + "<main><section id=\"" + t.name + "\"><h2>" + htmlEscape(t.title) + "</h2>";
    if (t.chart == Chart::Columns) body += chartSvg(t);
    // Calls barChart directly, as chartSvg would stop at the overview's limit. Bars are scaled to
    // the rows on this page, so their lengths do not compare across pages.
    if (t.chart == Chart::Bars) body += barChart(shown, shown.rows.size());
    body += htmlTable(shown, shown.rows.size());
    if (pages > 1) {
        const auto pageLink = [&](std::size_t to, const char* text) {
            return "<a href=\"" + c.dashboardPath + "/table/" + t.name + query(c) + "&amp;page=" + std::to_string(to) +
                   "\">" + text + "</a>";
        };
        // Readers count rows from 1, so page 3 of 250 rows reads 201–250 of 250.
        body += "<p class=\"links\">Rows " + std::to_string((current - 1) * kRowsPerPage + 1) + "\u2013" +
                std::to_string((current - 1) * kRowsPerPage + shown.rows.size()) + " of " +
                std::to_string(t.rows.size());
        if (current > 1) body += " &middot; " + pageLink(current - 1, "Previous");
        if (current < pages) body += " &middot; " + pageLink(current + 1, "Next");
        body += "</p>";
    }
    body += links(c, t) + "</section></main>";
    return page(t.title + " · " + c.game, body);
}

}  // namespace dv::publish::server
