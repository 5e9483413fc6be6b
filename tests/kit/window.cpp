// Windows on the virtual screen: show and hide with and without save-under,
// writes through covering windows, clipping, borders, options.
#include <gtest/gtest.h>

#include "kit/kit.h"

using namespace kit;

namespace {

std::string row(int r) { return kit_screen_row_text(r); }

class Window : public ::testing::Test {
protected:
    void SetUp() override { kit_test_start(); }
};

}  // namespace

TEST_F(Window, ShowClearsInsideAndDrawsBorderHideRestores) {
    kit_window_write_at(kit_whole_screen(), 2, 0, "0123456789");
    KitWindow w;
    ASSERT_EQ(kit_window_define(w, 1, 2, 4, 5, 43, &KIT_BORDER_SINGLE), 1);
    EXPECT_EQ(w.first_row, 2);
    EXPECT_EQ(w.last_col, 5);
    w.border_attr = 42;
    ASSERT_EQ(kit_window_show(w), 1);
    EXPECT_EQ(row(1).substr(0, 8), "  \xDA\xC4\xC4\xC4\xBF ");
    EXPECT_EQ(row(2).substr(0, 10),
              "01\xB3   \xB3"
              "789");
    EXPECT_EQ(row(4).substr(2, 5), "\xC0\xC4\xC4\xC4\xD9");
    EXPECT_EQ(kit_screen_attr(1, 2), kit_attribute_byte(42));
    EXPECT_EQ(kit_screen_attr(2, 3), kit_attribute_byte(43));
    ASSERT_EQ(kit_window_hide(w), 1);
    EXPECT_EQ(row(2).substr(0, 10), "0123456789");
    EXPECT_EQ(kit_screen_attr(2, 3), 0x07);
    EXPECT_EQ(kit_window_hide(w), 0);  // not shown any more
}

TEST_F(Window, StackedWindowsHiddenOutOfOrderLeaveTheirOwnSavedCells) {
    kit_window_write_at(kit_whole_screen(), 0, 0, "ABCDEFGH");
    KitWindow a, b;
    kit_window_define(a, 0, 0, 1, 4, 43, nullptr);
    kit_window_define(b, 0, 2, 1, 4, 44, nullptr);
    kit_window_show(a);
    kit_window_puts(a, "aaaa");
    kit_window_show(b);
    kit_window_puts(b, "bbbb");
    EXPECT_EQ(row(0).substr(0, 8), "aabbbbGH");
    // a goes first although b covers part of it: a puts back what it saw,
    // which over columns 2-3 overwrites b (a copy is a copy, not a layer).
    kit_window_hide(a);
    EXPECT_EQ(row(0).substr(0, 8), "ABCDbbGH");
    kit_window_hide(b);
    EXPECT_EQ(row(0).substr(0, 8), "ABaaEFGH");

    // In order (b then a) everything comes back.
    kit_window_show(a);
    kit_window_puts(a, "xxxx");
    kit_window_show(b);
    kit_window_hide(b);
    kit_window_hide(a);
    EXPECT_EQ(row(0).substr(0, 8), "ABaaEFGH");
}

TEST_F(Window, WithoutSaveUnderHideBlanksInAttributeZero) {
    kit_window_write_at(kit_whole_screen(), 3, 0, "XXXXXX");
    KitWindow w;
    kit_window_define(w, 3, 1, 1, 3, 43, nullptr);
    w.options &= ~KIT_WOPT_SAVE_UNDER;
    kit_window_show(w);
    kit_window_puts(w, "abc");
    kit_window_hide(w);
    EXPECT_EQ(row(3).substr(0, 6), "X   XX");
    EXPECT_EQ(kit_screen_attr(3, 1), kit_attribute_byte(0));
}

TEST_F(Window, WritesReachTheScreenThroughCoveringWindows) {
    KitWindow under, over;
    kit_window_define(under, 5, 0, 1, 20, 46, nullptr);
    kit_window_define(over, 5, 5, 1, 5, 45, nullptr);
    kit_window_show(under);
    kit_window_show(over);
    kit_window_write_at(under, 0, 0, "under-window-text");
    EXPECT_EQ(row(5).substr(0, 17), "under-window-text");
    // Hiding the covering window brings back what it saved, not the new text.
    kit_window_hide(over);
    EXPECT_EQ(row(5).substr(0, 17), "under     ow-text");
}

TEST_F(Window, PaintThroughAWindowNeverShown) {
    kit_window_write_at(kit_whole_screen(), 24, 0, "Alt-H Help");
    KitWindow bar;
    kit_window_define(bar, 24, 0, 1, 1, 43, nullptr);
    bar.last_col = bar.first_col + 5;
    kit_window_goto(bar, 24, 0);
    ASSERT_EQ(kit_paint_attribute(bar, 44, -3), 1);
    EXPECT_FALSE(bar.shown);
    for (int c = 0; c <= 5; ++c) EXPECT_EQ(kit_screen_attr(24, c), kit_attribute_byte(44)) << c;
    EXPECT_EQ(kit_screen_attr(24, 6), 0x07);
    EXPECT_EQ(row(24).substr(0, 10), "Alt-H Help");
    EXPECT_EQ(kit_paint_attribute(bar, 44, -7), 0);
}

TEST_F(Window, PaintCounts) {
    KitWindow w;
    kit_window_define(w, 10, 10, 3, 4, 43, nullptr);
    struct Case {
        int row, col, count;
        std::vector<std::pair<int, int>> painted;
    };
    const Case cases[] = {
        {0, 2, 3, {{10, 12}, {10, 13}, {11, 10}}},   // on into the next row
        {1, 1, -1, {{11, 11}, {11, 12}, {11, 13}}},  // to the row's end
        {1, 2, -2, {{11, 12}, {12, 12}}},            // to the column's end
        {2, 2, -3, {{12, 12}, {12, 13}}},            // to the window's end
    };
    for (const Case& c : cases) {
        kit_test_start();
        kit_window_define(w, 10, 10, 3, 4, 43, nullptr);
        kit_cursor_set(w, c.row, c.col);
        kit_paint_attribute(w, 49, c.count);
        int n = 0;
        for (int r = 9; r < 14; ++r)
            for (int col = 9; col < 15; ++col)
                if (kit_screen_attr(r, col) == kit_attribute_byte(49)) ++n;
        EXPECT_EQ(n, static_cast<int>(c.painted.size())) << c.count;
        for (auto [r, col] : c.painted) EXPECT_EQ(kit_screen_attr(r, col), kit_attribute_byte(49));
    }
}

TEST_F(Window, ClippedAtTheScreenEdge) {
    KitWindow q;
    ASSERT_EQ(kit_window_define(q, 24, 1, 1, 80, 45, nullptr), 1);
    EXPECT_EQ(q.last_col, 79);
    kit_window_show(q);
    kit_window_puts(q, std::string(100, 'q').c_str());
    EXPECT_EQ(row(24), " " + std::string(79, 'q'));

    KitWindow b;  // a bordered window hanging over the bottom right corner
    ASSERT_EQ(kit_window_define(b, 23, 77, 4, 6, 43, &KIT_BORDER_DOUBLE), 1);
    kit_window_show(b);
    EXPECT_EQ(kit_screen_char(23, 77), 0xC9);
    EXPECT_EQ(kit_screen_char(24, 77), 0xBA);
    kit_window_write_at(b, 0, 0, "zzzzzz");
    EXPECT_EQ(row(24).substr(78), "zz");
    kit_window_hide(b);
    EXPECT_EQ(row(24).substr(77), "qqq");

    KitWindow off;
    EXPECT_EQ(kit_window_define(off, 30, 0, 1, 5, 43, nullptr), 0);
    EXPECT_EQ(kit_window_show(off), 0);
}

TEST_F(Window, PutsOptions) {
    KitWindow w;
    kit_window_define(w, 0, 0, 2, 10, 43, nullptr);
    kit_window_write_at(w, 0, 0, "##########");
    kit_window_write_at(w, 1, 0, "##########");

    // Defaults: advance, wrap, blank the rest of the row behind the text.
    kit_cursor_set(w, 0, 2);
    kit_window_puts(w, "ab");
    EXPECT_EQ(row(0).substr(0, 10), "##ab      ");
    EXPECT_EQ(w.cursor_col, 4);
    kit_window_puts(w, "cdefghij");
    EXPECT_EQ(row(0).substr(0, 10), "##abcdefgh");
    EXPECT_EQ(row(1).substr(0, 10), "ij        ");

    // With option 2 a line feed blanks the rest of its row; the row it
    // leads to is only blanked behind the text written there.
    kit_window_write_at(w, 0, 0, "##########");
    kit_window_write_at(w, 1, 0, "##########");
    kit_cursor_set(w, 0, 3);
    kit_window_puts(w, "x\n");
    EXPECT_EQ(row(0).substr(0, 10), "###x      ");
    EXPECT_EQ(row(1).substr(0, 10), "##########");
    EXPECT_EQ(w.cursor_row * 100 + w.cursor_col, 100);

    // Without option 2 a line feed blanks nothing.
    kit_window_write_at(w, 0, 0, "##########");
    kit_window_write_at(w, 1, 0, "ij        ");
    w.options &= ~KIT_WOPT_CLEAR_EOL;
    kit_cursor_set(w, 0, 0);
    kit_window_puts(w, "x\ny");
    EXPECT_EQ(row(0).substr(0, 10), "x#########");
    EXPECT_EQ(row(1).substr(0, 10), "yj        ");
    EXPECT_EQ(w.cursor_row, 1);

    // Without advance the cursor stays; without wrap the text is cut.
    w.options &= ~(KIT_WOPT_ADVANCE | KIT_WOPT_WRAP);
    kit_cursor_set(w, 1, 8);
    kit_window_puts(w, "KLMN");
    EXPECT_EQ(row(1).substr(0, 10), "yj      KL");
    EXPECT_EQ(w.cursor_col, 8);

    // Nothing is written below the last row.
    w.options |= KIT_WOPT_ADVANCE | KIT_WOPT_WRAP;
    kit_cursor_set(w, 1, 9);
    kit_window_puts(w, "PQRS");
    EXPECT_EQ(row(1).substr(0, 10), "yj      KP");
    EXPECT_EQ(row(2).substr(0, 3), "   ");
}

TEST_F(Window, CursorFollowsOnlyWithItsOption) {
    KitWindow w;
    kit_window_define(w, 3, 10, 1, 20, 43, nullptr);
    kit_screen_cursor_move(0, 0);
    kit_window_puts(w, "abc");
    int r, c;
    kit_screen_cursor_get(r, c);
    EXPECT_EQ(r * 100 + c, 0);
    w.options |= KIT_WOPT_CURSOR_FOLLOWS;
    kit_window_puts(w, "de");
    kit_screen_cursor_get(r, c);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(c, 15);
}

TEST_F(Window, OuterCoordinatesReachTheBorderRow) {
    KitWindow w;
    kit_window_define(w, 6, 1, 18, 78, 46, &KIT_BORDER_SINGLE);
    kit_window_show(w);
    kit_cursor_set(w, 2, 3);
    kit_window_coords(w, 0xFF7F, -1);
    kit_window_write_at(w, 0, 3, "5 directories");
    kit_window_coords(w, 0x80, 0);
    EXPECT_EQ(row(6).substr(1, 18),
              "\xDA\xC4\xC4"
              "5 directories\xC4\xC4");
    EXPECT_EQ(kit_screen_char(6, 78), 0xBF);
    EXPECT_EQ(w.cursor_row, 2);
    kit_window_write_at(w, 0, 0, "in");
    EXPECT_EQ(row(7).substr(1, 3), "\xB3in");
}

TEST_F(Window, TitleScrollFillAndSaveArea) {
    KitWindow w;
    kit_window_define(w, 0, 0, 5, 10, 43, &KIT_BORDER_SINGLE);
    kit_window_set_title(w, "Hi");
    kit_window_show(w);
    EXPECT_EQ(row(0).substr(0, 10), "\xDA\xC4\xC4\xC4Hi\xC4\xC4\xC4\xBF");
    kit_window_write_at(w, 0, 0, "11");
    kit_window_write_at(w, 1, 0, "22");
    kit_window_write_at(w, 2, 0, "33");
    auto saved = kit_save_screen_area(w);
    kit_window_scroll(w, 1, 2);  // down
    EXPECT_EQ(row(1).substr(1, 2), "  ");
    EXPECT_EQ(row(2).substr(1, 2), "11");
    EXPECT_EQ(row(3).substr(1, 2), "22");
    kit_window_scroll(w, 2, 3);  // up
    EXPECT_EQ(row(1).substr(1, 2), "22");
    kit_fill_row(w, 2, 1, 177, 47, -1, 6);
    EXPECT_EQ(row(3).substr(1, 9), " \xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB3");
    EXPECT_EQ(kit_screen_attr(3, 2), kit_attribute_byte(47));
    kit_fill_column(w, 0, 7, '*', 0, -1, 4);  // characters only
    EXPECT_EQ(kit_screen_char(1, 8), '*');
    EXPECT_EQ(kit_screen_char(3, 8), '*');
    EXPECT_EQ(kit_screen_attr(1, 8), kit_attribute_byte(43));
    EXPECT_EQ(kit_screen_attr(3, 8), kit_attribute_byte(47));
    kit_clear_screen();
    EXPECT_EQ(row(1), std::string(80, ' '));
    kit_restore_screen_area(*saved);
    EXPECT_EQ(row(1).substr(0, 4),
              "\xB3"
              "11 ");
    EXPECT_EQ(row(3).substr(0, 4),
              "\xB3"
              "33 ");
}

TEST_F(Window, FailedShowWithSaveUnderAndRetryWithout) {
    KitWindow w;
    kit_window_define(w, 24, 1, 1, 79, 45, nullptr);
    kit_test_fail_shows(1);
    EXPECT_EQ(kit_window_show(w), 0);
    EXPECT_FALSE(w.shown);
    kit_test_fail_shows(1);
    w.options &= ~KIT_WOPT_SAVE_UNDER;
    EXPECT_EQ(kit_window_show(w), 1);
}

TEST_F(Window, PlaceMovesAShownWindow) {
    kit_window_write_at(kit_whole_screen(), 4, 0, "abcdef");
    KitWindow* t = kit_window_new(4, 1, 1, 1, 46, nullptr);
    ASSERT_NE(t, nullptr);
    kit_window_show(*t);
    kit_window_place(*t, 4, 3, 1, 2);
    EXPECT_EQ(row(4).substr(0, 6), "abc  f");
    kit_window_free(t);
    EXPECT_EQ(row(4).substr(0, 6), "abcdef");
    EXPECT_EQ(kit_window_new(40, 0, 1, 1, 0, nullptr), nullptr);
}

// Window records reused while shown, as the screen runner's page records,
// the print queue's menu window and the viewer's frames are: released, the
// old place keeps what is on the screen; a window shown again in its place
// still puts back what lay under it first.
TEST_F(Window, ReleasedWindowReusedInItsPlaceKeepsWhatLayUnderItFirst) {
    kit_window_write_at(kit_whole_screen(), 3, 0, "background");
    KitWindow menu;
    kit_window_define(menu, 2, 0, 3, 6, 43, &KIT_BORDER_SINGLE);
    kit_window_show(menu);
    kit_window_write_at(menu, 0, 0, "ONE");
    kit_window_release(menu);
    EXPECT_FALSE(menu.shown);
    kit_window_define(menu, 2, 0, 3, 6, 43, &KIT_BORDER_SINGLE);
    EXPECT_EQ(row(3).substr(0, 10), "\xB3ONE \xB3ound");  // defining painted nothing
    kit_window_show(menu);
    kit_window_write_at(menu, 0, 0, "TWO");
    EXPECT_EQ(row(3).substr(0, 10), "\xB3TWO \xB3ound");
    kit_window_hide(menu);
    EXPECT_EQ(row(3).substr(0, 10), "background");
}

TEST_F(Window, ReleasedWindowShownElsewhereLeavesItsOldPlace) {
    kit_window_write_at(kit_whole_screen(), 1, 0, "under one");
    kit_window_write_at(kit_whole_screen(), 6, 0, "under two");
    // A page record without save-under (hiding would blank its place) and
    // a frame with it: both let go of and defined over another place.
    for (unsigned options : {KIT_WOPT_DEFAULT & ~KIT_WOPT_SAVE_UNDER, KIT_WOPT_DEFAULT}) {
        SCOPED_TRACE(options);
        KitWindow page;
        kit_window_define(page, 0, 0, 3, 5, 43, &KIT_BORDER_DOUBLE);
        page.options = options;
        kit_window_show(page);
        kit_window_write_at(page, 0, 0, "P1");
        std::string first_place = row(1);
        kit_window_release(page);
        kit_window_define(page, 5, 0, 3, 5, 43, &KIT_BORDER_DOUBLE);
        page.options = options;
        EXPECT_EQ(row(1), first_place);
        kit_window_show(page);
        kit_window_write_at(page, 0, 0, "P6");
        EXPECT_EQ(row(1), first_place);
        kit_window_hide(page);
        EXPECT_EQ(row(1), first_place);
        if (options & KIT_WOPT_SAVE_UNDER)
            EXPECT_EQ(row(6).substr(0, 9), "under two");
        else
            EXPECT_EQ(row(6).substr(0, 9), "      two");
        kit_window_write_at(kit_whole_screen(), 1, 0, "under one");
        kit_window_write_at(kit_whole_screen(), 6, 0, "under two");
    }
}
