/*
 * Turns the outcomes of experiments and staged releases, and the retention table, into HTML
 * sections, an SVG chart and CSV downloads. outcomePage matches the path, loads the figures from
 * the database and passes them to outcomesBody for a page or to csv for an export. outcomeOverview
 * builds its sections from the same helpers, so the retention section looks alike in both places.
 * An unknown path, a malformed name or figures that can't be loaded end in an empty optional,
 * which leaves the reply to the caller.
 */
#include "tools/publish/server/outcome_pages.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "tools/publish/server/experiments.h"
#include "tools/publish/server/outcomes.h"
#include "tools/publish/server/releases.h"

namespace dv::publish::server {

namespace {

constexpr const char* kArmColours[] = {"#3b7dd8", "#d8843b", "#3ba56b", "#a23bd8", "#d83b5e", "#6b6b6b"};

// Colours repeat after six arms, so index 6 looks like index 0. Legend and chart both pass the
// arm's position, which keeps their colours in step.
std::string colourOf(std::size_t arm) { return kArmColours[arm % std::size(kArmColours)]; }

std::string gameQuery(const PageContext& c) { return "?game=" + htmlEscape(c.game); }

std::string exportLink(const PageContext& c, const std::string& name) {
    return "<p class=\"links\"><a href=\"" + c.dashboardPath + "/export/" + htmlEscape(name) + ".csv" + gameQuery(c) +
           "\">CSV</a></p>";
}

// Every column but the first two holds numbers.
std::string numbersTable(const Table& t, const char* cssClass) {
    // A table without rows gives only this note, without its column headings.
    if (t.rows.empty()) return "<p class=\"empty\">No players yet.</p>";
    std::string out = std::string("<div class=\"scroll\"><table class=\"") + cssClass + "\"><thead><tr>";
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        out += std::string(i >= 2 ? "<th class=\"n\">" : "<th>") + htmlEscape(t.columns[i]) + "</th>";
    out += "</tr></thead><tbody>";
    for (const auto& row : t.rows) {
        out += "<tr>";
        for (std::size_t i = 0; i < row.size(); ++i)
            out += std::string(i >= 2 ? "<td class=\"n\">" : "<td>") + htmlEscape(row[i]) + "</td>";
        out += "</tr>";
    }
    return out + "</tbody></table></div>";
}

std::string legend(const Outcomes& o) {
    std::string out = "<p class=\"legend\">";
    for (std::size_t i = 0; i < o.arms.size(); ++i)
        out += "<span><i style=\"background:" + colourOf(i) + "\"></i>" + htmlEscape(o.arms[i].label) + " (v" +
               std::to_string(o.arms[i].version) + ", " + std::to_string(o.arms[i].players) + " players)</span>";
    return out + "</p>";
}

// Horizontal chart position of a share: 0 lies at 140, 0.5 at 240 and 1 at 340, with fractions cut
// off. The bars and labels in outcomeChart repeat the 140 origin and the 200 width, so a new scale
// has to be changed there too.
std::string x(double share) { return std::to_string(140 + static_cast<int>(share * 200)); }

struct ShareRow {
    const char* name;
    int index;  // into back/eligible, or -1 for finished of all players
};

// The count and what it is a share of. Finishing is measured against the arm's players, a return
// only against those eligible for that day, so the rows of one arm can have different
// denominators.
std::pair<long long, long long> shareOf(const ArmOutcome& a, int index) {
    if (index < 0) return {a.finished, a.players};
    return {a.back[index], a.eligible[index]};
}

// Adding 0.5 before the cut rounds to the nearest whole percent: 0.126 becomes 13.1 and shows as
// 13%. This holds for shares of zero or more.
std::string percentLabel(double share) {
    return std::to_string(static_cast<int>(share * 100 + 0.5)) + "%";
}

OutcomeAnswer html(std::string body) { return {std::move(body), "text/html; charset=utf-8", ""}; }

// The table's name becomes the download's file name; html() leaves that field empty.
OutcomeAnswer csv(const Table& t) { return {toCsv(t), "text/csv; charset=utf-8", t.name + ".csv"}; }

std::string outcomesBody(const PageContext& c, const Outcomes& o) {
    std::string body = pageHeader(c) + "<main><section id=\"" + htmlEscape(o.name) + "\"><h2>" +
                       htmlEscape(o.title) + "</h2><p class=\"about\">" + htmlEscape(o.about) + "</p>";
    body += legend(o) + outcomeChart(o);
    // The export link is built from the outcome's own name, which must start with "experiment-" or
    // "release-" for outcomePage to find it again. The page asks for the table with false, the
    // export with true.
    body += numbersTable(outcomeTable(o, false), "outcomes") + exportLink(c, o.name);
    // Without arms there is no arms[0] to name, so the sentence falls back to "the first".
    body += "<p class=\"about\">Shares carry Wilson 95 % intervals; means per player a normal 95 % interval. "
            "Each arm is compared with " + htmlEscape(o.arms.empty() ? std::string("the first") : o.arms[0].label) +
            ": shares by the pooled two-proportion z-test, means by Welch's z-test, both two-sided. A day-N "
            "return counts only players at least N days past their first report with that version.</p>";
    return body + "</section></main>";
}

// Takes a table already loaded, so the overview and the retention page can share the section while
// each decides when to query.
std::string retentionSection(const PageContext& c, const Table& t) {
    return "<section id=\"retention\"><h2><a href=\"" + c.dashboardPath + "/table/retention" + gameQuery(c) + "\">" +
           htmlEscape(t.title) + "</a></h2>" + numbersTable(t, "outcomes") + exportLink(c, "retention") +
           "</section>";
}

// Rows for the experiments of this game, then for its staged releases; an empty string tells
// outcomeOverview to show its note instead. `holders` maps a version to the number of players
// holding it, and a version missing there counts as 0.
std::string experimentRows(Database& db, const PageContext& c, const std::map<long long, long long>& holders) {
    std::string rows;
    const auto held = [&](long long v) {
        const auto f = holders.find(v);
        return f == holders.end() ? 0LL : f->second;
    };
    for (const Experiment& e : listExperiments(db, c.game)) {
        std::string arms;
        for (const Arm& a : e.arms)
            arms += (arms.empty() ? "" : ", ") + htmlEscape(a.label) + " v" + std::to_string(a.version) + " (" +
                    std::to_string(held(a.version)) + ")";
        // The stop time alone decides between the two states. A stopped experiment without a final
        // version shows as v0.
        const std::string state = e.stoppedAt ? "kept " + htmlEscape(e.keptArm) + " as v" +
                                                    std::to_string(e.finalVersion.value_or(0))
                                              : "running";
        rows += "<tr><td><a href=\"" + c.dashboardPath + "/experiment/" + htmlEscape(e.name) + gameQuery(c) +
                "\">Experiment " + htmlEscape(e.name) + "</a></td><td>" + htmlEscape(describeTarget(e.target)) +
                "</td><td>" + arms + "</td><td>" + state + "</td></tr>";
    }
    std::set<long long> seen;
    for (const ReleaseRow& r : listReleases(db)) {
        // The order of these tests matters: insert() comes last, so a row dropped for its game or
        // target does not mark its version as seen. Version 12 of another game therefore can't
        // hide version 12 of this one. Of several staged rows with one version, the first in list
        // order is shown.
        if (r.game != c.game || r.target.everyone() || !r.target.experiment.empty() || !seen.insert(r.version).second)
            continue;
        rows += "<tr><td><a href=\"" + c.dashboardPath + "/release/" + std::to_string(r.version) + gameQuery(c) +
                "\">Release " + std::to_string(r.version) + "</a></td><td>" + htmlEscape(describeTarget(r.target)) +
                "</td><td>v" + std::to_string(r.version) + " (" + std::to_string(held(r.version)) +
                ")</td><td>staged</td></tr>";
    }
    return rows;
}

}  // namespace

// Draws four groups of bars, one per share, with a bar per arm in each group. Shares are worked
// out here from the raw counts, and wilson supplies the interval drawn over each bar.
std::string outcomeChart(const Outcomes& o) {
    static const ShareRow kRows[] = {{"Back day 1", 0}, {"Back day 7", 1}, {"Back day 30", 2}, {"Finished", -1}};
    const int bar = 14, gap = 10;
    // The height follows the number of arms: two arms give groups of 2 * 14 + 10 = 38 and a height
    // of 4 * 38 + 24 = 176. The extra 24 leaves room below the bars for the percent scale, whose
    // lines stop at 158 and whose labels sit at 171.
    const int group = static_cast<int>(o.arms.size()) * bar + gap;
    const int height = group * static_cast<int>(std::size(kRows)) + 24;
    std::string svg = "<svg viewBox=\"0 0 380 " + std::to_string(height) + "\" role=\"img\" aria-label=\"" +
                      htmlEscape(o.title) + ": shares per arm with 95 % intervals\">";
    for (const int tick : {0, 25, 50, 75, 100}) {
        const std::string tx = x(tick / 100.0);
        svg += "<line x1=\"" + tx + "\" y1=\"0\" x2=\"" + tx + "\" y2=\"" + std::to_string(height - 18) +
               "\" stroke=\"#e4e0d8\"/><text x=\"" + tx + "\" y=\"" + std::to_string(height - 5) +
               "\" text-anchor=\"middle\" font-size=\"11\" fill=\"#505866\">" + std::to_string(tick) + "%</text>";
    }
    for (std::size_t r = 0; r < std::size(kRows); ++r) {
        const int top = static_cast<int>(r) * group;
        svg += "<text x=\"132\" y=\"" + std::to_string(top + group / 2 + 2) +
               "\" text-anchor=\"end\" font-size=\"13\" fill=\"#1d2430\">" + kRows[r].name + "</text>";
        for (std::size_t a = 0; a < o.arms.size(); ++a) {
            const auto [hits, n] = shareOf(o.arms[a], kRows[r].index);
            // Nobody to count gives a share of 0 instead of a division by zero. wilson is still
            // called with n = 0, and its upper end then places the dash.
            const double share = n > 0 ? static_cast<double>(hits) / static_cast<double>(n) : 0;
            const Interval ci = wilson(hits, n);
            const int y = top + static_cast<int>(a) * bar;
            const std::string mid = std::to_string(y + bar / 2);
            // A share of 0 keeps a bar one unit wide, so its tooltip with the counts still has
            // something to point at.
            svg += "<rect x=\"140\" y=\"" + std::to_string(y + 2) + "\" width=\"" +
                   std::to_string(std::max(1, static_cast<int>(share * 200))) + "\" height=\"" +
                   std::to_string(bar - 4) + "\" fill=\"" + colourOf(a) + "\"><title>" +
                   htmlEscape(o.arms[a].label) + ": " + std::to_string(hits) + " of " + std::to_string(n) +
                   "</title></rect>";
            if (n > 0)
                svg += "<line x1=\"" + x(ci.low) + "\" y1=\"" + mid + "\" x2=\"" + x(ci.high) + "\" y2=\"" + mid +
                       "\" stroke=\"#1d2430\" stroke-width=\"1.5\"/>";
            // The label starts 6 units right of the interval's upper end, clear of the line: an
            // end of 0.5 puts it at 246. The limit of 352 keeps the text's start inside the 380
            // wide view.
            svg += "<text x=\"" + std::to_string(std::min(352, 146 + static_cast<int>(ci.high * 200))) + "\" y=\"" +
                   std::to_string(y + bar - 3) + "\" font-size=\"10\" fill=\"#1d2430\">" +
                   (n > 0 ? percentLabel(share) : std::string("—")) + "</text>";
        }
    }
    return svg + "</svg>";
}

// The holders are counted in one query up front and looked up per row. `today` goes only to the
// retention table.
std::string outcomeOverview(Database& db, const PageContext& c, long long today) {
    const std::string rows = experimentRows(db, c, holdersByVersion(db, c.game));
    std::string out = "<section id=\"experiments\"><h2>Experiments and staged releases</h2>";
    out += rows.empty() ? "<p class=\"empty\">None yet: see <code>experiment start</code> and "
                          "<code>release --share</code>.</p>"
                        : "<div class=\"scroll\"><table><thead><tr><th>Name</th><th>Players it is for</th>"
                          "<th>Versions (players holding each)</th><th>State</th></tr></thead><tbody>" +
                              rows + "</tbody></table></div>";
    out += "</section>";
    return out + retentionSection(c, retentionTable(db, c.game, today));
}

std::optional<OutcomeAnswer> outcomePage(Database& db, const PageContext& c, const std::string& sub, long long today) {
    // What follows the prefix, or nothing if the prefix stands alone: "/release/7" gives "7",
    // "/release/" gives nothing.
    const auto after = [&sub](const std::string& prefix) -> std::optional<std::string> {
        if (!sub.starts_with(prefix) || sub.size() == prefix.size()) return std::nullopt;
        return sub.substr(prefix.size());
    };
    // Digits only, so signs and blanks are refused before stoll could accept them. Eighteen digits
    // always fit a long long, so stoll can't throw for overflow.
    const auto versionOf = [](const std::string& text) -> std::optional<long long> {
        if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoll(text);
    };
    // Finds the outcomes behind an export name. The numbers 11 and 8 are the lengths of the
    // prefixes and must change with them.
    const auto load = [&](const std::string& name) -> std::optional<Outcomes> {
        if (name.starts_with("experiment-")) {
            const std::string experiment = name.substr(11);
            if (!isExperimentName(experiment)) return std::nullopt;
            return experimentOutcomes(db, c.game, experiment, today);
        }
        if (name.starts_with("release-")) {
            const auto v = versionOf(name.substr(8));
            return v ? stagedReleaseOutcomes(db, c.game, *v, today) : std::nullopt;
        }
        return std::nullopt;
    };
    if (sub == "/table/retention") {
        const Table t = retentionTable(db, c.game, today);
        return html(dashboardPage(t.title + " · " + c.game,
                                  pageHeader(c) + "<main>" + retentionSection(c, t) + "</main>"));
    }
    if (sub == "/export/retention.csv") return csv(retentionTable(db, c.game, today));
    if (const auto name = after("/experiment/"); name && isExperimentName(*name)) {
        const auto o = experimentOutcomes(db, c.game, *name, today);
        if (o) return html(dashboardPage(o->title + " · " + c.game, outcomesBody(c, *o)));
        return std::nullopt;
    }
    // The number is parsed, not compared as text, so "/release/007" opens release 7.
    if (const auto number = after("/release/")) {
        const auto v = versionOf(*number);
        const auto o = v ? stagedReleaseOutcomes(db, c.game, *v, today) : std::nullopt;
        if (o) return html(dashboardPage(o->title + " · " + c.game, outcomesBody(c, *o)));
        return std::nullopt;
    }
    if (const auto file = after("/export/"); file && file->ends_with(".csv")) {
        // Dropping the four characters of ".csv" turns "experiment-a.csv" into "experiment-a" for
        // load(). A bare ".csv" leaves an empty name, which load() refuses.
        const auto o = load(file->substr(0, file->size() - 4));
        if (o) return csv(outcomeTable(*o, true));
    }
    return std::nullopt;
}

}  // namespace dv::publish::server
