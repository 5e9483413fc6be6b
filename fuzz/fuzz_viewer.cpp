// The text-file viewer on the headless backend: a file of any bytes (the
// first input byte picks the scroll bars), scrolled every way and left with
// Esc. Any file is shown or refused as a model of the pre-scan and the text
// read says; a shown file carries its counts in the border, and at every key
// the window shows the model's lines from the model's scroll position;
// afterwards the screen is blank with the status line gone.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/drives.h"
#include "fuzz/support.h"
#include "kit/codepage.h"
#include "kit/kit.h"
#include "screenlib/messages.h"
#include "screenlib/state.h"
#include "screenlib/viewer.h"
#include "tests/support/screenlog.h"

namespace {

struct Expected {
    long long lines = 0;    // line feeds
    long long columns = 0;  // widest counted line, capped at the kit's widest row
    int result = 0;
};

// What the viewer must do with the bytes: the pre-scan counts line feeds and
// widths on the raw bytes; the read (text mode) stops at a Ctrl-Z, so fewer
// rows than counted are a refusal.
Expected model(std::string_view text) {
    Expected e;
    long long column = 0;
    for (char c : text) {
        if (c == '\n') {
            ++e.lines;
            e.columns = std::max(e.columns, column);
            column = 0;
        } else if (c == '\t') {
            column = column + 9 - column % 8;
        } else {
            ++column;
        }
    }
    e.columns = std::min<long long>(e.columns, scr::VIEWER_MAX_COLUMNS);
    if (e.lines > scr::VIEWER_MAX_LINES) {
        e.result = scr::VIEWER_NO_MEMORY;
        return e;
    }
    if (e.lines < 1 || e.columns < 1) {
        e.result = -1;
        return e;
    }
    const std::string_view read = text.substr(0, text.find('\x1a'));
    long long rows = std::count(read.begin(), read.end(), '\n');
    const std::string_view rest = read.substr(read.rfind('\n') + 1);
    if (rest.find_first_not_of('\r') != std::string_view::npos) ++rows;  // a last line without a line feed
    e.result = rows < e.lines ? -1 : kit::KEY_ESC;
    return e;
}

// The lines as the memory file holds them: read in text mode (to the first
// Ctrl-Z), every CR dropped, tabs to the next multiple of 8, cut to the
// counted width; a last line without a line feed only when it holds
// something.
std::vector<std::string> model_rows(std::string_view text, long long width, long long lines) {
    std::vector<std::string> rows;
    std::string row;
    long long length = 0;
    auto store = [&] {
        rows.push_back(row);
        row.clear();
        length = 0;
    };
    for (char c : text.substr(0, text.find('\x1a'))) {
        if (static_cast<long long>(rows.size()) >= lines) break;
        if (c == '\r') continue;
        if (c == '\n') {
            store();
            continue;
        }
        const long long n = c == '\t' ? 8 - length % 8 : 1;
        for (long long i = 0; i < n; ++i, ++length)
            if (length < width) row += c == '\t' ? ' ' : c;
    }
    if (length > 0 && static_cast<long long>(rows.size()) < lines) store();
    return rows;
}

// The keys given, and where each leaves the first line and column shown.
const int kKeys[] = {kit::KEY_PGDN, kit::KEY_DOWN, kit::KEY_END, kit::KEY_UP,   kit::KEY_PGUP, kit::KEY_RIGHT,
                     kit::KEY_F2,   kit::KEY_F4,   kit::KEY_F1,  kit::KEY_LEFT, kit::KEY_F3,   kit::KEY_HOME,
                     kit::KEY_PGDN, kit::KEY_DOWN, kit::KEY_F4,  kit::KEY_ESC};
constexpr const char* kKeyScript = "PgDn Down End Up PgUp Right F2 F4 F1 Left F3 Home PgDn Down F4 Esc";

struct View {
    long long top = 0, left = 0;
};

View step(View v, int key, long long lines, long long columns, long long rows, long long cols) {
    const long long last_top = std::max(0LL, lines - rows), last_left = std::max(0LL, columns - cols);
    const long long side = (cols - 1) / 3;
    switch (key) {
    case kit::KEY_UP: v.top = std::max(0LL, v.top - 1); break;
    case kit::KEY_DOWN: v.top = std::min(last_top, v.top + 1); break;
    case kit::KEY_PGUP: v.top = std::max(0LL, v.top - (rows - 1)); break;
    case kit::KEY_PGDN: v.top = std::min(last_top, v.top + (rows - 1)); break;
    case kit::KEY_HOME: v = {}; break;
    case kit::KEY_END: v = {last_top, 0}; break;
    case kit::KEY_LEFT: v.left = std::max(0LL, v.left - 1); break;
    case kit::KEY_RIGHT: v.left = std::min(last_left, v.left + 1); break;
    case kit::KEY_F1: v.left = std::max(0LL, v.left - side); break;
    case kit::KEY_F2: v.left = std::min(last_left, v.left + side); break;
    case kit::KEY_F3: v.left = 0; break;
    case kit::KEY_F4: v.left = last_left; break;
    default: break;
    }
    return v;
}

// The 80 cells of a logged row, one UTF-8 character each.
std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    for (size_t i = 0; i < row.size(); ++i) {
        if ((static_cast<unsigned char>(row[i]) & 0xC0) == 0x80 && !out.empty())
            out.back() += row[i];
        else
            out.emplace_back(1, row[i]);
    }
    return out;
}

std::string shown(unsigned char byte) {
    std::string out;
    kit::append_utf8(out, kit::cp_to_unicode(byte, 437));
    return out;
}

// Every screen logged while the viewer ran: the border's counts in their
// corners, and inside the lines from the scroll position the keys so far
// give.
void check_screens(const std::string& log, std::string_view text, const Expected& want, int bars) {
    const std::vector<screenlog::Screen> shots = screenlog::parse(log).screens();
    if (shots.size() != std::size(kKeys)) qfuzz::property_failed("not one screen a key");
    // Window and bars as the counts place them on 25 x 80.
    const bool vertical = (bars & scr::VIEWER_VERTICAL_BAR) && want.lines > 21;
    const long long width = vertical ? 76 : 78;
    const bool horizontal = (bars & scr::VIEWER_HORIZONTAL_BAR) && want.columns > width - 4;
    const int top_row = horizontal ? 2 : 1, first_col = vertical ? 3 : 1;
    const long long rows = horizontal ? 20 : 21, cols = width - 2;
    const std::vector<std::string> lines = model_rows(text, want.columns, want.lines);

    const std::string counts_left = "\u250c" + std::to_string(want.lines) + " Lines";
    const std::string counts_right = std::to_string(want.columns) + " Columns\u2510";
    View v;
    for (size_t k = 0; k < shots.size(); ++k) {
        const screenlog::Screen& s = shots[k];
        const std::vector<std::string> border = cells(s.rows.at(static_cast<size_t>(top_row)));
        std::string left, right;
        for (size_t c = 0; c < cells(counts_left).size(); ++c) left += border.at(static_cast<size_t>(first_col) + c);
        const size_t right_len = cells(counts_right).size();
        for (size_t c = 0; c < right_len; ++c)
            right += border.at(static_cast<size_t>(first_col + width) - right_len + c);
        if (left != counts_left || right != counts_right) qfuzz::property_failed("the counts are not in the border");
        for (long long r = 0; r < rows; ++r) {
            const std::vector<std::string> row = cells(s.rows.at(static_cast<size_t>(top_row + 1 + r)));
            const size_t line = static_cast<size_t>(v.top + r);
            for (long long c = 0; c < cols; ++c) {
                const size_t col = static_cast<size_t>(v.left + c);
                const unsigned char byte = line < lines.size() && col < lines[line].size()
                                               ? static_cast<unsigned char>(lines[line][col])
                                               : ' ';
                if (row.at(static_cast<size_t>(first_col + 1 + c)) != shown(byte))
                    qfuzz::property_failed("a row shows other text than the model at its scroll position");
            }
        }
        v = step(v, kKeys[k], want.lines, want.columns, rows, cols);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    if (size < 1) return 0;
    dos::init_drives("", qfuzz::workspace());
    const std::string_view text = qfuzz::as_text(data + 1, size - 1);
    qfuzz::write_file("FUZZ.TXT", text);
    scr::reset_library();
    kit::kit_test_start(kKeyScript);
    int result = 0;
    const int ended = qfuzz::run_guarded([&] { result = scr::show_text_file("Z:\\FUZZ.TXT", "Fuzz", data[0] & 3); });
    if (ended != -1000) qfuzz::property_failed("the viewer ended the program");

    const Expected want = model(text);
    if (result != want.result) qfuzz::property_failed("shown or refused against the model");
    const std::string log = kit::kit_test_log();
    if (result < 0 && !log.empty()) qfuzz::property_failed("a refused file waited for a key");
    if (result == kit::KEY_ESC) check_screens(log, text, want, data[0] & 3);
    for (int r = 0; r < 25; ++r)
        if (kit::kit_screen_row_text(r) != std::string(80, ' ')) qfuzz::property_failed("the screen is not left blank");
    if (scr::message_state().status.shown) qfuzz::property_failed("the status text stayed");

    scr::reset_library();
    kit::kit_end();
    return 0;
}
