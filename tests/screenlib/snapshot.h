// Reading the headless backend's screen log in tests: the screens and the
// tones, over the one log reader (tests/support/screenlog.h).
#pragma once

#include <string>
#include <vector>

#include "tests/support/screenlog.h"

namespace snapshot {

struct Screen {
    int cursor_row = -1, cursor_col = -1;
    std::vector<std::string> text;       // 25 rows as logged (UTF-8)
    std::vector<std::vector<int>> attr;  // 25 rows of 80 attribute bytes
    // The ASCII text of a row from a column (as logged).
    std::string at(int row, int col, int len) const { return text[row].substr(col, len); }
};

struct Log {
    std::vector<Screen> screens;
    int tones = 0;
};

inline Log parse(const std::string& log) {
    screenlog::Log read = screenlog::parse(log);
    Log out;
    for (const screenlog::Screen& s : read.screens())
        out.screens.push_back({s.cursor_row, s.cursor_col, s.rows, s.attrs});
    out.tones = read.tones();
    return out;
}

// The attribute bytes of a run of cells of one row.
inline std::vector<int> attrs(const Screen& s, int row, int col, int len) {
    return std::vector<int>(s.attr[row].begin() + col, s.attr[row].begin() + col + len);
}

}  // namespace snapshot
