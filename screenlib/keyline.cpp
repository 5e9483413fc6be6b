/*
 * Writes text at the screen's edges through kit windows: a title into a border row, and a bottom
 * line of alternating keys and labels. The key line keeps two windows in static state, defined on
 * first use: one shows the text, the other is moved over each key to colour it. A new text first
 * hides the old line, and clear_key_help takes the same path with an empty text.
 */
#include "screenlib/keyline.h"

#include <cstring>
#include <string>

namespace scr {

KeyLineState& key_line_state() {
    static KeyLineState state;
    return state;
}

void center_in_border(const char* title, kit::KitWindow& w) {
    if (!title || !*title) return;
    const int row = w.cursor_row, col = w.cursor_col, attr = w.attr;
    const int edge = w.has_border ? 1 : 0;
    // With interior columns 10 to 29 and a border this is 22; a 6-character title then starts at
    // (22 - 6) / 2 = 8, counted from the border's left corner.
    const int outer_width = (w.last_col + edge) - (w.first_col - edge) + 1;

    w.attr = kit::ATTR_LTXT;
    kit::kit_window_coords(w, 0xFF7F, -1);
    w.options &= ~kit::KIT_WOPT_CLEAR_EOL;
    // A copy is cut, never the caller's text.
    std::string text(title);
    if (outer_width < 1)
        text.clear();
    else if (static_cast<int>(text.size()) > outer_width - 1)
        text.resize(static_cast<std::size_t>(outer_width - 1));
    kit::kit_window_write_at(w, 0, (outer_width - static_cast<int>(text.size())) / 2, text.c_str());
    kit::kit_window_coords(w, 0x80, 0);
    w.attr = attr;
    w.cursor_row = row;
    w.cursor_col = col;
}

int key_help_line(const char* text) {
    KeyLineState& s = key_line_state();
    const int bottom = kit::kit_screen_rows() - 1;
    const int width = kit::kit_screen_cols();
    if (!s.defined) {
        kit::kit_window_define(s.line, bottom, 0, 1, width, kit::ATTR_LTXT, nullptr);
        kit::kit_window_define(s.highlight, bottom, 0, 1, 1, kit::ATTR_LTXT, nullptr);
        s.highlight.options &= ~kit::KIT_WOPT_SAVE_UNDER;
        kit::kit_window_set_options(s.line, 1, 1);
        kit::kit_window_set_options(s.highlight, 1, 1);
        s.defined = true;
    }

    std::string copy = text ? std::string(text, strnlen(text, KEY_HELP_TEXT)) : std::string();
    if (s.line.shown) kit::kit_window_hide(s.line);
    if (copy.empty()) return 0;
    if (!kit::kit_window_show(s.line)) return -1;

    std::string rest = kit::kit_skip_blanks(copy.c_str());
    if (rest.empty()) return 0;
    int col = 0;
    int count = 0;
    std::size_t at = 0;
    for (;;) {
        std::size_t comma = rest.find(',', at);
        std::string token = rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const int len = static_cast<int>(token.size());
        // A token that would reach the last column ends the line, which leaves room for the extra
        // highlighted cell after a key. The remaining tokens are dropped and not counted.
        if (col + len >= width) break;
        kit::kit_window_write_at(s.line, 0, col, token.c_str());
        // Even positions are keys. For "Alt-H,Help,F8" the tokens start at columns 0, 0 + 5 + 1 =
        // 6 and 6 + 4 + 2 = 12.
        if (count % 2 == 0) {
            // The highlight spans the key and the cell after it.
            kit::KitWindow& h = s.highlight;
            h.last_col = h.first_col + len;
            kit::kit_window_goto(h, bottom, col);
            h.cursor_row = 0;
            h.cursor_col = 0;
            if (!kit::kit_paint_attribute(h, kit::ATTR_LCMD, -3)) return -2;
            col += len + 1;
        } else {
            col += len + 2;
        }
        ++count;
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return count;
}

int clear_key_help() { return key_help_line(""); }

}  // namespace scr
