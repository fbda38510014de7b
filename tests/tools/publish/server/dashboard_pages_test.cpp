// The dashboard's pages as drawn: a long table is shown a page at a time, an empty
// one says what is missing, and no page makes the browser ask for an icon.
#include "tools/publish/server/dashboard_pages.h"

#include <gtest/gtest.h>

namespace dv {
namespace {

using namespace publish::server;

// Row i is "lang" + i with the count 1000 - i, so the rows are already in falling order and a name
// tells its position. The subtraction is unsigned, so `rows` should not go beyond 1001.
Table languages(std::size_t rows) {
    Table t{"languages", "Players by language", Chart::Bars, {"Language", "Players"}, {}};
    for (std::size_t i = 0; i < rows; ++i) t.rows.push_back({"lang" + std::to_string(i), std::to_string(1000 - i)});
    return t;
}

bool has(const std::string& page, const std::string& text) {
    return page.find(text) != std::string::npos;
}

// Pages hold 100 rows: page 2 of 250 shows lang100 to lang199, and page 3 the last 50. The hidden
// row is taken from a neighbouring page or the first one, and the > and < around a name keep lang1
// from matching lang10.
TEST(DashboardPages, AWholeTableIsShownAPageAtATime) {
    const Table t = languages(250);
    const struct {
        std::size_t page;
        std::string range, shownRow, hiddenRow;
        bool previous, next;
    } cases[] = {
        {1, "Rows 1\u2013100 of 250", ">lang0<", ">lang100<", false, true},
        {2, "Rows 101\u2013200 of 250", ">lang100<", ">lang200<", true, true},
        {3, "Rows 201\u2013250 of 250", ">lang249<", ">lang199<", true, false},
        {99, "Rows 201\u2013250 of 250", ">lang200<", ">lang0<", true, false},  // past the end: the last page
    };
    for (const auto& c : cases) {
        const std::string html = tablePage(PageContext{"/dashboard", {"qx.dv1"}, "qx.dv1", "x", c.page}, t);
        EXPECT_TRUE(has(html, c.range)) << c.page;
        EXPECT_TRUE(has(html, c.shownRow)) << c.page;
        EXPECT_FALSE(has(html, c.hiddenRow)) << c.page;
        EXPECT_EQ(has(html, ">Previous</a>"), c.previous) << c.page;
        EXPECT_EQ(has(html, ">Next</a>"), c.next) << c.page;
    }
    // Exactly 100 rows is the edge case, where a second page would be empty. The context leaves
    // out the page number and so relies on its default.
    EXPECT_FALSE(has(tablePage(PageContext{"/dashboard", {"qx.dv1"}, "qx.dv1", "x"}, languages(100)), "Rows "))
        << "one page needs no page links";
}

TEST(DashboardPages, AnEmptyTableSaysWhatItLacksAndNoPageAsksForAnIcon) {
    // This table brings its own text for the empty case, which must replace the general "No
    // reports yet."
    Table refused{"rejected", "Reports refused (all games)", Chart::None, {"Day", "Reason", "Reports"},
                  {},         "No report refused."};
    const PageContext c{"/dashboard", {"qx.dv1"}, "qx.dv1", "x"};
    const std::string html = tablePage(c, refused);
    EXPECT_TRUE(has(html, "No report refused."));
    EXPECT_FALSE(has(html, "No reports yet."));
    // The empty data: address answers the icon request within the page itself, so the browser does
    // not ask the server for one.
    for (const std::string& page : {html, overviewPage(c, {refused}), loginPage("/dashboard", "")})
        EXPECT_TRUE(has(page, "<link rel=\"icon\" href=\"data:,\">"));
}

}  // namespace
}  // namespace dv
