#include "screenlib/choices.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "screenlib/convert.h"
#include "screenlib/messages.h"

namespace scr {
namespace {

bool has_data_column(const choice_window& cw) { return cw.data_width != 0; }

// Rows of the list window that are on the screen: a bordered window is not
// clipped by the kit, so one reaching past the bottom row shows fewer.
int visible_rows(const kit::KitWindow& w) {
    // On a 25-row screen a window from row 20 to row 30 shows rows 20 to 24, so 5. A window that
    // starts below the screen gives 0, not a negative count.
    int last = std::min(w.last_row, kit::kit_screen_rows() - 1);
    return std::max(0, last - w.first_row + 1);
}

// The choice's first data value cut to the data width.
std::string cut_data(const choice_window& cw, int index) {
    const char* d = first_data_value(cw, index);
    return d ? std::string(d, strnlen(d, static_cast<std::size_t>(cw.data_width))) : std::string();
}

// The same blank-padded to the data width.
std::string padded_data(const choice_window& cw, int index) {
    std::string out = cut_data(cw, index);
    // This can only lengthen the text, as cut_data has already held it to the width: "AB" in a
    // column of 5 gets three blanks, so the attribute covers the whole column.
    out.resize(static_cast<std::size_t>(cw.data_width), ' ');
    return out;
}

const char* text_of(const choice_window& cw, int index) {
    const char* t = choice_text(cw, index);
    return t ? t : "";
}

void write_in(kit::KitWindow& w, int attr, int row, int col, const char* text) {
    // The attribute stays set in the window after the write, so each caller passes the one it
    // needs.
    w.attr = attr;
    kit::kit_window_write_at(w, row, col, text);
}

// The text up to its last non-blank character.
std::string without_trailing_blanks(const char* text, std::size_t max) {
    std::size_t n = strnlen(text, max);
    while (n > 0 && text[n - 1] == ' ') --n;
    return std::string(text, n);
}

// Only a to z are folded; other bytes, accented letters included, must be equal as they stand.
bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The first choice whose whole text or a data value is the text, or -1.
int find_whole_choice(const choice_window& cw, const std::string& typed) {
    for (int i = 0; i < cw.count; ++i) {
        const char* t = choice_text(cw, i);
        if (!t) continue;  // its C line never came
        if (same_ignoring_case(without_trailing_blanks(t, std::string::npos), typed)) return i;
        if (!has_data_column(cw)) continue;
        for (const data_value* d = cw.data[i].get(); d; d = d->next.get())
            if (same_ignoring_case(without_trailing_blanks(d->text.c_str(), std::string::npos), typed)) return i;
    }
    return -1;
}

// The first choice whose text or a data value is the text, or -1. A choice
// text longer than the field is kept cut to it (to the field's width, or to
// its window's when narrower), so when no whole text is equal, the texts cut
// to those widths are compared too: a cut choice then is its own choice.
int find_choice(const choice_window& cw, const std::string& typed, std::size_t shown, std::size_t width) {
    int found = find_whole_choice(cw, typed);
    for (int i = 0; found < 0 && i < cw.count; ++i) {
        const char* t = choice_text(cw, i);
        if (!t) continue;
        for (std::size_t cut : {shown, width})
            if (strnlen(t, cut + 1) > cut && same_ignoring_case(without_trailing_blanks(t, cut), typed)) return i;
    }
    return found;
}

}  // namespace

void open_choice_list(choice_window& cw, choice_list_state& st) {
    if (cw.count <= 0 || !choice_text(cw, cw.count - 1)) {
        msg_continue("Inconsistent number of data choices in .DSC file", MSG_WAIT);
        return;
    }
    kit::KitWindow& w = cw.window;
    w.attr = kit::ATTR_LTXT;
    if (!has_data_column(cw)) w.options |= kit::KIT_WOPT_CLEAR_EOL;
    if (!kit::kit_window_show(w)) {
        msg_continue("set window error", MSG_WAIT);
        return;
    }
    st.current = 0;
    st.cursor_row = 0;
    st.last_row = static_cast<std::int16_t>(visible_rows(w) - 1);
    st.last_index = static_cast<std::int16_t>(cw.count - 1);
    draw_choice_list(0, 0, cw);
    st.open = 1;
}

void draw_choice_list(int first_index, int first_row, choice_window& cw) {
    kit::KitWindow& w = cw.window;
    int rows = visible_rows(w);
    int col = has_data_column(cw) ? cw.data_width + 1 : 0;
    for (int row = first_row, i = first_index; i < cw.count && row < rows; ++row, ++i) {
        kit::kit_fill_row(w, row, 0, ' ', kit::ATTR_LTXT, -1, 6);
        // The data value as it is, on the row's blanks (the highlight
        // routines pad it to the column).
        if (has_data_column(cw)) write_in(w, kit::ATTR_LCMD, row, 0, cut_data(cw, i).c_str());
        write_in(w, kit::ATTR_LTXT, row, col, text_of(cw, i));
    }
    if (first_index < cw.count && first_row < rows) show_choice_selected(first_index, first_row, cw);
}

void show_choice_selected(int index, int row, choice_window& cw) {
    kit::KitWindow& w = cw.window;
    if (has_data_column(cw)) {
        std::string data = padded_data(cw, index);
        write_in(w, ATTR_DATA_SELECTED, row, 0, data.c_str());
        write_in(w, kit::ATTR_LTXT, row, cw.data_width + 1, text_of(cw, index));
    } else {
        write_in(w, kit::ATTR_LTXTA, row, 0, text_of(cw, index));
    }
}

void show_choice_normal(int index, int row, choice_window& cw) {
    kit::KitWindow& w = cw.window;
    if (has_data_column(cw)) {
        std::string data = padded_data(cw, index);
        write_in(w, kit::ATTR_LCMD, row, 0, data.c_str());
    } else {
        write_in(w, kit::ATTR_LTXT, row, 0, text_of(cw, index));
    }
}

int close_choice_list(std::int16_t& open, choice_window& cw) {
    if (!open) return 0;
    // The flag is the caller's own, so clearing it makes a second call return 0 without hiding the
    // window again.
    open = 0;
    kit::kit_window_hide(cw.window);
    return 1;
}

int match_choice_text(screen_field& field, char* text, choice_window* cw, choice_list_state& st) {
    if (!cw) return 1;
    std::size_t width = static_cast<std::size_t>(std::max<int>(field.width, 0));
    if (is_blank_text(text)) {
        cw->chosen = -1;
    } else {
        // The choice's text is kept cut to the field window, on blanks.
        int window_width = field.window.last_col - field.window.first_col + 1;
        int fill = std::clamp(window_width, 0, static_cast<int>(width));
        int found = find_choice(*cw, without_trailing_blanks(text, width), static_cast<std::size_t>(fill), width);
        if (found >= 0) {
            fill_with_blanks(text, fill);
            copy_no_nul(text, text_of(*cw, found), static_cast<std::size_t>(fill));
            cw->chosen = static_cast<std::int16_t>(found);
        } else if (cw->free) {
            cw->chosen = -1;
        } else {
            if (!st.open) open_choice_list(*cw, st);
            msg_continue("Entry must exist in choice help list", MSG_WAIT);
            kit::kit_cursor_set(field.window, 0, 0);
            return 0;
        }
    }
    close_choice_list(st.open, *cw);
    return 1;
}

int match_choice(screen_field& field, choice_window* cw, choice_list_state& st) {
    return match_choice_text(field, field.edit, cw, st);
}

}  // namespace scr
