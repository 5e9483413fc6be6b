// The one reader of the headless backend's screen log (QPT_SCREEN_LOG, or
// kit_test_log()): every "== ... ==" entry in order, screens with their
// whole rows as UTF-8 text, attributes and cursor, tones and shell lines, so
// screen tests compare what a user sees as text. A screen entry is its header
// line followed by exactly 25 rows of 80 characters and 25 rows of 80
// attribute bytes; the rows are read by count, so a row that shows a text like
// "== screen 3 cursor 0,0 ==" is a row, never a header. A header whose rows
// do not follow whole (a log cut short) is an entry of kind other.
// Free of GoogleTest, so the fuzz targets read logs through it as well.
#pragma once

#include <string>
#include <vector>

namespace screenlog {

struct Screen {
    int number = 0;  // the N of "== screen N"
    int cursor_row = -1, cursor_col = -1;
    std::vector<std::string> rows;        // 25 rows as logged (UTF-8, 80 characters)
    std::vector<std::vector<int>> attrs;  // 25 rows of 80 attribute bytes

    // A row without its trailing blanks.
    std::string trimmed(int row) const;
    int attr(int row, int col) const { return attrs.at(row).at(col); }
    // The whole screen as text: the trimmed rows, each ended by '\n'.
    std::string text() const;
};

struct Entry {
    enum Kind { screen, tone, shell, other };
    Kind kind = other;
    std::string line;     // the "== ... ==" line as logged
    std::string program;  // kind shell: the program
    Screen shot;          // kind screen
};

struct Log {
    std::vector<Entry> entries;

    std::vector<Screen> screens() const;
    int tones() const;
    std::vector<std::string> shells() const;  // the programs of the shell lines
};

Log parse(const std::string& log_text);

// Whole-row and whole-screen comparisons: what is shown, trailing blanks cut,
// against the text wanted. Empty when they agree, else a report that shows
// both and marks the first column that differs.
std::string row_diff(const std::string& shown, const std::string& want);
// Texts of whole screens, rows ended by '\n' (Screen::text()); rows missing at
// the end of either side count as blank.
std::string screen_diff(const std::string& shown_text, const std::string& want_text);

}  // namespace screenlog

// In a GoogleTest file: EXPECT_ROW(shot.rows[1], "whole row") and
// EXPECT_SCREEN(shot, "row 0\nrow 1\n..."), reporting the difference.
#define EXPECT_ROW(shown, want)                                                           \
    do {                                                                                  \
        const std::string screenlog_diff_ = ::screenlog::row_diff((shown), (want));       \
        if (!screenlog_diff_.empty()) ADD_FAILURE() << #shown << "\n" << screenlog_diff_; \
    } while (0)
#define EXPECT_SCREEN(shot, want)                                                            \
    do {                                                                                     \
        const std::string screenlog_diff_ = ::screenlog::screen_diff((shot).text(), (want)); \
        if (!screenlog_diff_.empty()) ADD_FAILURE() << #shot << "\n" << screenlog_diff_;     \
    } while (0)
