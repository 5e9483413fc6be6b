/*
 * Checks how four numbers, a start and a length for the name and the same for the extension,
 * decide both the column layout of a list and the text of each item. compute_layout() leaves its
 * result in shared library state that make_item_text() then works from, so it must run first,
 * after a reset.
 */
#include "screenlib/listpage.h"

#include <gtest/gtest.h>

#include <vector>

#include "screenlib/state.h"

namespace {

TEST(ListPage, LayoutAndItemTexts) {
    // Width is the name length plus, if there is an extension length, one for the point and that
    // length: 8 + 1 + 3 = 12. Columns, gaps and two margins fill 72: 7 * 8 + 6 * 2 + 2 * 2.
    // Positions start at margin + 1 and step by width + gap.
    struct Case {
        int nf, nc, ef, ec;
        int width, columns, gap, margin;
        std::vector<int> positions;
    } cases[] = {
        {0, 8, 0, 3, 12, 5, 3, 0, {1, 16, 31, 46, 61}},
        {0, 8, 0, 0, 8, 7, 2, 2, {3, 13, 23, 33, 43, 53, 63}},
        {2, 5, 0, 2, 8, 7, 2, 2, {3, 13, 23, 33, 43, 53, 63}},
        {0, 0, 0, 0, 0, 36, 2, 1, {}},
    };
    for (const auto& c : cases) {
        scr::reset_library();
        ASSERT_EQ(scr::compute_layout(c.nf, c.nc, c.ef, c.ec), 1);
        const scr::ListPageState& p = scr::list_page_state();
        EXPECT_EQ(p.item_width, c.width);
        EXPECT_EQ(p.columns, c.columns);
        EXPECT_EQ(p.gap, c.gap);
        EXPECT_EQ(p.margin, c.margin);
        for (size_t i = 0; i < c.positions.size(); ++i) EXPECT_EQ(p.positions[i], c.positions[i]) << i;
    }
    // Starts count from 0: {2, 3, 1, 1} takes CDE and B. A name part that starts past the end is
    // empty, yet the point and extension stay.
    struct Item {
        int nf, nc, ef, ec;
        const char* name;
        const char* text;
    } items[] = {
        {0, 8, 0, 3, "ABCDEFGH.DBF", "ABCDEFGH.DBF"},
        {0, 8, 0, 0, "ABCDEFGH.DBF", "ABCDEFGH"},
        {2, 3, 1, 1, "ABCDEFGH.DBF", "CDE.B"},
        {0, 8, 0, 3, "README", "README"},
        {0, 8, 3, 3, "A.DBF", "A"},  // an empty extension part leaves the point out
        {6, 2, 0, 3, "AB.DBF", ".DBF"},
    };
    for (const auto& it : items) {
        scr::reset_library();
        scr::compute_layout(it.nf, it.nc, it.ef, it.ec);
        EXPECT_EQ(scr::make_item_text(it.name), it.text) << it.name;
    }
    scr::reset_library();
}

}  // namespace
