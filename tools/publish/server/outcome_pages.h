#pragma once
// The dashboard's pages on experiments, staged releases and retention: per arm, what
// its players did with the intervals and tests of outcomes.h, a chart of the shares
// with their intervals drawn as SVG, and each table as CSV.
#include <optional>
#include <string>

#include "tools/publish/server/dashboard_pages.h"
#include "tools/publish/server/database.h"

namespace dv::publish::server {

struct Outcomes;

struct OutcomeAnswer {
    std::string body, contentType, fileName;  // fileName only for a CSV export
};

// The sections the overview starts with: the experiments and staged releases, and
// the retention table.
std::string outcomeOverview(Database& db, const PageContext& context, long long today);
// The page or export at `sub` ("/experiment/NAME", "/release/N", "/table/retention",
// "/export/experiment-NAME.csv", ...), or nothing when `sub` is none of them.
std::optional<OutcomeAnswer> outcomePage(Database& db, const PageContext& context, const std::string& sub,
                                         long long today);
// The shares of each arm with their intervals, as an SVG chart.
std::string outcomeChart(const Outcomes& outcomes);

}  // namespace dv::publish::server
