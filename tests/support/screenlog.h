// The one reader of the headless backend's screen log (QPT_SCREEN_LOG, or
// kit_test_log()): every "== ... ==" entry in order, screens with their
// whole rows as UTF-8 text, attributes and cursor, tones and shell lines, so
// screen tests compare what a user sees as text.
#pragma once

#include <string>
#include <vector>

namespace screenlog {

struct Screen {
    int number = 0;                        // the N of "== screen N"
    int cursor_row = -1, cursor_col = -1;
    std::vector<std::string> rows;         // 25 rows as logged (UTF-8, 80 characters)
    std::vector<std::vector<int>> attrs;   // 25 rows of 80 attribute bytes

    // A row without its trailing blanks.
    std::string trimmed(int row) const;
    int attr(int row, int col) const { return attrs.at(row).at(col); }
    // The whole screen as text: the trimmed rows, each ended by '\n'.
    std::string text() const;
};

struct Entry {
    enum Kind { screen, tone, shell, other };
    Kind kind = other;
    std::string line;       // the "== ... ==" line as logged
    std::string program;    // kind shell: the program
    Screen shot;            // kind screen
};

struct Log {
    std::vector<Entry> entries;

    std::vector<Screen> screens() const;
    int tones() const;
    std::vector<std::string> shells() const;   // the programs of the shell lines
};

Log parse(const std::string& log_text);

}  // namespace screenlog
