// The tables themselves, through the hotspot listing: every view, well-formed
// rows, targets that exist, and the rectangles the artwork notes fix.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/state.h"
#include "rooms/catalogue.h"
#include "rooms/hotspot_dump.h"

namespace dv::rooms {
namespace {

// Prints the hotspot listing to a string, parses it back into rows, and checks these for
// numbering, bounds, known verbs, real targets and fixed rectangles. The tests that read rows go
// through listing(), which chains printHotspots, parseListing and split; the test of conditions
// and overlays walks the view definitions directly. Where DUSTVALE_BINARY is defined, the
// program's own output must also equal the printed listing byte for byte.
struct Line {
    // The fields stand in the listing's column order, both x values before both y values, because
    // parseListing fills them by position.
    int view = 0, row = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::string condition, steps, label;
};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(part);
    // getline gives no last part after a trailing separator: "a;b;" yields only a and b, and this
    // adds the empty third. A row with an empty last column therefore still counts nine fields. An
    // empty string gives no parts at all.
    if (!s.empty() && s.back() == sep) parts.emplace_back();
    return parts;
}

std::vector<Line> parseListing(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        const auto f = split(raw, '\t');
        EXPECT_EQ(f.size(), 9u) << raw;
        // A malformed row is reported and dropped, so the indexing below stays in range and the
        // remaining rows are still parsed.
        if (f.size() != 9) continue;
        lines.push_back({std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]),
                         std::stoi(f[4]), std::stoi(f[5]), f[6], f[7], f[8]});
    }
    return lines;
}

std::vector<Line> listing() {
    std::ostringstream out;
    printHotspots(out);
    return parseListing(out.str());
}

// The expected views, built by exclusion: 1 and 96 to 222 make 128, less nine single numbers, nine
// from 135 to 143 and three from 145 to 147, which leaves 107.
std::set<int> catalogueNumbers() {
    std::set<int> views{1};
    for (int v = 96; v <= 222; ++v) views.insert(v);
    for (const int gone : {97, 150, 151, 153, 166, 175, 176, 197, 218}) views.erase(gone);
    for (int v = 135; v <= 143; ++v) views.erase(v);
    for (int v = 145; v <= 147; ++v) views.erase(v);
    return views;
}

TEST(RoomTables, ListingCoversEveryViewWithNumberedWellFormedRows) {
    const auto lines = listing();
    std::map<int, int> lastRow;
    std::set<int> views;
    for (const Line& l : lines) {
        views.insert(l.view);
        // A view not met before starts at 0 in the map, so its first row must be 1 and each later
        // one exactly one higher; gaps and repeats both fail.
        EXPECT_EQ(l.row, lastRow[l.view] + 1) << l.view;
        lastRow[l.view] = l.row;
        EXPECT_LE(l.x1, l.x2) << l.view << "/" << l.row;
        EXPECT_LE(l.y1, l.y2) << l.view << "/" << l.row;
        EXPECT_TRUE(l.x1 >= 0 && l.x2 <= 1024 && l.y1 >= 0 && l.y2 <= 640) << l.view << "/" << l.row;
        EXPECT_FALSE(l.condition.empty());
        EXPECT_FALSE(l.steps.empty());
        EXPECT_FALSE(l.label.empty()) << l.view << "/" << l.row;
    }
    // A view is known here only by its rows, so one that lists none fails as missing, just as an
    // unexpected number fails as extra.
    EXPECT_EQ(views, catalogueNumbers());
    EXPECT_EQ(views.size(), 107u);
}

TEST(RoomTables, EveryStepUsesAKnownVerbAndNamesRealViewsAndItems) {
    const ItemTable items;
    const std::set<std::string> verbs{"goto",  "say",   "force", "pickup",      "replace",
                                      "remove", "found", "flag",  "play",        "light-cigar",
                                      "scene", "sound-toggle", "call"};
    for (const Line& l : listing()) {
        // A lone dash marks a row without steps; it is not a verb and would fail the check below.
        if (l.steps == "-") continue;
        // Steps are split at semicolons and then at single spaces, so "goto 98" gives the verb and
        // its view. A space after a semicolon would make the first word empty and fail the verb
        // check.
        for (const std::string& step : split(l.steps, ';')) {
            const auto words = split(step, ' ');
            ASSERT_FALSE(words.empty());
            EXPECT_TRUE(verbs.count(words[0])) << l.view << "/" << l.row << ": " << step;
            if (words[0] == "goto") {
                EXPECT_NE(findView(std::stoi(words[1])), nullptr) << step;
            }
            if (words[0] == "pickup" || words[0] == "remove" || words[0] == "found" ||
                words[0] == "replace") {
                // Every word after these verbs is taken as an item key, so "replace" has all its
                // operands looked up.
                for (std::size_t i = 1; i < words.size(); ++i) {
                    EXPECT_TRUE(items.contains(words[i])) << l.view << ": " << step;
                }
            }
            if (words[0] == "say" || words[0] == "force") {
                EXPECT_GT(std::stoi(words[1]), 0);
            }
        }
    }
}

TEST(RoomTables, ConditionsAndOverlaysNameRealItems) {
    const ItemTable items;
    const auto check = [&](const Condition& c, int view) {
        // Only the first count atoms are looked at, and an atom with a null item has no name to
        // check.
        for (std::uint8_t i = 0; i < c.count; ++i) {
            if (c.atoms[i].item) {
                EXPECT_TRUE(items.contains(c.atoms[i].item)) << view;
            }
        }
    };
    for (const ViewDef* v : allViews()) {
        for (const Hotspot& row : v->rows) check(row.when, v->number);
        for (const Overlay& o : v->overlays) {
            check(o.when, v->number);
            EXPECT_TRUE(o.slot >= 1 && o.slot <= 5) << v->number;
        }
        if (v->controls == Controls::Arrows) {
            EXPECT_TRUE(findView(v->left) && findView(v->right)) << v->number;
        }
        // A back value of 0 names no view and is let through; any other must exist.
        if (v->controls == Controls::Back && v->back) {
            EXPECT_NE(findView(v->back), nullptr) << v->number;
        }
    }
}

TEST(RoomTables, TheFixedRectanglesAppearInTheirViewsInTheirOrder) {
    std::ifstream in(std::string(DUSTVALE_SOURCE_DIR) + "/tests/rooms/data/fixed_rectangles.tsv");
    ASSERT_TRUE(in);
    std::map<int, std::vector<Line>> byView;
    for (const Line& l : listing()) byView[l.view].push_back(l);
    // Where the next search starts in each view. It only moves forward, so with rows A, B, C the
    // file may list A then C, but C then A fails.
    std::map<int, std::size_t> cursor;
    std::string raw;
    int checked = 0;
    while (std::getline(in, raw)) {
        const auto f = split(raw, '\t');
        // The second column has to be present, but nothing below reads it.
        ASSERT_EQ(f.size(), 6u) << raw;
        const int view = std::stoi(f[0]);
        const int x1 = std::stoi(f[2]), x2 = std::stoi(f[3]), y1 = std::stoi(f[4]),
                  y2 = std::stoi(f[5]);
        const auto& rows = byView[view];
        std::size_t& at = cursor[view];
        while (at < rows.size() &&
               !(rows[at].x1 == x1 && rows[at].x2 == x2 && rows[at].y1 == y1 && rows[at].y2 == y2))
            ++at;
        EXPECT_LT(at, rows.size()) << "view " << view << " lacks " << raw << " in its order";
        // Steps past the matched row, so a rectangle listed twice needs two rows. After a miss the
        // position is beyond the end, and later rectangles of that view fail too.
        ++at;
        ++checked;
    }
    // Without this an empty file would pass with nothing compared.
    EXPECT_GT(checked, 0);
}

TEST(RoomTables, SharedControlsComeFirstInTheirTestOrder) {
    std::map<int, std::vector<std::string>> labels;
    for (const Line& l : listing()) labels[l.view].push_back(l.label);
    EXPECT_EQ((std::vector<std::string>{labels[96][0], labels[96][1], labels[96][2]}),
              (std::vector<std::string>{"left arrow", "right arrow", "audio"}));
    EXPECT_EQ((std::vector<std::string>{labels[128][0], labels[128][1]}),
              (std::vector<std::string>{"back", "audio"}));
    // Not every view has the full set: 195 begins with the right arrow, and 219 goes straight to
    // audio.
    EXPECT_EQ(labels[195][0], "right arrow");
    EXPECT_EQ(labels[219][0], "audio");
    // The moose's back button resets its counter: it is one of the view's rows.
    EXPECT_EQ(labels[133][0], "audio");
    EXPECT_EQ(labels[133][1], "back");
}

#ifdef DUSTVALE_BINARY
TEST(RoomTables, TheProgramPrintsTheListingAndExits) {
    FILE* pipe = ::popen((std::string(DUSTVALE_BINARY) + " --hotspots").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[4096];
    // Reads to the end of the output before the pipe is closed, as closing early could break the
    // program's writing. The buffer has no terminator, so exactly n bytes are added.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    // pclose returns the wait status; 0 means a normal exit with code 0.
    EXPECT_EQ(::pclose(pipe), 0);
    std::ostringstream expected;
    printHotspots(expected);
    EXPECT_EQ(out, expected.str());
}
#endif

}  // namespace
}  // namespace dv::rooms
