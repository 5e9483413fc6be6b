/*
 * Checks the key help line on the bottom row of the screen and the titles written into a window's
 * top border. Both fixtures start a headless kit with no keys, call the library and read
 * characters and attributes straight from the kit's screen. The key line takes comma-separated
 * text in which keys and labels alternate, and returns how many of these tokens it placed.
 */
#include "screenlib/keyline.h"
#include "screenlib/state.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"

namespace {

constexpr int TXT = 0x03;  // attribute byte of code 43 by default
constexpr int CMD = 0x04;  // code 44

// The library is reset for each test, so no key line from an earlier one is still up.
class KeyLine : public ::testing::Test {
protected:
    void SetUp() override {
        kit::kit_test_start("");
        scr::reset_library();
    }
    std::string row(int r) { return kit::kit_screen_row_text(r); }
    // The attribute bytes of the bottom row as a string of 'T', 'C' and '?'.
    std::string colours() {
        std::string out;
        for (int c = 0; c < 80; ++c) {
            int a = kit::kit_screen_attr(24, c);
            out += a == TXT ? 'T' : a == CMD ? 'C' : '?';
        }
        return out;
    }
};

// A key is followed by one blank in the key's colour, a label by two blanks in the label's. "Alt-H
// " gives six C, "Help  " six T, "F8 " three C, and the last label with the blank rest of the row
// 65 T.
TEST_F(KeyLine, KeysHighlightedLabelsPlain) {
    EXPECT_EQ(scr::key_help_line("Alt-H,Help,F8,Choice Help"), 4);
    EXPECT_EQ(row(24), "Alt-H Help  F8 Choice Help" + std::string(54, ' '));
    EXPECT_EQ(colours(),
              "CCCCCC"
              "TTTTTT"
              "CCC" +
                  std::string(65, 'T'));
}

// BELOW is written first so that there is something for the line to cover and give back. Text of
// blanks alone also returns 0, but unlike clear_key_help it leaves an empty line showing.
TEST_F(KeyLine, EmptyTextTakesTheLineDown) {
    kit::kit_window_write_at(kit::kit_whole_screen(), 24, 0, "BELOW");
    EXPECT_EQ(scr::key_help_line("  F10,Done"), 2);
    EXPECT_EQ(row(24).substr(0, 9), "F10 Done ");
    EXPECT_EQ(scr::clear_key_help(), 0);
    EXPECT_EQ(row(24).substr(0, 9), "BELOW    ");
    EXPECT_FALSE(scr::key_line_state().line.shown);
    EXPECT_EQ(scr::key_help_line("    "), 0);
    EXPECT_TRUE(scr::key_line_state().line.shown);
    EXPECT_EQ(row(24), std::string(80, ' '));
}

TEST_F(KeyLine, TokensReachingTheEdgeAreLeftOut) {
    // Keys of 9 characters, labels of 10: each pair takes 9+1+10+2 = 22 columns.
    std::string text;
    for (int i = 0; i < 4; ++i) text += "KEY" + std::to_string(i) + "-----," + "LABEL" + std::to_string(i) + "----,";
    text.pop_back();
    // Pairs at 0, 22, 44; the fourth key at 66 ends at 75, its label at 76
    // would reach column 86.
    EXPECT_EQ(scr::key_help_line(text.c_str()), 7);
    EXPECT_EQ(row(24).substr(66, 14), "KEY3-----     ");
    // The text is cut at 81 characters, leading blanks included.
    std::string longer = std::string(10, ' ') + "K," + std::string(66, 'L') + ",XYZ";
    EXPECT_EQ(scr::key_help_line(longer.c_str()), 3);
    EXPECT_EQ(row(24).substr(70, 4), "XY  ");
}

// A window that cannot be shown gives -1, distinct from the 0 for a text without tokens.
TEST_F(KeyLine, CannotShow) {
    kit::kit_test_fail_shows(1);
    EXPECT_EQ(scr::key_help_line("F1,Help"), -1);
}

class BorderTitle : public ::testing::Test {
protected:
    void SetUp() override {
        kit::kit_test_start("");
        kit::kit_window_define(w, 5, 10, 6, 20, 46, &kit::KIT_BORDER_SINGLE);
        kit::kit_window_show(w);
    }
    std::string border_row() { return kit::kit_screen_row_text(5).substr(10, 20); }
    kit::KitWindow w;
};

// The title is written in the colour of code 43, while the window keeps its own code 46 and its
// cursor.
TEST_F(BorderTitle, CentredKeepingCursorAndAttribute) {
    kit::kit_cursor_set(w, 2, 3);
    const char* title = " FILES ";
    scr::center_in_border(title, w);
    // Outer width 20: column (20 - 7) / 2 = 6.
    EXPECT_EQ(border_row(), "\xDA\xC4\xC4\xC4\xC4\xC4 FILES \xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(kit::kit_screen_attr(5, 16), TXT);
    EXPECT_EQ(w.cursor_row, 2);
    EXPECT_EQ(w.cursor_col, 3);
    EXPECT_EQ(w.attr, 46);
    EXPECT_STREQ(title, " FILES ");
    // Writes after it are inner again.
    kit::kit_window_write_at(w, 0, 0, "X");
    EXPECT_EQ(kit::kit_screen_char(6, 11), 'X');
}

// A title may take the outer width less one. Of 30 T's 19 are written from the left corner on, and
// the right corner stays. An empty or null title leaves the border as it was.
TEST_F(BorderTitle, LongTitleCutEmptyTitleNothing) {
    std::string before = border_row();
    scr::center_in_border("", w);
    scr::center_in_border(nullptr, w);
    EXPECT_EQ(border_row(), before);
    std::string title(30, 'T');
    scr::center_in_border(title.c_str(), w);
    EXPECT_EQ(border_row(), std::string(19, 'T') + "\xBF");
    EXPECT_EQ(title, std::string(30, 'T'));
}

}  // namespace
