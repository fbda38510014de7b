/*
 * Builds the outcome tables from the rollups. An arm's cohort rows are summed into an ArmOutcome,
 * the arms of an experiment or a staged release are gathered into an Outcomes, and outcomeTable
 * turns that into text, one row per measure and arm. The arm put first is the baseline of the
 * others, so the order in which arms are loaded matters. The retention table takes a separate
 * path, straight from the `players` rows grouped into weeks.
 */
#include "tools/publish/server/outcomes.h"

#include <cstdio>
#include <map>

#include "tools/publish/server/experiments.h"
#include "tools/publish/server/releases.h"
#include "tools/publish/server/schema.h"

namespace dv::publish::server {

namespace {

constexpr long long kDaySeconds = 86400;

// NULL, which sum() gives over no rows, counts as 0. Parsing stops at the first character that is
// not part of an integer, so "12.0" gives 12; text that stoll refuses goes through stod, whose own
// exception reaches the caller.
long long number(const std::optional<std::string>& cell) {
    if (!cell) return 0;
    try {
        return std::stoll(*cell);
    } catch (...) {
        return static_cast<long long>(std::stod(*cell));
    }
}

std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string percent(double share) { return fixed(share * 100, 1) + " %"; }

// A measure is either a share, which uses `hits` and `of`, or a mean per player, which uses
// `moments`. `share` decides which pointers are called; the means leave the other two null, so
// they must not be called without checking it.
struct Measure {
    const char* name;
    bool share;
    // The numbers the measure compares, for one arm.
    long long (*hits)(const ArmOutcome&);
    long long (*of)(const ArmOutcome&);
    const Moments& (*moments)(const ArmOutcome&);
};

// Fills the `moments` slot of the share measures; outcomeRow does not read it for them.
const Moments& noMoments(const ArmOutcome& a) { return a.starts; }

// The order here is the order of the rows in the table. The day measures divide by the players far
// enough past their first day, not by all players, so recent arrivals don't pull the share down.
const std::vector<Measure>& measures() {
    static const std::vector<Measure> all = {
        {"Starts per player", false, nullptr, nullptr, [](const ArmOutcome& a) -> const Moments& { return a.starts; }},
        {"Back on day 1", true, [](const ArmOutcome& a) { return a.back[0]; },
         [](const ArmOutcome& a) { return a.eligible[0]; }, noMoments},
        {"Back on day 7", true, [](const ArmOutcome& a) { return a.back[1]; },
         [](const ArmOutcome& a) { return a.eligible[1]; }, noMoments},
        {"Back on day 30", true, [](const ArmOutcome& a) { return a.back[2]; },
         [](const ArmOutcome& a) { return a.eligible[2]; }, noMoments},
        {"Finished the game", true, [](const ArmOutcome& a) { return a.finished; },
         [](const ArmOutcome& a) { return a.players; }, noMoments},
        {"News taps per player", false, nullptr, nullptr, [](const ArmOutcome& a) -> const Moments& { return a.news; }},
        {"Carousel taps per player", false, nullptr, nullptr,
         [](const ArmOutcome& a) -> const Moments& { return a.carousel; }},
        {"Shares per player", false, nullptr, nullptr, [](const ArmOutcome& a) -> const Moments& { return a.shares; }},
        {"Ratings per player", false, nullptr, nullptr,
         [](const ArmOutcome& a) -> const Moments& { return a.ratings; }},
        {"Full ad cycles per player", false, nullptr, nullptr,
         [](const ArmOutcome& a) -> const Moments& { return a.adcycles; }},
    };
    return all;
}

// Makes the cells of one row, in the order of the columns that outcomeTable sets up for the same
// `csv` value; a cell added here needs its column there. A null `baseline` leaves `vs` invalid,
// and the comparison cells blank.
std::vector<std::string> outcomeRow(const Measure& m, const ArmOutcome& arm, const ArmOutcome* baseline, bool csv) {
    double value = 0;
    Interval interval;
    long long n = arm.players;
    Comparison vs;
    if (m.share) {
        // The Players cell shows this measure's own denominator, so one arm can have 1000 players
        // in one row and 400 in the day 30 row.
        n = m.of(arm);
        value = n > 0 ? static_cast<double>(m.hits(arm)) / static_cast<double>(n) : 0;
        interval = wilson(m.hits(arm), n);
        if (baseline) vs = compareShares(m.hits(*baseline), m.of(*baseline), m.hits(arm), n);
    } else {
        const Moments& mo = m.moments(arm);
        value = mo.mean();
        interval = meanInterval(mo);
        if (baseline) vs = compareMeans(m.moments(*baseline), mo);
    }
    // A share of 0.1234 reads "12.3 %" on the page and 0.1234 in the CSV, where it stays a
    // fraction.
    const auto shown = [&](double v) { return csv ? fixed(v, 4) : (m.share ? percent(v) : fixed(v, 2)); };
    const std::string test = baseline ? (m.share ? "two-proportion z-test (pooled)" : "Welch z-test") : "";
    std::vector<std::string> row = {m.name, arm.label + " (v" + std::to_string(arm.version) + ")",
                                    std::to_string(n)};
    const bool empty = n == 0;
    if (csv) {
        for (const double v : {value, interval.low, interval.high}) row.push_back(empty ? "" : fixed(v, 4));
        for (const double v : {vs.difference, vs.interval.low, vs.interval.high, vs.p})
            row.push_back(vs.valid ? fixed(v, 4) : "");
        row.push_back(vs.valid ? test : "");
        return row;
    }
    row.push_back(empty ? "—" : shown(value));
    row.push_back(empty ? "—" : shown(interval.low) + " – " + shown(interval.high));
    // Negative numbers bring their own sign, so only the others get a plus: 0.05 becomes "+5.0 %".
    row.push_back(vs.valid ? (vs.difference >= 0 ? "+" : "") + shown(vs.difference) : "");
    row.push_back(vs.valid ? shown(vs.interval.low) + " – " + shown(vs.interval.high) : "");
    row.push_back(vs.valid ? fixed(vs.p, 3) : "");
    return row;
}

// The week a day falls in, as the day number of its Monday (day 0 was a Thursday).
long long weekOf(long long day) { return day - ((day + 3) % 7 + 7) % 7; }

std::string shareOf(long long hits, long long n) { return n > 0 ? percent(static_cast<double>(hits) / n) : "—"; }

}  // namespace

ArmOutcome loadArm(Database& db, const std::string& game, long long version, const std::string& label,
                   long long today) {
    ArmOutcome arm;
    arm.label = label;
    arm.version = version;
    // An aggregate without GROUP BY returns one row even when no cohort matches, so an unknown
    // version gives an arm of zeros. Eligibility is decided per first day: with `today` 100, day 7
    // counts cohorts that began on day 93 or earlier. The 1, 7 and 30 written in the SQL must stay
    // equal to kReturnDays, which the retention table uses.
    const auto rows = db.query(
        "SELECT sum(players), sum(finished), sum(starts), sum(starts_sq), sum(news), sum(news_sq), sum(carousel), "
        "sum(carousel_sq), sum(shares), sum(shares_sq), sum(ratings), sum(ratings_sq), sum(adcycles), "
        "sum(adcycles_sq), sum(back_d1), sum(back_d7), sum(back_d30), "
        "sum(CASE WHEN first_day <= $3 - 1 THEN players ELSE 0 END), "
        "sum(CASE WHEN first_day <= $3 - 7 THEN players ELSE 0 END), "
        "sum(CASE WHEN first_day <= $3 - 30 THEN players ELSE 0 END) "
        "FROM version_cohorts WHERE game = $1 AND version = $2",
        {text(game), integer(version), integer(today)});
    if (rows.empty()) return arm;
    const Row& r = rows[0];
    arm.players = number(r[0]);
    arm.finished = number(r[1]);
    // The pointers follow the order of the SELECT, where each count has its sum and then its sum
    // of squares from column 2 on: `news`, at i = 1, reads columns 4 and 5. Columns 14 to 16 are
    // the returns and 17 to 19 the eligible players, so a new count shifts them all.
    Moments* moments[] = {&arm.starts, &arm.news, &arm.carousel, &arm.shares, &arm.ratings, &arm.adcycles};
    for (int i = 0; i < 6; ++i)
        *moments[i] = {arm.players, static_cast<double>(number(r[2 + 2 * i])),
                       static_cast<double>(number(r[3 + 2 * i]))};
    for (int i = 0; i < 3; ++i) {
        arm.back[i] = number(r[14 + i]);
        arm.eligible[i] = number(r[17 + i]);
    }
    return arm;
}

std::optional<Outcomes> experimentOutcomes(Database& db, const std::string& game, const std::string& name,
                                           long long today) {
    const auto e = findExperiment(db, game, name);
    if (!e) return std::nullopt;
    // Works on a copy without its experiment, so the line describes the players the arms were
    // drawn from.
    Target players = e->target;
    players.experiment.clear();
    Outcomes out{"experiment-" + name, "Experiment " + name,
                 "For " + describeTarget(players) + ", split into " + std::to_string(e->arms.size()) +
                     " arms by device id · started " + utcMinute(e->startedAt),
                 {}};
    if (e->stoppedAt)
        out.about += " · stopped " + utcMinute(*e->stoppedAt) + ", arm " + e->keptArm + " kept as version " +
                     std::to_string(e->finalVersion.value_or(0));
    for (const Arm& a : e->arms) out.arms.push_back(loadArm(db, game, a.version, a.label, today));
    return out;
}

std::optional<Outcomes> stagedReleaseOutcomes(Database& db, const std::string& game, long long version,
                                              long long today) {
    const auto releases = listReleases(db);
    // Points into `releases`, which must therefore stay alive and unchanged until the end of the
    // function.
    const ReleaseRow* staged = nullptr;
    long long before = 0;
    for (const ReleaseRow& r : releases) {
        if (r.game != game) continue;
        if (r.version == version) staged = &r;
        else if (r.version < version && r.target.experiment.empty()) before = std::max(before, r.version);
    }
    // An experiment's version is refused like an unknown one; experimentOutcomes covers those
    // arms.
    if (!staged || !staged->target.experiment.empty()) return std::nullopt;
    Outcomes out{"release-" + std::to_string(version), "Release " + std::to_string(version),
                 "For " + describeTarget(staged->target) + " · released " + utcMinute(staged->releasedAt) +
                     " · compared with the players on version " + std::to_string(before),
                 {}};
    out.arms.push_back(loadArm(db, game, before, "before", today));
    out.arms.push_back(loadArm(db, game, version, "released", today));
    return out;
}

Table outcomeTable(const Outcomes& o, bool csv) {
    Table t{o.name, o.title, Chart::None, {"Measure", "Arm", "Players"}, {}};
    const std::string base = o.arms.empty() ? "" : o.arms.front().label;
    if (csv) {
        for (const std::string& c : std::vector<std::string>{"Value", "CI low", "CI high", "Difference vs " + base,
                                                             "Difference CI low", "Difference CI high", "p", "Test"})
            t.columns.push_back(c);
    } else {
        for (const std::string& c : std::vector<std::string>{"Value", "95 % interval", "Difference vs " + base,
                                                             "95 % interval of difference", "p"})
            t.columns.push_back(c);
    }
    // The arms of one measure stand together, and the first gets no baseline, since it would be
    // compared with itself.
    for (const Measure& m : measures())
        for (std::size_t i = 0; i < o.arms.size(); ++i)
            t.rows.push_back(outcomeRow(m, o.arms[i], i == 0 ? nullptr : &o.arms.front(), csv));
    return t;
}

Table retentionTable(Database& db, const std::string& game, long long today) {
    struct Week {
        long long players = 0, back[3] = {0, 0, 0}, eligible[3] = {0, 0, 0};
    };
    // Ordered by key, so the rows come out from the oldest week to the newest.
    std::map<long long, Week> weeks;
    for (const Row& r : db.query("SELECT first_day, count(*), sum(back_d1), sum(back_d7), sum(back_d30) FROM players "
                                 "WHERE game = $1 GROUP BY first_day",
                                 {text(game)})) {
        const long long day = number(r[0]), players = number(r[1]);
        // Day 4 was a Monday, so days 4 to 10 all land under key 4.
        Week& w = weeks[weekOf(day)];
        w.players += players;
        for (int i = 0; i < 3; ++i) {
            w.back[i] += number(r[2 + i]);
            // Checked per day, not per week, so a recent week can be partly eligible: with `today`
            // 100, day 93 counts for day 7 but day 94 of the same week does not yet.
            if (day <= today - kReturnDays[i]) w.eligible[i] += players;
        }
    }
    Table t{"retention", "Retention by week of first report", Chart::None,
            {"Week of first report", "Players", "Back on day 1", "Day 1", "Back on day 7", "Day 7", "Back on day 30",
             "Day 30"},
            {}};
    for (const auto& [week, w] : weeks) {
        std::vector<std::string> row = {utcDay(week * kDaySeconds), std::to_string(w.players)};
        for (int i = 0; i < 3; ++i) {
            row.push_back(std::to_string(w.back[i]));
            // A dash stands for a week in which nobody is that far along yet, which differs from
            // 0.0 %.
            row.push_back(shareOf(w.back[i], w.eligible[i]));
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

}  // namespace dv::publish::server
