// The dashboard's CSV: every cell quoted, and anything a spreadsheet would run as a
// formula defused, whichever separator the spreadsheet splits on.
#include <gtest/gtest.h>

#include "tools/publish/server/dashboard_tables.h"

namespace dv {
namespace {

using publish::server::Table;
using publish::server::toCsv;

std::string exportedCell(const std::string& value) {
    const Table table{
        "countries", "Players by country", publish::server::Chart::Bars, {"Country", "Players"}, {{value, "1"}}};
    const std::string csv = toCsv(table);
    const std::string header = "\"Country\",\"Players\"\r\n";
    EXPECT_TRUE(csv.starts_with(header)) << csv;
    EXPECT_TRUE(csv.ends_with(",\"1\"\r\n")) << csv;
    return csv.substr(header.size(), csv.size() - header.size() - 6);
}

TEST(CsvExport, CellsAreQuotedAndFormulasDefused) {
    const struct {
        std::string value, cell;
    } cases[] = {
        {"DE", "\"DE\""},
        {"", "\"\""},
        {"A;=1+1", "\"A;=1+1\""},  // a spreadsheet splitting on ';' sees "=1+1" as its own cell
        {"=1+1", "\"'=1+1\""},
        {"+1", "\"'+1\""},
        {"-1", "\"'-1\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\""},
        {"   =1+1", "\"'   =1+1\""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"1=1", "\"1=1\""},
    };
    for (const auto& c : cases) EXPECT_EQ(exportedCell(c.value), c.cell) << c.value;
}

}  // namespace
}  // namespace dv
