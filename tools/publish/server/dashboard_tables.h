#pragma once
// What the dashboard shows: each table is one query over the reports of a game,
// named for its page and its CSV export.
#include <optional>
#include <string>
#include <vector>

#include "tools/publish/server/database.h"

namespace dv::publish::server {

enum class Chart { Columns, Bars, None };

struct Table {
    std::string name, title;
    Chart chart = Chart::Bars;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;  // the last column is the count
    std::string empty = "No reports yet.";        // shown when it has no rows
};

// The table names, in the order the dashboard shows them.
std::vector<std::string> tableNames();
// The table for a game, or nothing for an unknown name.
std::optional<Table> loadTable(Database& db, const std::string& name, const std::string& game);

// RFC 4180 CSV; a cell that a spreadsheet would run as a formula gets a leading "'".
std::string toCsv(const Table& table);

}  // namespace dv::publish::server
