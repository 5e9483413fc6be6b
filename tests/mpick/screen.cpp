// The selection screen on the headless backend: paging, cursor moves, the
// page line, choices by mode, beeps and help.
#include "mpick/screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dos/drives.h"
#include "kit/kit.h"
#include "mpick/variants.h"
#include "screenlib/colors.h"
#include "screenlib/help.h"
#include "screenlib/keyline.h"
#include "screenlib/messages.h"
#include "screenlib/state.h"
#include "tests/screenlib/snapshot.h"

namespace {

using mpick::AllmodEntry;
using mpick::AllmodList;

// Attribute bytes of the codes by default.
constexpr int ITEM = 0x02, ITEM_CURSOR = 0x20, CHOSEN = 0x0A, CHOSEN_CURSOR = 0x2A;
constexpr int TEXT = 0x03, VALUE = 0x0B;

// Nanoseconds, at namespace scope because the clock functions given in SetUp capture nothing.
// Tests read it to see whether a beep has waited.
int64_t g_clock_ns = 0;

// Item i is module file "1iiii.MHD" (its text "1iiii").
AllmodList numbered(int count) {
    // Five digits for each name up to 33,000 items, the largest list used here, so the text on
    // screen is the whole module name and ascending order equals item order.
    AllmodList list;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%05d.MHD", 10000 + i);
        list.push_back({"D:\\PROJ", name, 0});
    }
    return list;
}

// Must stay in step with the names made by numbered().
std::string text_of(int i) { return std::to_string(10000 + i); }

// The text of cells of a logged row (UTF-8, so counted in characters).
std::string cells(const snapshot::Screen& s, int row, int col, int len) {
    // Steps over one lead byte and then its continuation bytes, those with the top bits 10. The
    // border stroke "│" has three bytes but counts as one column. Both skips stop at the end of
    // the row, so a short row gives a shorter text instead of an exception.
    const std::string& t = s.text[static_cast<size_t>(row)];
    size_t at = 0;
    auto skip = [&](int n) {
        for (; n > 0 && at < t.size(); --n) {
            ++at;
            while (at < t.size() && (static_cast<unsigned char>(t[at]) & 0xC0) == 0x80) ++at;
        }
    };
    skip(col);
    size_t from = at;
    skip(len);
    return t.substr(from, at - from);
}

// Screen place of an item's first character.
int row_of(int k) { return 2 + k % 21; }
// Items run down 21 rows, then across ten columns seven apart: 210 to a page. Item 232 is the 22nd
// after the page start, counted from 0, so it stands in row 2 + 232 % 21 = 3 and column 4 + 7 *
// (11 % 10) = 11.
int col_of(int k) { return 4 + 7 * ((k / 21) % 10); }

class SelectionScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Beeps wait their ticks on a clock that moves only when slept on.
        mpick::set_tick_clock({[] { return g_clock_ns; }, [](int64_t ns) { g_clock_ns += ns; }});
    }
    // Takes the test clock away again, so tests outside this fixture do not wait on a clock that
    // nobody moves.
    void TearDown() override { mpick::set_tick_clock({}); }

    // Starts a key script, resets the library, installs the program's variants and runs the
    // selection. Gives the result of select_modules: 1 after Esc or for an empty list, 0 after
    // F10. The root is not cleared here, so a second run in one test needs fresh_root() first if
    // it looks at the tree.
    int run(const std::string& keys, AllmodList& list) {
        kit::kit_test_start(keys);
        scr::reset_library();
        mpick::use_library_variants();
        // The window covers rows 1 to 23. Its border leaves rows 2 to 22 for the items, while row
        // 0 keeps the caption and row 24 the key and page line.
        kit::kit_window_define(window, 1, 0, 23, 80, 43, &kit::KIT_BORDER_SINGLE);
        window.border_attr = 42;
        kit::kit_window_show(window);
        return mpick::select_modules(nullptr, list, root, "D:\\PROJ", window);
    }
    snapshot::Log log() { return snapshot::parse(kit::kit_test_log()); }
    // The screen before the last key (every script here ends in Esc).
    snapshot::Screen last() {
        // A screen is logged at each key read, before the key acts. The last one therefore shows
        // the effect of all keys but the final Esc; there must have been at least one read.
        snapshot::Log l = log();
        return l.screens.back();
    }

    kit::KitWindow window;
    mpick::ModuleNode root;
    // Makes the root an empty node again by dropping both subtrees and clearing its own name and
    // directory.
    void fresh_root() {
        root.left.reset();
        root.right.reset();
        root.module_name.clear();
        root.directory.clear();
    }
};

// A list length, the keys pressed from item 0 on, and where the cursor and the page line must then
// be.
struct PagingCase {
    int count;
    const char* keys;
    int cursor;        // item under the cursor afterwards
    const char* page;  // the page line
};

TEST_F(SelectionScreen, CursorAndPaging) {
    // The lengths lie around the limits: 21 fills a column, 210 a page, and one more starts the
    // next. Tab and ShiftTab cross from page to page, while the arrow keys stop at the page's
    // edges: ten times Right ends at 9 * 21 = 189. PgDn adds 210 but goes no further than the last
    // item, and on the last page it does nothing: in the 450 case the third PgDn stays at 420,
    // Down gives 421 and PgUp 211.
    const PagingCase cases[] = {
        {1, "End PgDn PgUp Tab Down Right Left Up ShiftTab", 0, "Page  1 of  1"},
        {21, "End", 20, "Page  1 of  1"},
        {210, "Down Down Up", 1, "Page  1 of  1"},
        {210, "Up Left ShiftTab", 0, "Page  1 of  1"},      // the page's top left
        {210, "End Down Right Tab", 209, "Page  1 of  1"},  // bottom right, last item
        {210, "PgDn PgUp", 0, "Page  1 of  1"},
        {210, "Right Right Right Right Right Right Right Right Right Right", 189, "Page  1 of  1"},
        {210,
         "Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down "
         "Down Down Down Down",
         20, "Page  1 of  1"},  // a column's last row
        {211, "PgDn", 210, "Page  2 of  2"},
        {211, "Down Down Right PgDn", 210, "Page  2 of  2"},  // at most the new last
        {211, "PgDn PgUp", 0, "Page  1 of  2"},
        {211, "End Down Left Right Tab", 210, "Page  2 of  2"},  // the list's last item
        {211, "End ShiftTab", 209, "Page  1 of  2"},
        {211, "End ShiftTab Tab", 210, "Page  2 of  2"},
        {211, "End Home", 0, "Page  1 of  2"},
        {22, "End Down", 21, "Page  1 of  1"},  // last item, top of a column
        {450, "End", 449, "Page  3 of  3"},
        {450, "End Home", 0, "Page  1 of  3"},
        {450, "PgDn PgDn PgDn Down PgUp", 211, "Page  2 of  3"},
        {450, "PgDn Right Right Right PgDn", 449, "Page  3 of  3"},  // 273 + 210 is past the last
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + ": " + c.keys);
        AllmodList list = numbered(c.count);
        // The fixture's root is shared by all cases of the loop, so each starts from an empty one.
        fresh_root();
        EXPECT_EQ(run(std::string(c.keys) + " Esc", list), 1);
        snapshot::Screen s = last();
        EXPECT_EQ(cells(s, 24, 60, 13), c.page);
        // The page line has 13 characters from column 60; the seven cells left to the screen's
        // edge must be blank.
        EXPECT_EQ(cells(s, 24, 73, 7), std::string(7, ' '));
        EXPECT_EQ(s.cursor_row, row_of(c.cursor));
        EXPECT_EQ(s.cursor_col, col_of(c.cursor));
        EXPECT_EQ(cells(s, row_of(c.cursor), col_of(c.cursor), 5), text_of(c.cursor));
        // The highlight covers the five characters of the name, not the full seven of the column.
        EXPECT_EQ(snapshot::attrs(s, row_of(c.cursor), col_of(c.cursor), 5), std::vector<int>(5, ITEM_CURSOR));
        // Exactly one item has the cursor attribute.
        int cursors = 0;
        // Counts over the inside of the border, so a highlight left behind at an earlier cursor
        // place would make more than five cells.
        for (int r = 2; r < 23; ++r)
            for (int x = 1; x < 79; ++x) cursors += s.attr[r][x] == ITEM_CURSOR;
        EXPECT_EQ(cursors, 5);
        // A page that is not full stands on a cleared window.
        int page = (c.cursor) / 210, first = page * 210, last_item = std::min(first + 209, c.count - 1);
        // A full page has last_item - first = 209 and no free place to look at. With 450 items
        // page 3 runs from 420 to 449, so the place of item 450, row 11 and column 11, must be
        // blank and in the window's own colour: nothing of the page before may show through.
        if (last_item - first < 209) {
            EXPECT_EQ(cells(s, row_of(last_item + 1), col_of(last_item + 1), 5), "     ");
            EXPECT_EQ(s.attr[row_of(last_item + 1)][col_of(last_item + 1)], TEXT);
        }
        EXPECT_EQ(cells(s, row_of(last_item), col_of(last_item), 5), text_of(last_item));
    }
}

// Past 32,767 items the counts still page: the last item is on page 158.
TEST_F(SelectionScreen, ListsLongerThanASixteenBitCount) {
    // 33,000 items at 210 to a page are 157 full pages and one of 30.
    AllmodList list = numbered(33000);
    run("End PgUp Tab Esc", list);
    snapshot::Log l = log();
    ASSERT_EQ(l.screens.size(), 4u);
    EXPECT_EQ(cells(l.screens[1], 24, 60, 20), "Page 158 of 158     ");
    EXPECT_EQ(cells(l.screens[1], row_of(32999), col_of(32999), 5), "42999");
    EXPECT_EQ(cells(l.screens[2], 24, 60, 20), "Page 157 of 158     ");
    // PgUp takes 210 from item 32999, which gives 32789, the last but 60 of page 157's range; Tab
    // then goes to 32790, whose text is 42790.
    EXPECT_EQ(l.screens[2].cursor_row, row_of(32999 - 210));
    EXPECT_EQ(cells(l.screens[3], row_of(32999 - 209), col_of(32999 - 209), 5), "42790");
    EXPECT_EQ(l.screens[3].cursor_col, col_of(32999 - 209));
}

TEST_F(SelectionScreen, CaptionPageLineAndModeWords) {
    AllmodList list = numbered(3);
    // The screen at index i was logged before key i acted, so the words trail the keys by one: F1
    // sets JOB, F2 RING, F4 MODULE and F3 PCU.
    run("F1 F2 F4 F3 Esc", list);
    snapshot::Log l = log();
    ASSERT_EQ(l.screens.size(), 5u);
    // Padded to six characters, since a shorter word must also wipe out the rest of a longer one,
    // as when PCU follows MODULE.
    const char* words[] = {"MODULE", "JOB   ", "RING  ", "MODULE", "PCU   "};
    for (size_t i = 0; i < 5; ++i) {
        const snapshot::Screen& s = l.screens[i];
        EXPECT_EQ(cells(s, 0, 55, 15), "  Selection by ");
        EXPECT_EQ(cells(s, 0, 70, 6), words[i]) << i;
        EXPECT_EQ(snapshot::attrs(s, 0, 55, 15), std::vector<int>(15, TEXT));
        EXPECT_EQ(s.attr[0][70], VALUE);
    }
    const snapshot::Screen& s = l.screens[0];
    // Only the two-character numbers have the value colour: five cells of "Page ", two of number,
    // four of " of ", two of number.
    EXPECT_EQ(snapshot::attrs(s, 24, 60, 13),
              (std::vector<int>{TEXT, TEXT, TEXT, TEXT, TEXT, VALUE, VALUE, TEXT, TEXT, TEXT, TEXT, VALUE, VALUE}));
    // The items stand three columns in, seven apart, nothing between them.
    EXPECT_EQ(cells(s, 2, 1, 12), "   10000    ");
    EXPECT_EQ(cells(s, 3, 4, 5), "10001");
}

TEST_F(SelectionScreen, ModuleModeEnterChoosesAndMovesOn) {
    AllmodList list = numbered(3);
    // The two Enters choose items 0 and 1 and bring the cursor to item 2, where Down can go no
    // further. The third Enter chooses item 2, and ShiftTab goes back to item 1. With the first
    // screen that makes six.
    EXPECT_EQ(run("Enter Enter Down Enter ShiftTab Esc", list), 1);
    snapshot::Log l = log();
    ASSERT_EQ(l.screens.size(), 6u);
    const snapshot::Screen& after = l.screens[3];  // two chosen, cursor on the last one
    EXPECT_EQ(after.attr[row_of(0)][col_of(0)], CHOSEN);
    EXPECT_EQ(after.attr[row_of(1)][col_of(1)], CHOSEN);
    EXPECT_EQ(after.attr[row_of(2)][col_of(2)], ITEM_CURSOR);
    // Enter on the last item: it is flipped and the cursor stays.
    const snapshot::Screen& end = l.screens[4];
    EXPECT_EQ(end.attr[row_of(2)][col_of(2)], CHOSEN_CURSOR);
    EXPECT_EQ(end.cursor_row, row_of(2));
    EXPECT_EQ(l.screens[5].attr[row_of(1)][col_of(1)], CHOSEN_CURSOR);
    // The flags stay set in the caller's list after Esc; only the tree is left empty.
    EXPECT_EQ(list[0].selected + list[1].selected + list[2].selected, 3);
    EXPECT_TRUE(root.empty()) << "Esc inserts nothing";
}

TEST_F(SelectionScreen, F10BuildsTheTreeOfTheChosen) {
    AllmodList list = numbered(5);
    // Tab goes to item 1, Enter chooses it and moves to 2, Tab goes to 3, and Enter chooses that.
    // The tree takes them in list order, so 10001 is the root and 10003 its right child.
    EXPECT_EQ(run("Tab Enter Tab Enter F10", list), 0);
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.module_name, "10001");
    ASSERT_TRUE(root.right);
    EXPECT_EQ(root.right->module_name, "10003");

    AllmodList none = numbered(2);
    fresh_root();
    // F10 gives 0 even when nothing is chosen, so a caller has to look at root.empty() to know
    // whether there is anything to work on.
    EXPECT_EQ(run("F10", none), 0);
    EXPECT_TRUE(root.empty());

    AllmodList empty;
    EXPECT_EQ(run("", empty), 1);
    EXPECT_TRUE(log().screens.empty()) << "no key is read";
}

TEST_F(SelectionScreen, GroupModesRedrawTheWholePageAndOtherPages) {
    AllmodList list = numbered(211);
    // All 211 items belong to one group in JOB mode. The first Enter therefore chooses item 210
    // too, although page 2 has not been drawn yet, and the Enter on page 2 clears page 1 again.
    run("F1 Enter PgDn Enter Esc", list);
    snapshot::Log l = log();
    const snapshot::Screen& job = l.screens[2];  // everything chosen
    // In a group mode Enter leaves the cursor where it is, unlike MODULE mode, which moves it on.
    EXPECT_EQ(job.attr[row_of(0)][col_of(0)], CHOSEN_CURSOR);
    EXPECT_EQ(job.attr[row_of(209)][col_of(209)], CHOSEN);
    const snapshot::Screen& page2 = l.screens[3];
    EXPECT_EQ(page2.attr[row_of(210)][col_of(210)], CHOSEN_CURSOR) << "the entry on page 2 was flipped too";
    for (const AllmodEntry& e : list) EXPECT_EQ(e.selected, 0) << "a second Enter gives the old state back";
}

TEST_F(SelectionScreen, TextsOfLongNamesStayInTheirColumn) {
    // Two names and 21 fillers are items 0 to 22, so the next one pushed is item 23.
    AllmodList list = {{"D:\\P", "ABCDEFGH.MHD", 0}, {"D:\\P", "X.MHD", 0}};
    for (int i = 0; i < 21; ++i) list.push_back({"D:\\P", "Y" + std::to_string(i) + ".MHD", 0});
    list.push_back({"D:\\P", "RIGHT.MHD", 0});  // item 23: row 2 of column 1
    list[21] = {"D:\\P", "NEXT.MHD", 0};        // item 21: top of column 1
    run("Esc", list);
    snapshot::Screen s = last();
    // The eight-letter name is cut at the column's seven cells and NEXT follows at once; without
    // the cut its H would run into the next column.
    EXPECT_EQ(cells(s, 2, 4, 14), "ABCDEFGNEXT   ");
    // Shorter names are filled with blanks to the column's width.
    EXPECT_EQ(cells(s, 3, 4, 7), "X      ");
}

TEST_F(SelectionScreen, KeysOutsideTheTableOnlyBeep) {
    AllmodList list = numbered(3);
    run("\"a\" \"5\" F5 F9 Ins Del CtrlHome Esc", list);
    snapshot::Log l = log();
    // One tone for each of the seven keys; the closing Esc makes none.
    EXPECT_EQ(l.tones, 7);
    for (const snapshot::Screen& s : l.screens) {
        // Each screen is compared with the first, so a key that also moved the cursor or changed a
        // colour would be found.
        EXPECT_EQ(s.text, l.screens[0].text);
        EXPECT_EQ(s.attr, l.screens[0].attr);
    }
    int64_t before = g_clock_ns;
    EXPECT_GT(before, 0) << "each beep waited its ticks";

    // With sound off: silent, and no wait.
    kit::kit_test_start("\"a\" F5 Esc");
    // Written out instead of calling run(), which resets the library and goes straight on to the
    // selection, leaving no point at which sound could be switched off.
    scr::color_state().sound = 0;
    int64_t at = g_clock_ns;
    kit::kit_window_define(window, 1, 0, 23, 80, 43, &kit::KIT_BORDER_SINGLE);
    kit::kit_window_show(window);
    mpick::select_modules(nullptr, list, root, "", window);
    EXPECT_EQ(log().tones, 0);
    // The test clock has not moved, so a silent beep must not sleep for its ticks either.
    EXPECT_EQ(g_clock_ns, at);
}

TEST_F(SelectionScreen, HelpShowsAndLeavesTheScreenAsItWas) {
    dos::init_drives("", ".");
    AllmodList list = numbered(30);
    kit::kit_test_start("");
    scr::set_help_dir("C:\\QPT2");
    // Kept as an own string, because the resets in the loop come before the directory is set again
    // from it.
    std::string help_dir = scr::help_dir();
    for (const char* key : {"AltH", "AltK"}) {
        SCOPED_TRACE(key);
        AllmodList l30 = numbered(30);
        // run() resets the library; set the directory again after it.
        kit::kit_test_start(std::string("Down ") + key + " Esc Esc");
        // The same order as in run(), with the help directory set between the reset and the
        // selection.
        scr::reset_library();
        scr::set_help_dir(help_dir.c_str());
        mpick::use_library_variants();
        kit::kit_window_define(window, 1, 0, 23, 80, 43, &kit::KIT_BORDER_SINGLE);
        kit::kit_window_show(window);
        mpick::select_modules(nullptr, l30, root, "", window);
        snapshot::Log l = log();
        // Two Esc keys are needed: the first closes the help, the second ends the selection. The
        // screens are the start, after Down, with help, and after help.
        ASSERT_EQ(l.screens.size(), 4u);
        const snapshot::Screen& help = l.screens[2];
        // The help window in the bottom half, the list rows above it kept.
        EXPECT_EQ(cells(help, 2, 4, 5), "10000");
        EXPECT_NE(help.text, l.screens[1].text);
        EXPECT_EQ(l.tones, 0);
        // Down has moved the cursor off item 0 before the help opens, so text, colours and cursor
        // are compared for a place other than the one a fresh drawing would give.
        EXPECT_EQ(l.screens[3].text, l.screens[1].text);
        EXPECT_EQ(l.screens[3].attr, l.screens[1].attr);
        EXPECT_EQ(l.screens[3].cursor_row, l.screens[1].cursor_row);
        EXPECT_EQ(l.screens[3].cursor_col, l.screens[1].cursor_col);
    }
}

// One toggle on the start list below; flags are given for all items in order, not only for those
// that change.
struct ToggleCase {
    int mode;
    int key;                 // index of the key entry
    std::vector<int> after;  // selected flags after one toggle
};

TEST(ToggleMatching, EachModeFlipsItsGroup) {
    // Already chosen: item 1. Items 0 and 4 are the same file in two directories.
    const AllmodList start = {{"D:\\A", "21401.MHD", 0}, {"D:\\A", "21402.MHD", 1}, {"D:\\A", "21501.MHD", 0},
                              {"D:\\A", "31401.MHD", 0}, {"D:\\B", "21401.MHD", 0}, {"D:\\B", "2140.MHD", 0}};
    // JOB flips all six. RING with item 0 flips those beginning with 2 and leaves 31401 alone. PCU
    // with item 1 flips 21401, 21402 and 2140 but not 21501. MODULE flips equal names in every
    // directory. Item 1 starts chosen, so where its group is hit it goes to 0: the modes flip each
    // item and do not set the group to one value.
    const ToggleCase cases[] = {
        {mpick::MODE_JOB, 3, {1, 0, 1, 1, 1, 1}},    {mpick::MODE_RING, 0, {1, 0, 1, 0, 1, 1}},
        {mpick::MODE_RING, 3, {0, 1, 0, 1, 0, 0}},   {mpick::MODE_PCU, 1, {1, 0, 0, 0, 1, 1}},
        {mpick::MODE_PCU, 2, {0, 1, 1, 0, 0, 0}},    {mpick::MODE_MODULE, 4, {1, 1, 0, 0, 1, 0}},
        {mpick::MODE_MODULE, 5, {0, 1, 0, 0, 0, 1}},  // "2140.MHD" is no prefix of "21401.MHD"
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " key " + std::to_string(c.key));
        AllmodList list = start;
        mpick::toggle_matching(c.mode, list[static_cast<size_t>(c.key)], list);
        std::vector<int> flags;
        for (const AllmodEntry& e : list) flags.push_back(e.selected);
        EXPECT_EQ(flags, c.after);
        // A second toggle with the same key item must restore the start, including item 1, which
        // was chosen from the beginning.
        mpick::toggle_matching(c.mode, list[static_cast<size_t>(c.key)], list);
        for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].selected, start[i].selected) << i;
    }
}

TEST_F(SelectionScreen, ModuleModeFlipsBothDirectoriesButRedrawsTwoItems) {
    AllmodList list = {{"D:\\A", "21401.MHD", 0}, {"D:\\A", "21402.MHD", 0}, {"D:\\B", "21401.MHD", 0}};
    // Enter in MODULE mode draws only the item it leaves and the one it reaches. Item 2 has the
    // same name as item 0 and is flipped in the list, but its cells keep the old colour for now.
    run("Enter Esc", list);
    snapshot::Screen s = last();
    EXPECT_EQ(list[2].selected, 1);
    EXPECT_EQ(s.attr[row_of(0)][col_of(0)], CHOSEN);
    EXPECT_EQ(s.attr[row_of(1)][col_of(1)], ITEM_CURSOR);
    EXPECT_EQ(s.attr[row_of(2)][col_of(2)], ITEM) << "shown at the next full drawing";
}

// These functions share the whole-screen window's cursor and colour, so every step starts from
// where the one before left them.
TEST(WholeScreenWriters, PositionsBlanksAndRows) {
    kit::kit_test_start("");
    kit::KitWindow& w = kit::kit_whole_screen();
    mpick::put_cursor(5, 3);
    EXPECT_EQ(mpick::cursor_x(), 5);
    EXPECT_EQ(mpick::cursor_y(), 3);
    // Columns run from 0 to 79 and rows from 0 to 24. A call with either value outside is refused
    // as a whole: the valid 3 in the first and the valid 5 in the second are not taken over.
    mpick::put_cursor(80, 3);
    mpick::put_cursor(5, -1);
    mpick::put_cursor(-1, 25);
    EXPECT_EQ(w.cursor_col, 5);
    EXPECT_EQ(w.cursor_row, 3);

    // 51 with 0 and 43 with 128 are taken. A code of 300, or 7 as second argument, is refused and
    // leaves the colour set before.
    mpick::set_text_attr(51, 0);
    mpick::set_text_attr(300, 0);
    mpick::set_text_attr(44, 7);
    EXPECT_EQ(w.attr, 51);
    mpick::set_text_attr(43, 128);
    EXPECT_EQ(w.attr, 43);

    mpick::put_cursor(0, 3);
    mpick::put_string("ABCDEFGHIJ");
    mpick::put_cursor(2, 3);
    mpick::put_blanks(' ', 3);
    // Texts on the whole screen blank the rest of their row.
    EXPECT_EQ(kit::kit_screen_row_text(3).substr(0, 10), "AB        ");
    EXPECT_EQ(w.cursor_col, 2) << "the text position is put back";
    // A zero character or a count of zero writes nothing and leaves the position at column 2,
    // where the number comes next. In a width of 3 it is set to the right, so 7 lands in column 4.
    mpick::put_blanks(0, 3);
    mpick::put_blanks(' ', 0);
    mpick::put_number(7, 3);
    EXPECT_EQ(kit::kit_screen_row_text(3).substr(0, 6), "AB  7 ") << "and the rest of the row is blanked";
    mpick::put_cursor(0, 5);
    mpick::put_string("ROW FIVE");
    mpick::put_cursor(0, 6);
    mpick::put_string("ROW SIX");
    // Clears its own row only, and leaves the cursor at the start of that row, not at row 6 where
    // it was.
    mpick::clear_row(5);
    EXPECT_EQ(kit::kit_screen_row_text(5), std::string(80, ' '));
    EXPECT_EQ(kit::kit_screen_row_text(6).substr(0, 7), "ROW SIX");
    EXPECT_EQ(mpick::cursor_x(), 0);
    EXPECT_EQ(mpick::cursor_y(), 5);
    mpick::put_cursor(77, 6);
    // From column 77 only the row's last three cells are cleared: the text at its start stays, and
    // the row below reads blank.
    mpick::clear_to_row_end();
    EXPECT_EQ(kit::kit_screen_row_text(6).substr(0, 7), "ROW SIX");
    EXPECT_EQ(kit::kit_screen_row_text(7), std::string(80, ' '));
}

}  // namespace
