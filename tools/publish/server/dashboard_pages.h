#pragma once
// The dashboard's pages, drawn on the server: plain HTML with inline SVG charts and
// one small style sheet, nothing fetched from elsewhere, laid out for phones too.
#include <string>
#include <vector>

#include "tools/publish/server/dashboard_tables.h"

namespace dv::publish::server {

struct PageContext {
    std::string dashboardPath;  // "/dashboard"
    std::vector<std::string> games;
    std::string game;  // the one shown
    std::string csrf;
    std::size_t page = 1;  // of a whole table, from 1
};

// Rows on one page of a whole table.
inline constexpr std::size_t kRowsPerPage = 100;

std::string loginPage(const std::string& dashboardPath, const std::string& message);
// `lead` is HTML shown above the tables (the experiments and the retention).
std::string overviewPage(const PageContext& context, const std::vector<Table>& tables, const std::string& lead = "");
std::string tablePage(const PageContext& context, const Table& table);
std::string htmlEscape(const std::string& text);
// A whole page in the dashboard's look, and the header every page starts with.
std::string dashboardPage(const std::string& title, const std::string& body);
std::string pageHeader(const PageContext& context);
// An SVG chart of the table's counts (its last column), or "" when it has none.
std::string chartSvg(const Table& table);

}  // namespace dv::publish::server
