// Reading the headless backend's screen log in tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace snapshot {

struct Screen {
    int cursor_row = -1, cursor_col = -1;
    std::vector<std::string> text;   // 25 rows as logged (UTF-8)
    std::vector<std::vector<int>> attr;   // 25 rows of 80 attribute bytes
    // The ASCII text of a row from a column (as logged).
    std::string at(int row, int col, int len) const { return text[row].substr(col, len); }
};

struct Log {
    std::vector<Screen> screens;
    int tones = 0;
};

inline Log parse(const std::string& log) {
    Log out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "== tone ==") {
            ++out.tones;
            continue;
        }
        Screen s;
        if (std::sscanf(line.c_str(), "== screen %*d cursor %d,%d ==", &s.cursor_row, &s.cursor_col) != 2) continue;
        for (int r = 0; r < 25 && std::getline(in, line); ++r) s.text.push_back(line);
        for (int r = 0; r < 25 && std::getline(in, line); ++r) {
            std::istringstream hex(line);
            std::vector<int> row;
            std::string h;
            while (hex >> h) row.push_back(std::stoi(h, nullptr, 16));
            s.attr.push_back(row);
        }
        out.screens.push_back(s);
    }
    return out;
}

// The attribute bytes of a run of cells of one row.
inline std::vector<int> attrs(const Screen& s, int row, int col, int len) {
    return std::vector<int>(s.attr[row].begin() + col, s.attr[row].begin() + col + len);
}

}  // namespace snapshot
