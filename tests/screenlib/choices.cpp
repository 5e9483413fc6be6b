#include "screenlib/choices.h"

#include <cstring>

#include "screen_fixture.h"

namespace {

using screentest::Load;
using V = std::vector<int>;

// Attribute bytes of the codes by default.
constexpr int TEXT = 0x03;       // 43
constexpr int DATA = 0x04;       // 44
constexpr int SELECTED = 0x70;   // 16
constexpr int HIGHLIGHT = 0x30;  // 50
constexpr int BORDER = 0x01;     // 42

class ChoiceList : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        dsc(100,
            "H,1,1,,0,2,1,10,78\n"
            // 0: data column of 3, four rows for three choices
            "F,3,20,8,4\nW,6,20,6,30,3,1,3,0\nC,\"Red\",\"01\"\nR,\"r\"\nC,\"Green\",\"02\"\nC,\"Blue\",\"0003\"\n"
            // 1: no data column, two rows for five choices, texts wider than the window
            "F,4,20,4,4\nW,6,50,4,8,0,1,5,0\nC,\"A\"\nC,\"B\"\nC,\"C\"\nC,\"D\"\nC,\"Yellowish green\"\n"
            // 2: three announced, two came
            "F,5,20,8,4\nW,6,20,6,30,0,1,3,0\nC,\"Red\"\nC,\"Green\"\n"
            // 3: past the bottom row
            "F,6,20,8,4\nW,22,20,6,30,0,1,5,1\nC,\"a\"\nC,\"b\"\nC,\"c\"\nC,\"d\"\nC,\"e\"\n"
            // 4: none announced
            "F,7,20,8,4\nW,6,20,6,30,0,1,0,0\n"
            // 5: a choice text longer than its field
            "F,8,20,4,4\nW,6,20,6,30,2,1,1,0\nC,\"Yellowish green\",\"y\"\n"
            // 6: one choice's text cut to the field is another's whole text
            "F,9,20,4,4\nW,6,20,6,30,0,1,2,0\nC,\"Alpha long\"\nC,\"Alph\"\n");
        l = load(100, 1);
        ASSERT_EQ(l.result, scr::SCREEN_LOADED);
        // Something under the lists that must come back.
        for (int r = 0; r < 25; ++r)
            kit::kit_window_write_at(kit::kit_whole_screen(), r, 0, std::string(80, '.').c_str());
    }
    scr::choice_window& cw(int i) { return *l[i].choices; }
    std::string row(int r, int col, int len) { return kit::kit_screen_row_text(r).substr(col, len); }
    V attrs(int r, int col, int len) {
        V out;
        for (int c = col; c < col + len; ++c) out.push_back(kit::kit_screen_attr(r, c));
        return out;
    }
    Load l;
};

TEST_F(ChoiceList, WithDataColumn) {
    scr::choice_list_state st;
    scr::open_choice_list(cw(0), st);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(st.open, 1);
    EXPECT_EQ(st.current, 0);
    EXPECT_EQ(st.cursor_row, 0);
    EXPECT_EQ(st.last_row, 3);
    EXPECT_EQ(st.last_index, 2);
    EXPECT_EQ(row(6, 20, 30), "\xC9" + std::string(28, '\xCD') + "\xBB");
    EXPECT_EQ(kit::kit_screen_attr(6, 20), BORDER);
    EXPECT_EQ(row(7, 21, 28), "01  Red" + std::string(21, ' '));
    EXPECT_EQ(attrs(7, 21, 6), (V{SELECTED, SELECTED, SELECTED, TEXT, TEXT, TEXT}));
    // A row not highlighted shows its data value as it is: the rest of the
    // column stays a blank of the row.
    EXPECT_EQ(row(8, 21, 10), "02  Green ");
    EXPECT_EQ(attrs(8, 21, 5), (V{DATA, DATA, TEXT, TEXT, TEXT}));
    // A data value wider than the column is cut to it.
    EXPECT_EQ(row(9, 21, 9), "000 Blue ");
    EXPECT_EQ(attrs(9, 21, 4), (V{DATA, DATA, DATA, TEXT}));
    EXPECT_EQ(row(10, 21, 28), std::string(28, ' '));
    EXPECT_EQ(attrs(10, 21, 2), (V{TEXT, TEXT}));

    scr::show_choice_normal(0, 0, cw(0));
    scr::show_choice_selected(1, 1, cw(0));
    EXPECT_EQ(attrs(7, 21, 3), V(3, DATA));
    EXPECT_EQ(attrs(8, 21, 3), V(3, SELECTED));
    EXPECT_EQ(row(8, 21, 10), "02  Green ");

    EXPECT_EQ(scr::close_choice_list(st.open, cw(0)), 1);
    EXPECT_EQ(st.open, 0);
    EXPECT_EQ(scr::close_choice_list(st.open, cw(0)), 0);
    for (int r = 6; r <= 11; ++r) EXPECT_EQ(row(r, 0, 80), std::string(80, '.')) << r;
}

TEST_F(ChoiceList, WithoutDataColumnMoreChoicesThanRows) {
    scr::choice_list_state st;
    scr::open_choice_list(cw(1), st);
    EXPECT_EQ(st.last_row, 1);
    EXPECT_EQ(st.last_index, 4);
    EXPECT_EQ(row(7, 51, 6), "A     ");
    EXPECT_EQ(attrs(7, 51, 2), (V{HIGHLIGHT, TEXT}));
    EXPECT_EQ(row(8, 51, 6), "B     ");
    EXPECT_EQ(kit::kit_screen_attr(8, 51), TEXT);
    EXPECT_EQ(row(9, 50, 8), "\xC8" + std::string(6, '\xCD') + "\xBC");
    // Drawn from the fifth choice: the text is cut at the window's edge.
    scr::draw_choice_list(4, 0, cw(1));
    EXPECT_EQ(row(7, 50, 9), "\xBAYellow\xBA.");
    scr::close_choice_list(st.open, cw(1));
    EXPECT_EQ(row(7, 50, 9), ".........");
}

TEST_F(ChoiceList, PastTheBottomRowCountsTheRowsOnTheScreen) {
    scr::choice_list_state st;
    scr::open_choice_list(cw(3), st);
    EXPECT_EQ(st.open, 1);
    EXPECT_EQ(st.last_row, 1);
    EXPECT_EQ(row(23, 21, 2), "a ");
    EXPECT_EQ(row(24, 21, 2), "b ");
    scr::close_choice_list(st.open, cw(3));
    EXPECT_EQ(row(24, 0, 80), std::string(80, '.'));
}

TEST_F(ChoiceList, ListsThatDoNotOpen) {
    for (int i : {2, 4}) {
        scr::choice_list_state st;
        scr::open_choice_list(cw(i), st);
        EXPECT_EQ(st.open, 0);
        EXPECT_EQ(messages(), std::vector<std::string>{"Inconsistent number of data choices in .DSC file"});
        EXPECT_EQ(row(7, 0, 80), std::string(80, '.'));
    }
    kit::kit_test_fail_shows(1);
    scr::choice_list_state st;
    scr::open_choice_list(cw(0), st);
    EXPECT_EQ(st.open, 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"set window error"});
    EXPECT_EQ(row(7, 0, 80), std::string(80, '.'));
}

struct MatchCase {
    int field;
    const char* typed;
    int result;
    std::string edit_after;
    int chosen;
    const char* message;
};

TEST_F(ChoiceList, Match) {
    const std::vector<MatchCase> cases = {
        {0, "01", 1, "Red     ", 0, nullptr},
        {0, "R", 1, "Red     ", 0, nullptr},
        {0, "gREEN", 1, "Green   ", 1, nullptr},
        {0, "0003", 1, "Blue    ", 2, nullptr},
        {0, "Red     ", 1, "Red     ", 0, nullptr},
        {0, " Red", 0, " Red", -7, "Entry must exist in choice help list"},
        {0, "Rot", 0, "Rot", -7, "Entry must exist in choice help list"},
        {0, "        ", 1, "        ", -1, nullptr},
        {0, "", 1, "", -1, nullptr},
        // Cut to the field window: four columns.
        {5, "Y", 1, "Yell", 0, nullptr},
        // The cut text is that choice still; a whole text comes before a cut one.
        {5, "yell", 1, "Yell", 0, nullptr},
        {1, "YELL", 1, "Yell", 4, nullptr},
        {6, "alph", 1, "Alph", 1, nullptr},
        {6, "Alp", 0, "Alp", -7, "Entry must exist in choice help list"},
        // The choice whose C line never came is passed over.
        {2, "Green", 1, "Green   ", 1, nullptr},
        // A free list takes any text.
        {3, "zzz", 1, "zzz", -1, nullptr},
        {3, "E", 1, "e       ", 4, nullptr},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.typed);
        scr::screen_field& f = l[c.field];
        std::memset(f.edit, 0, static_cast<std::size_t>(f.width) + 1);
        std::memcpy(f.edit, c.typed, std::min<std::size_t>(std::strlen(c.typed), static_cast<std::size_t>(f.width)));
        f.choices->chosen = -7;
        scr::choice_list_state st;
        EXPECT_EQ(scr::match_choice(f, f.choices.get(), st), c.result);
        EXPECT_EQ(std::string(f.edit), c.edit_after);
        EXPECT_EQ(f.choices->chosen, c.chosen);
        EXPECT_EQ(messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(st.open, c.result ? 0 : 1);
        if (!c.result) {
            int r, col;
            kit::kit_screen_cursor_get(r, col);
            EXPECT_EQ(r, f.window.first_row);
            EXPECT_EQ(col, f.window.first_col);
            scr::close_choice_list(st.open, *f.choices);
        }
    }
}

TEST_F(ChoiceList, RefusedLeavesTheListOpenUntilAMatch) {
    scr::screen_field& f = l[0];
    std::strcpy(f.edit, "x");
    scr::choice_list_state st;
    EXPECT_EQ(scr::match_choice(f, f.choices.get(), st), 0);
    EXPECT_EQ(st.open, 1);
    EXPECT_EQ(row(7, 25, 3), "Red");
    // Refused again: the list is not opened a second time.
    EXPECT_EQ(scr::match_choice(f, f.choices.get(), st), 0);
    EXPECT_EQ(messages().size(), 2u);
    std::strcpy(f.edit, "02");
    EXPECT_EQ(scr::match_choice(f, f.choices.get(), st), 1);
    EXPECT_EQ(st.open, 0);
    EXPECT_EQ(row(7, 0, 80), std::string(80, '.'));
    // Without a list, everything is accepted.
    scr::choice_list_state none;
    EXPECT_EQ(scr::match_choice(f, nullptr, none), 1);
}

// A shown field window of an evicted screen is let go of without painting:
// the next screen's load leaves the screen as it is.
TEST_F(ChoiceList, LoadingOverShownWindowsPaintsNothing) {
    dsc(101, "H,1,1,,0,2,1,10,78\nF,3,20,8,4\nF,4,20,4,4\n");
    kit::kit_window_show(l[0].window);
    kit::kit_window_show(l[1].window);
    scr::choice_list_state st;
    scr::open_choice_list(cw(0), st);
    for (int r = 0; r < 25; ++r) kit::kit_window_write_at(kit::kit_whole_screen(), r, 0, std::string(80, '#').c_str());
    ASSERT_EQ(load(101, 1).result, scr::SCREEN_LOADED);
    ASSERT_EQ(scr::drop_screen(100, 1), 1);
    ASSERT_EQ(load(101, 1).result, scr::SCREEN_CACHED);
    dsc(102, "H,1,1,,0,2,1,10,78\nF,3,20,8,4\nF,4,20,4,4\n");
    ASSERT_EQ(load(102, 1).result, scr::SCREEN_LOADED);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(row(r, 0, 80), std::string(80, '#')) << r;
}

}  // namespace
