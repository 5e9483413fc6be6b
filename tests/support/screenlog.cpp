/*
 * Turns the log text into a list of entries and answers simple queries over it. Parsing takes one
 * header line at a time, and a screen header also consumes the lines after it as its text rows and
 * attributes. A line that matches no known form is kept as an entry of the default kind. The
 * queries filter that list, so their results keep log order.
 */
#include "tests/support/screenlog.h"

#include <cstdio>
#include <sstream>

namespace screenlog {

std::string Screen::trimmed(int row) const {
    std::string s = rows.at(row);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string Screen::text() const {
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) out += trimmed(static_cast<int>(r)) + "\n";
    return out;
}

std::vector<Screen> Log::screens() const {
    std::vector<Screen> out;
    for (const Entry& e : entries)
        if (e.kind == Entry::screen) out.push_back(e.shot);
    return out;
}

int Log::tones() const {
    int n = 0;
    for (const Entry& e : entries) n += e.kind == Entry::tone;
    return n;
}

std::vector<std::string> Log::shells() const {
    std::vector<std::string> out;
    for (const Entry& e : entries)
        if (e.kind == Entry::shell) out.push_back(e.program);
    return out;
}

Log parse(const std::string& log_text) {
    Log out;
    std::istringstream in(log_text);
    std::string line;
    while (std::getline(in, line)) {
        Entry e;
        e.line = line;
        Screen& s = e.shot;
        if (std::sscanf(line.c_str(), "== screen %d cursor %d,%d ==", &s.number, &s.cursor_row, &s.cursor_col) == 3) {
            e.kind = Entry::screen;
            std::string row;
            for (int r = 0; r < 25 && std::getline(in, row); ++r) s.rows.push_back(row);
            // Attributes follow the text rows as hex tokens, so "1f 07" becomes 31 and 7. Input
            // that ends early leaves fewer rows, which makes at() throw in the accessors.
            for (int r = 0; r < 25 && std::getline(in, row); ++r) {
                std::istringstream hex(row);
                std::vector<int> bytes;
                std::string h;
                while (hex >> h) bytes.push_back(std::stoi(h, nullptr, 16));
                s.attrs.push_back(bytes);
            }
        } else if (line == "== tone ==") {
            e.kind = Entry::tone;
        } else if (line.rfind("== shell ", 0) == 0 && line.size() >= 12 && line.ends_with(" ==")) {
            e.kind = Entry::shell;
            // Nine characters of prefix and three of suffix are dropped: "== shell vi ==" has 14,
            // leaving 2 for "vi".
            e.program = line.substr(9, line.size() - 12);
        }
        out.entries.push_back(std::move(e));
    }
    return out;
}

}  // namespace screenlog
