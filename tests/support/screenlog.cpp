/*
 * Turns the headless backend's log text into a list of entries and compares screens as text. parse
 * takes a whole screen block, a header with 25 text rows and 25 attribute rows, as one entry, and
 * any other line as an entry of its own. The methods of Log then pick entries by kind, in log
 * order. The diff functions ignore trailing spaces and return an empty string when nothing
 * differs.
 */
#include "tests/support/screenlog.h"

#include <algorithm>
#include <cctype>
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

namespace {

constexpr int kRows = 25, kCols = 80;

// Characters of a UTF-8 text (bytes that do not continue a sequence).
size_t characters(const std::string& s) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so a three-byte box-drawing
    // character counts once.
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The header line "== screen N cursor ROW,COL ==", exactly as the backend
// writes it.
bool read_header(const std::string& line, Screen& s) {
    // %n is not part of sscanf's return value. If the closing " ==" is missing, used stays 0 and
    // the length test below rejects the line.
    int n = 0, row = 0, col = 0, used = 0;
    if (std::sscanf(line.c_str(), "== screen %d cursor %d,%d ==%n", &n, &row, &col, &used) != 3) return false;
    if (static_cast<size_t>(used) != line.size()) return false;
    // sscanf accepts extra blanks, signs and leading zeros. Building the line again from the
    // numbers rejects those, such as "screen 007".
    if (line != "== screen " + std::to_string(n) + " cursor " + std::to_string(row) + "," + std::to_string(col) + " ==")
        return false;
    s.number = n;
    s.cursor_row = row;
    s.cursor_col = col;
    return true;
}

bool read_attrs(const std::string& line, std::vector<int>& bytes) {
    // 80 pairs of hex digits with one blank between them make 239 characters. The test also keeps
    // the reads below inside the line.
    if (line.size() != kCols * 3 - 1) return false;
    for (int c = 0; c < kCols; ++c) {
        const char* at = line.c_str() + c * 3;
        if (c > 0 && at[-1] != ' ') return false;
        if (!std::isxdigit(static_cast<unsigned char>(at[0])) || !std::isxdigit(static_cast<unsigned char>(at[1])))
            return false;
        bytes.push_back(std::stoi(std::string(at, 2), nullptr, 16));
    }
    return true;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string trim_end(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The byte offset of the first character where a and b differ, and that
// character's column.
void first_difference(const std::string& a, const std::string& b, size_t& byte, size_t& column) {
    byte = 0;
    column = 0;
    // Counts a column at each lead byte. For two characters that share their first two bytes, E2
    // 94 80 and E2 94 82, it stops at byte 2 with column 1; the loop below then steps back to byte
    // 0 and column 0.
    while (byte < a.size() && byte < b.size() && a[byte] == b[byte]) {
        if ((static_cast<unsigned char>(a[byte]) & 0xC0) != 0x80) ++column;
        ++byte;
    }
    // Back to the start of the character that differs.
    while (byte > 0 && (static_cast<unsigned char>(a[byte]) & 0xC0) == 0x80) {
        --byte;
        if ((static_cast<unsigned char>(a[byte]) & 0xC0) != 0x80) --column;
    }
}

std::string row_report(const std::string& label, const std::string& shown, const std::string& want) {
    size_t byte = 0, column = 0;
    first_difference(shown, want, byte, column);
    // The 10 is the width of the text between the label and the row, quote included, the same for
    // "shown" and "want", so the caret stands under the differing character.
    return label + "  shown: \"" + shown + "\"\n" + std::string(label.size(), ' ') + "  want:  \"" + want + "\"\n" +
           std::string(label.size() + 10 + column, ' ') + "^ column " + std::to_string(column) + "\n";
}

}  // namespace

Log parse(const std::string& log_text) {
    Log out;
    const std::vector<std::string> lines = lines_of(log_text);
    for (size_t i = 0; i < lines.size(); ++i) {
        Entry e;
        e.line = lines[i];
        Screen& s = e.shot;
        // The last attribute row is at i + 50, so a block cut off by the end of the log is not
        // read as a screen.
        if (read_header(lines[i], s) && i + 2 * kRows < lines.size()) {
            bool whole = true;
            for (int r = 0; r < kRows && whole; ++r) {
                const std::string& row = lines[i + 1 + r];
                whole = characters(row) == kCols;
                s.rows.push_back(row);
            }
            for (int r = 0; r < kRows && whole; ++r) {
                std::vector<int> bytes;
                whole = read_attrs(lines[i + 1 + kRows + r], bytes);
                s.attrs.push_back(std::move(bytes));
            }
            if (whole) {
                e.kind = Entry::screen;
                // Skips the 50 rows just read; the loop's own step passes the header. After a
                // damaged block i stays put, and its rows become entries of their own.
                i += 2 * kRows;
            }
        } else if (lines[i] == "== tone ==") {
            e.kind = Entry::tone;
        } else if (lines[i].rfind("== shell ", 0) == 0 && lines[i].size() >= 12 && lines[i].ends_with(" ==")) {
            e.kind = Entry::shell;
            // The prefix has 9 characters and the ending 3. The minimum of 12 keeps them from
            // sharing a blank, as they would in "== shell ==", which is 11 long.
            e.program = lines[i].substr(9, lines[i].size() - 12);
        }
        // A header with a damaged block has already filled part of the shot, so it is emptied for
        // entries that are not screens.
        if (e.kind != Entry::screen) e.shot = Screen{};
        out.entries.push_back(std::move(e));
    }
    return out;
}

std::string row_diff(const std::string& shown, const std::string& want) {
    const std::string a = trim_end(shown), b = trim_end(want);
    return a == b ? std::string() : row_report("", a, b);
}

std::string screen_diff(const std::string& shown_text, const std::string& want_text) {
    std::vector<std::string> shown = lines_of(shown_text), want = lines_of(want_text);
    const size_t n = std::max(shown.size(), want.size());
    // Rows that one side lacks become empty, so a missing row equals a blank one but differs from
    // a row with text.
    shown.resize(n);
    want.resize(n);
    std::string out;
    for (size_t r = 0; r < n; ++r) {
        const std::string a = trim_end(shown[r]), b = trim_end(want[r]);
        if (a == b) continue;
        char label[32];
        std::snprintf(label, sizeof label, "row %2zu", r);
        out += row_report(label, a, b);
    }
    return out.empty() ? out : "screens differ:\n" + out + "whole screen shown:\n" + shown_text;
}

}  // namespace screenlog
