// Memory files: definition, reading a file, row replacement, views.
#include <gtest/gtest.h>

#include "dos/drives.h"
#include "kit/kit.h"
#include "tests/support/testutil.h"

using namespace kit;

namespace {

class MemFile : public ::testing::Test {
protected:
    void SetUp() override {
        kit_test_start();
        testutil::make_dirs(tmp / "c");
        // Drive C is the temporary directory and also the starting place, so "C:\HELP.TXT" and a
        // bare "a.txt" both find files written under tmp / "c".
        dos::init_drives("C=" + tmp / "c", tmp / "c");
    }
    testutil::TempDir tmp;
};

}  // namespace

TEST_F(MemFile, ReadsLinesWithTabsAndCrLf) {
    testutil::write_file(tmp / "c/HELP.TXT", "A\tB\r\nsecond line\r\n\r\nlast");
    // Eleven columns are exactly the length of "second line", so the widest row just fits. The tab
    // after "A" fills columns 1 to 7 and puts "B" at column 8. The blank line and the last line
    // without a line end both count as rows.
    KitMemFile* mf = mf_def(5, 11);
    ASSERT_NE(mf, nullptr);
    ASSERT_EQ(mf_rd("C:\\HELP.TXT", mf), 1);
    EXPECT_EQ(mf->filled, 4);
    EXPECT_EQ(mf->text[0], "A       B");
    EXPECT_EQ(mf->text[1], "second line");
    EXPECT_EQ(mf->text[2], "");
    EXPECT_EQ(mf->text[3], "last");
    kit_mf_free(mf);
}

TEST_F(MemFile, StopsWhenFullAndCountsWhatItRead) {
    testutil::write_file(tmp / "c/A.TXT", "1\r\n2\r\n3\r\n");
    // Three lines into two rows is still a success: reading stops at the last row and filled says
    // 2.
    KitMemFile* two = mf_def(2, 4);
    ASSERT_EQ(mf_rd("a.txt", two), 1);
    EXPECT_EQ(two->filled, 2);
    KitMemFile* five = mf_def(5, 4);
    ASSERT_EQ(mf_rd("a.txt", five), 1);
    EXPECT_EQ(five->filled, 3);  // fewer rows than defined: the caller sees it
    kit_mf_free(two);
    kit_mf_free(five);
}

TEST_F(MemFile, Errors) {
    testutil::write_file(tmp / "c/WIDE.TXT", "0123456789\r\n");
    KitMemFile* mf = mf_def(3, 4);
    EXPECT_EQ(mf_rd("NONE.TXT", mf), 0);
    EXPECT_EQ(_wn_err(), 2);
    EXPECT_EQ(mf_rd("WIDE.TXT", mf), 0);  // strict read mode: a line too wide fails
    EXPECT_EQ(_wn_err(), 3);
    // The read mode is a shared value reached through a reference, so it is kept here and put back
    // for the code that follows.
    unsigned keep = kit_mf_read_mode();
    kit_mf_read_mode() = 0;
    EXPECT_EQ(mf_rd("WIDE.TXT", mf), 1);  // relaxed: it is cut
    EXPECT_EQ(mf->text[0], "0123");
    kit_mf_read_mode() = keep;
    EXPECT_EQ(mf_def(0, 5), nullptr);
    EXPECT_EQ(_wn_err(), 4);
    // With three rows the valid indexes are 0 to 2, so 3 and -1 are refused. Text that is too wide
    // is cut to the four columns, not refused.
    EXPECT_EQ(mf_rowrpl(mf, 3, "x"), 0);
    EXPECT_EQ(mf_rowrpl(mf, -1, "x"), 0);
    EXPECT_EQ(mf_rowrpl(mf, 2, "ABCDEF"), 1);
    EXPECT_EQ(mf->text[2], "ABCD");
    EXPECT_EQ(mf_clr(mf), 1);
    EXPECT_EQ(mf->text[2], "");
    EXPECT_EQ(mf_clr(nullptr), 0);
    kit_mf_free(mf);
}

TEST_F(MemFile, ViewShowsThePartFromTheOrigin) {
    KitMemFile* mf = mf_def(6, 8);
    for (int r = 0; r < 6; ++r) mf_rowrpl(mf, r, ("row" + std::to_string(r) + "abcd").c_str());
    KitWindow w;
    kit_window_define(w, 2, 2, 4, 6, 43, &KIT_BORDER_SINGLE);  // inside 2 x 4
    kit_window_attach_mf(w, mf);
    EXPECT_EQ(w.view.rows, 2);
    EXPECT_EQ(w.view.cols, 4);
    kit_window_show(w);
    // Origin row 3, column 2 of "row3abcd" gives "w3ab". It lands on screen row 3, column 3,
    // because the border takes the window's first row and column at 2.
    ASSERT_EQ(kit_mf_show(w, 3, 2), 1);
    EXPECT_EQ(kit_screen_row_text(3).substr(3, 4), "w3ab");
    EXPECT_EQ(kit_screen_row_text(4).substr(3, 4), "w4ab");
    kit_mf_show(w, 5, 6);  // past the text: blanks
    EXPECT_EQ(kit_screen_row_text(3).substr(3, 4), "cd  ");
    EXPECT_EQ(kit_screen_row_text(4).substr(3, 4), "    ");
    KitWindow none;
    // No memory file is attached to this window, so there is nothing to show and the call gives 0.
    kit_window_define(none, 0, 0, 1, 1, 0, nullptr);
    EXPECT_EQ(kit_mf_show(none, 0, 0), 0);
    kit_mf_free(mf);
}

// Lines and tabs that straddle the reader's blocks, cut rows, Ctrl-Z and a
// lone CR: the rows must be what a character-at-a-time reading gives.
TEST_F(MemFile, BlockReadingKeepsTheLineRules) {
    std::string text;
    std::vector<std::string> want;
    for (int i = 0; i < 40; ++i) {
        // Each line is 13 characters longer than the one before, so line ends, tabs and CRs fall
        // at shifting places in the reader's blocks.
        std::string raw(static_cast<size_t>(7000 + i * 13), static_cast<char>('a' + i % 26));
        raw[static_cast<size_t>(i * 97 % 6000)] = '\t';
        raw[static_cast<size_t>(100 + i)] = '\r';  // a lone CR is dropped
        text += raw + (i % 2 ? "\r\n" : "\n");
        std::string row;
        for (char c : raw) {
            if (c == '\t')
                row.append(8 - row.size() % 8, ' ');
            else if (c != '\r')
                row += c;
        }
        want.push_back(row.substr(0, 9000));
    }
    // The literal is split after \x1a because a hex escape takes every hex digit that follows, and
    // the "a" of "after" is one.
    testutil::write_file(tmp / "c/BIG.TXT", text +
                                                "tail\x1a"
                                                "after\nmore\n");
    // Fifty rows are more than the text needs, so stopping at 41 (40 lines and "tail") is due to
    // the Ctrl-Z and not to a full table.
    KitMemFile* mf = mf_def(50, 9000);
    unsigned keep = kit_mf_read_mode();
    kit_mf_read_mode() = 0;
    ASSERT_EQ(mf_rd("BIG.TXT", mf), 1);
    kit_mf_read_mode() = keep;
    ASSERT_EQ(mf->filled, 41);  // the text ends at the Ctrl-Z
    for (int i = 0; i < 40; ++i) EXPECT_EQ(mf->text[static_cast<size_t>(i)], want[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(mf->text[40], "tail");
    kit_mf_free(mf);
}
