/*
 * Shows a page of fields, lets the operator edit them one at a time and returns the key that ended
 * the page. run_form draws the fields, calls edit_field on the current one and turns the returned
 * key into the next field or the page's end. Each edit_field call is one FieldEditor, which works
 * on the field's edit copy and stores it in value when it ends. Before F10, PgUp or PgDn ends the
 * page, page_check tests the editable values; a refused field becomes current, and a message left
 * pending by value_passes appears when its editing starts.
 */
#include "screenlib/form.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screenlib/checks.h"
#include "screenlib/choices.h"
#include "screenlib/convert.h"
#include "screenlib/help.h"
#include "screenlib/keyline.h"
#include "screenlib/messages.h"

namespace scr {
namespace {

using namespace kit;

int field_width(const screen_field& f) { return std::max<int>(f.width, 0); }

// dest (width + 1 bytes) = the text up to its terminator or width, blanks
// behind it.
void pad_copy(char* dest, const char* text, int width) {
    // "AB" with width 5 gives "AB" and three blanks; a null text gives five blanks, and a longer
    // text is cut at the width.
    int i = 0;
    for (; i < width && text && text[i] != '\0'; ++i) dest[i] = text[i];
    for (; i < width; ++i) dest[i] = ' ';
    dest[width] = '\0';
}

void justify(char* text, bool right, bool keep_leading) {
    if (right)
        right_justify(text);
    else if (!keep_leading)
        trim_leading_blanks(text);
}

void justify_edit(screen_field& f) { justify(f.edit, f.options & OPT_EDIT_RIGHT, f.options & OPT_EDIT_KEEP_LEADING); }

void show_with(screen_field& f, int attr, bool right, bool keep_leading) {
    // The edit copy serves as scratch space: showing a field overwrites what was in edit and
    // leaves value untouched.
    pad_copy(f.edit, f.value, field_width(f));
    justify(f.edit, right, keep_leading);
    f.window.attr = attr;
    put_field_text(f.edit, f.window);
}

bool ends_page(int key) {
    switch (key) {
    case KEY_ESC:
    case KEY_ALT_P:
    case KEY_ALT_L:
    case KEY_ALT_F:
    case KEY_ALT_S:
    case KEY_ALT_Y:
    case KEY_SHIFT_F1:
    case KEY_SHIFT_F2:
    case KEY_SHIFT_F3:
    case KEY_SHIFT_F4: return true;
    default: return false;
    }
}

// The field that stops the page check, or -1 when every field passes.
int page_check(screen_field** fields, int count, int extra_check) {
    for (int i = 0; i < count; ++i) {
        screen_field& f = *fields[i];
        // The operator cannot correct a display-only field, so a refused value there would keep
        // F10 from ever ending the page.
        if (f.options & OPT_DISPLAY_ONLY) continue;
        kit_cursor_set(f.window, 0, 0);
        if (!value_passes(f, extra_check)) return i;
    }
    return -1;
}

int read_display_only_page() {
    kit_cursor_hide();
    int key;
    do {
        key = kit_read_key();
    } while (key != KEY_PGDN && key != KEY_PGUP && key != KEY_F10 && key != KEY_ESC);
    kit_cursor_show();
    return key;
}

// One call of edit_field: the field, its window and the editor's flags.
class FieldEditor {
public:
    explicit FieldEditor(screen_field& f)
        : f_(f),
          win_(f.window),
          w_(field_width(f)),
          last_(std::max(0, w_ - 1)),
          start_value_(static_cast<std::size_t>(w_) + 1, '\0') {}

    int run();

private:
    enum class Step { stay, leave };

    void write_copy() { put_field_text(f_.edit, win_); }
    // Sets col_ and the window's cursor together; edit_insert_char takes its column from the
    // window, so the two must not drift apart.
    void cursor_to(int col) {
        col_ = std::clamp(col, 0, last_);
        kit_cursor_set(win_, 0, col_);
    }
    // A reset of the edit copy to text: justified, written, cursor at 0.
    void reset_to(const char* text) {
        pad_copy(f_.edit, text, w_);
        justify_edit(f_);
        write_copy();
        cursor_to(0);
    }
    void blank_copy() {
        pad_copy(f_.edit, "", w_);
        write_copy();
        cursor_to(0);
    }
    void type_char(int key);
    void help(int key);
    Step list_key(int key);
    Step take_choice(int& key);
    Step act(int& key);
    bool end_bit(int key) const;

    screen_field& f_;
    KitWindow& win_;
    const int w_;
    const int last_;
    std::string start_value_;  // the value as this edit began, padded
    int col_ = 0;
    // A key to be handled before the keyboard is read again; 0 means none.
    int pending_ = 0;
    // True until the first key that is_edit_key accepts; if that key is a character, it may clear
    // the old text.
    bool first_key_ = true;
    bool insert_ = false;
    // False lets run end without matching and checking the text; the edit copy is stored in value
    // all the same.
    bool accept_ = true;
    choice_list_state list_{};
};

void FieldEditor::type_char(int key) {
    // In insert mode a gap is opened first, at the cost of the last character; otherwise the key
    // overwrites. On the last column the cursor stays, so further typing replaces that character.
    if (insert_) edit_insert_char(f_.edit, last_, win_, 1);
    kit_put_char(win_, key);
    f_.edit[col_] = static_cast<char>(key);
    cursor_to(col_ < last_ ? col_ + 1 : col_);
}

void FieldEditor::help(int key) {
    int bottom = win_.first_row <= 12 ? 1 : 0;
    if (key == KEY_ALT_K) {
        show_help("keys.hlp", bottom);
    } else {
        const char* name = f_.help_name && *f_.help_name ? f_.help_name : nullptr;
        choice_window* cw = f_.choices.get();
        // The selected choice's own help replaces the field's when the list is open, its index
        // lies within help_names and that entry is set. Otherwise the field's name stays, or null
        // if it has none.
        if (list_.open && cw && !cw->help_names.empty() && list_.current >= 0 &&
            static_cast<std::size_t>(list_.current) < cw->help_names.size() &&
            cw->help_names[static_cast<std::size_t>(list_.current)])
            name = cw->help_names[static_cast<std::size_t>(list_.current)]->c_str();
        show_help(name, bottom);
    }
    kit_cursor_set(win_, 0, col_);
}

bool FieldEditor::end_bit(int key) const {
    // These keys leave the field only where its bits allow it; four are looked up in options and
    // five in state. Without its bit, act ignores the key.
    switch (key) {
    case KEY_ALT_L: return f_.options & OPT_END_ALT_L;
    case KEY_ALT_S: return f_.options & OPT_END_ALT_S;
    case KEY_ALT_Y: return f_.options & OPT_END_ALT_Y;
    case KEY_ALT_P: return f_.options & OPT_END_ALT_P;
    case KEY_ALT_F: return f_.state & ST_END_ALT_F;
    case KEY_SHIFT_F1: return f_.state & ST_END_SHIFT_F1;
    case KEY_SHIFT_F2: return f_.state & ST_END_SHIFT_F2;
    case KEY_SHIFT_F3: return f_.state & ST_END_SHIFT_F3;
    case KEY_SHIFT_F4: return f_.state & ST_END_SHIFT_F4;
    default: return false;
    }
}

// The moving keys of an open list.
FieldEditor::Step FieldEditor::list_key(int key) {
    choice_window& cw = *f_.choices;
    const int rows = list_.last_row + 1;
    const bool all_fit = list_.last_index < rows;
    auto select = [&](int index, int row) {
        // Needs list_ to describe what is on the screen, because the old line is set back to
        // normal before the new one is marked.
        show_choice_normal(list_.current, list_.cursor_row, cw);
        list_.current = static_cast<std::int16_t>(index);
        list_.cursor_row = static_cast<std::int16_t>(row);
        show_choice_selected(index, row, cw);
    };
    auto redraw_from = [&](int index) {
        draw_choice_list(index, 0, cw);
        list_.current = static_cast<std::int16_t>(index);
        list_.cursor_row = 0;
    };
    switch (key) {
    case KEY_UP:
        if (list_.current == 0) break;
        show_choice_normal(list_.current, list_.cursor_row, cw);
        if (list_.cursor_row == 0)
            kit_window_scroll(cw.window, 1, 2);
        else
            --list_.cursor_row;
        --list_.current;
        show_choice_selected(list_.current, list_.cursor_row, cw);
        break;
    case KEY_DOWN:
        if (list_.current >= list_.last_index) break;
        show_choice_normal(list_.current, list_.cursor_row, cw);
        if (list_.cursor_row >= list_.last_row)
            kit_window_scroll(cw.window, 1, 3);
        else
            ++list_.cursor_row;
        ++list_.current;
        show_choice_selected(list_.current, list_.cursor_row, cw);
        break;
    // current - cursor_row is the index on the top row. With 8 rows, current 18 and cursor_row 2
    // the top is 16 and the new page starts at 8; near the beginning it is held at 0.
    case KEY_PGUP: redraw_from(std::max(0, list_.current - list_.cursor_row - rows)); break;
    case KEY_PGDN: {
        if (all_fit) {
            select(list_.last_index, list_.last_index);
            break;
        }
        const int top = list_.current - list_.cursor_row;
        // The highest top that still fills the window: last_index 19 and last_row 7 give 12. From
        // top 8 the next page would start at 16 and is held at 12; from top 12 the mark just goes
        // to the last choice.
        const int last_top = list_.last_index - list_.last_row;
        if (top >= last_top)
            select(list_.last_index, list_.last_row);
        else
            redraw_from(std::min(top + rows, last_top));
        break;
    }
    case KEY_HOME: redraw_from(0); break;
    case KEY_END:
        if (all_fit) {
            select(list_.last_index, list_.last_index);
        } else {
            draw_choice_list(list_.last_index - list_.last_row, 0, cw);
            // list_ is set to the freshly drawn page before select, which would otherwise unmark a
            // row by the old page's position.
            list_.current = static_cast<std::int16_t>(list_.last_index - list_.last_row);
            list_.cursor_row = 0;
            select(list_.last_index, list_.last_row);
        }
        break;
    default: break;
    }
    kit_cursor_set(win_, 0, col_);
    return Step::stay;
}

// Enter on an open list with the cursor at column 0: the selected choice
// becomes the text and is checked at once.
FieldEditor::Step FieldEditor::take_choice(int& key) {
    choice_window& cw = *f_.choices;
    pad_copy(f_.edit, choice_text(cw, list_.current), w_);
    cw.chosen = list_.current;
    write_copy();
    cursor_to(0);
    // Cleared so that a choice that passes leaves run without being matched and checked again,
    // also when the key that leaves is the queued F10.
    accept_ = false;
    if (!check_field(f_, f_.edit, 1)) {
        // Refused: the list stays open and the text is checked again when
        // the field is left.
        accept_ = true;
        write_copy();
        cursor_to(0);
        return Step::stay;
    }
    close_choice_list(list_.open, cw);
    if (f_.state & ST_ENTER_IS_F10) {
        pending_ = KEY_F10;
        return Step::stay;
    }
    key = KEY_ENTER;
    return Step::leave;
}

FieldEditor::Step FieldEditor::act(int& key) {
    const bool open = list_.open != 0;
    if (is_field_char(key)) {
        type_char(key);
        return Step::stay;
    }
    switch (key) {
    case KEY_BACKSPACE:
        if (col_ > 0) {
            cursor_to(col_ - 1);
            kit_put_char(win_, ' ');
            f_.edit[col_] = ' ';
        }
        return Step::stay;
    case KEY_LEFT: cursor_to(col_ == 0 ? last_ : col_ - 1); return Step::stay;
    case KEY_RIGHT: cursor_to(col_ >= last_ ? 0 : col_ + 1); return Step::stay;
    case KEY_CTRL_HOME: cursor_to(0); return Step::stay;
    case KEY_CTRL_END: cursor_to(last_); return Step::stay;
    case KEY_INS:
        insert_ = !insert_;
        kit_cursor_shape(insert_ ? 1 : 0);
        return Step::stay;
    case KEY_DEL: edit_insert_char(f_.edit, last_, win_, 0); return Step::stay;
    case KEY_ALT_B: blank_copy(); return Step::stay;
    case KEY_ALT_U: reset_to(start_value_.c_str()); return Step::stay;
    case KEY_ALT_R: reset_to(f_.original); return Step::stay;
    case KEY_ALT_E: reset_to(f_.default_text); return Step::stay;
    case KEY_ALT_X:
        run_dos_shell(&win_);
        kit_cursor_set(win_, 0, col_);
        return Step::stay;
    case KEY_ALT_K:
    case KEY_ALT_H: help(key); return Step::stay;
    case KEY_F8:
        if (f_.choices && !open) {
            open_choice_list(*f_.choices, list_);
            kit_cursor_set(win_, 0, col_);
        }
        return Step::stay;
    case KEY_UP:
    case KEY_DOWN:
    case KEY_PGUP:
    case KEY_PGDN:
    case KEY_HOME:
    case KEY_END: return open ? list_key(key) : Step::leave;
    case KEY_TAB:
    case KEY_SHIFT_TAB:
    case KEY_CTRL_LEFT:
    case KEY_CTRL_RIGHT:
    case KEY_F10: return Step::leave;
    case KEY_ENTER:
        // With the cursor away from column 0, Enter works on the typed text as if no list were
        // open.
        if (open && col_ == 0) return take_choice(key);
        if (f_.state & ST_ENTER_IS_F10) {
            // The queued F10 is handled on the next turn of run's loop and leaves through its own
            // case, so the caller sees F10 and not Enter.
            pending_ = KEY_F10;
            return Step::stay;
        }
        return Step::leave;
    case KEY_ESC:
        // With a list open, Esc closes it and stays in the field. ST_ESC_AFTER_LIST queues another
        // Esc, which then leaves the field as well.
        if (open) {
            close_choice_list(list_.open, *f_.choices);
            kit_cursor_set(win_, 0, col_);
            if (f_.state & ST_ESC_AFTER_LIST) pending_ = KEY_ESC;
            return Step::stay;
        }
        accept_ = false;
        return Step::leave;
    case KEY_ALT_D:
    case KEY_ALT_O:
        if (open) close_choice_list(list_.open, *f_.choices);
        // No check is made: for these two keys run_form asks about replacing the whole page, so
        // this field's text need not pass.
        accept_ = false;
        return Step::leave;
    default: return end_bit(key) ? Step::leave : Step::stay;
    }
}

int FieldEditor::run() {
    pad_copy(f_.edit, f_.value, w_);
    // Taken before a key is read, so Alt-U can undo the whole edit, including rounds that a check
    // refused.
    pad_copy(start_value_.data(), f_.value, w_);
    bool show_message = false;
    if (f_.options & OPT_MESSAGE_PENDING) {
        f_.options &= static_cast<std::uint16_t>(~OPT_MESSAGE_PENDING);
        show_message = true;
    }
    const bool auto_clear = !(f_.options & OPT_KEEP_ON_TYPING);
    justify_edit(f_);
    if (f_.state & ST_OPEN_CHOICES) pending_ = KEY_F8;

    const bool has_help = f_.help_name && *f_.help_name;
    const bool has_choices = f_.choices != nullptr;
    const bool key_help = !(f_.state & ST_NO_KEY_HELP) && (has_help || has_choices);
    if (key_help)
        key_help_line(has_help && has_choices ? "Alt-H,Help,F8,Choice Help"
                      : has_help              ? "Alt-H,Help"
                                              : "F8,Choice Help");

    int key = 0;
    for (;;) {
        // A round starts here: once at the beginning and again after a refused text, which stays
        // in the edit copy for correction.
        insert_ = false;
        write_copy();
        if (show_message) {
            msg_continue(f_.message, MSG_WAIT);
            show_message = false;
        }
        cursor_to(0);
        for (;;) {
            if (pending_) {
                key = pending_;
                pending_ = 0;
            } else {
                key = kit_read_key();
            }
            // With "OLD" in the field, typing X first gives "X". A first edit key that is no
            // character uses up first_key_, and X then replaces or pushes in one character. A
            // refused text does not set first_key_ again.
            if (first_key_ && is_edit_key(key)) {
                first_key_ = false;
                if (is_field_char(key) && auto_clear) blank_copy();
            }
            if (act(key) == Step::leave) break;
        }
        if (insert_) kit_cursor_shape(0);
        if (!accept_) break;
        justify_edit(f_);
        if (match_choice(f_, f_.choices.get(), list_) && check_field(f_, f_.edit, 1)) break;
    }

    // Store the copy as the value.
    std::memcpy(f_.value, f_.edit, static_cast<std::size_t>(w_) + 1);
    // value already has its copy, so edit can be trimmed here; blanks that justification put in
    // front then do not count in the compare.
    trim_leading_blanks(f_.edit);
    if (std::strcmp(f_.edit, f_.original) != 0)
        f_.state |= ST_CHANGED;
    else
        f_.state &= static_cast<std::uint16_t>(~ST_CHANGED);
    justify(f_.value, f_.options & OPT_VALUE_RIGHT, f_.options & OPT_VALUE_KEEP_LEADING);
    // Without OPT_FULL_WIDTH the padding at the end becomes terminators, so "AB" in a field of 5
    // is stored without its three blanks.
    if (!(f_.options & OPT_FULL_WIDTH)) trailing_blanks_to_nul(f_.value, w_);
    if (key_help) clear_key_help();
    return key;
}

}  // namespace

int edit_field(screen_field& field) { return FieldEditor(field).run(); }

int value_passes(screen_field& field, int extra_check) {
    if ((field.options & OPT_REQUIRED) && is_blank_text(field.value)) {
        // Nothing is shown yet; the next edit_field on this field clears the flag and shows the
        // message.
        field.message = MSG_ENTRY_REQUIRED;
        field.options |= OPT_MESSAGE_PENDING;
        return 0;
    }
    return check_field(field, field.value, extra_check);
}

void show_field(screen_field& field, int attr) {
    show_with(field, attr, field.options & OPT_VALUE_RIGHT, field.options & OPT_VALUE_KEEP_LEADING);
}

void show_active_field(screen_field& field, int attr) {
    show_with(field, attr, field.options & OPT_EDIT_RIGHT, field.options & OPT_EDIT_KEEP_LEADING);
}

void edit_insert_char(char* edit, int last_col, KitWindow& window, int mode) {
    const int c = std::clamp(window.cursor_col, 0, std::max(0, last_col));
    // "ABCD" with the cursor on column 1 becomes "ACD " for mode 0 and "A BC" otherwise. The
    // insert loop runs from the right, so each character is moved before its place is overwritten.
    if (mode == 0) {
        for (int i = c; i < last_col; ++i) edit[i] = edit[i + 1];
        edit[last_col] = ' ';
    } else {
        for (int i = last_col; i > c; --i) edit[i] = edit[i - 1];
        edit[c] = ' ';
    }
    put_field_text(edit, window);
    kit_cursor_set(window, 0, c);
}

// Decides which keys end the chance to clear a field by typing: the codes listed, the range -87 to
// -79 and the characters a field takes.
int is_edit_key(int key) {
    switch (key) {
    case 8:
    case 9:
    case 13:
    case 27:
    case -119:
    case -117:
    case -116:
    case -115:
    case -77:
    case -75:
    case -73:
    case -72:
    case -71:
    case -68:
    case -48:
    case -45:
    case -38:
    case -35:
    case -33:
    case -32:
    case -31:
    case -25:
    case -24:
    case -22:
    case -21:
    case -19:
    case -18:
    case -15: return 1;
    default:
        if (key >= -87 && key <= -79) return 1;
        return is_field_char(key);
    }
}

int nearest_field(screen_field* const* fields, int count, int current, int direction) {
    if (count <= 1 || current < 0 || current >= count) return current;
    const int row = fields[current]->window.first_row;
    const int col = fields[current]->window.first_col;
    auto row_of = [&](int i) { return fields[i]->window.first_row; };
    auto col_of = [&](int i) { return fields[i]->window.first_col; };

    if (direction == NEAREST_UP || direction == NEAREST_DOWN) {
        const bool up = direction == NEAREST_UP;
        // Two passes: the nearest row in the direction, then the field of that row nearest in
        // column, the first one on a tie. With rows 3, 5 and 9, Up from 5 gives 3, while Up from 3
        // finds none and wraps to 9.
        int target = -1, best = 25;
        int wrap = row_of(0);
        for (int i = 0; i < count; ++i) {
            int d = up ? row - row_of(i) : row_of(i) - row;
            if (d > 0 && d < best) {
                best = d;
                target = row_of(i);
            }
            wrap = up ? std::max(wrap, row_of(i)) : std::min(wrap, row_of(i));
        }
        if (target < 0) target = wrap;
        int found = current, dist = -1;
        for (int i = 0; i < count; ++i) {
            if (row_of(i) != target) continue;
            int d = std::abs(col_of(i) - col);
            if (dist < 0 || d < dist) {
                dist = d;
                found = i;
            }
        }
        return found;
    }

    const bool left = direction == NEAREST_LEFT;
    if (!left && direction != NEAREST_RIGHT) return current;
    int found = -1, best = 80;
    // The far end of the row: with columns 10, 30 and 50, Left from 10 goes to 50. The current
    // field lies in its own row, so wrap is always set in the loop, and a field alone in its row
    // returns itself.
    int wrap = -1;
    for (int i = 0; i < count; ++i) {
        if (row_of(i) != row) continue;
        int d = left ? col - col_of(i) : col_of(i) - col;
        if (d > 0 && d < best) {
            best = d;
            found = i;
        }
        if (wrap < 0 || (left ? col_of(i) > col_of(wrap) : col_of(i) < col_of(wrap))) wrap = i;
    }
    return found >= 0 ? found : wrap;
}

int run_form(screen_field** fields, int& index, int count, int extra_check) {
    if (!fields || count <= 0) return KEY_ESC;
    index = std::clamp(index, 0, count - 1);
    int display_only = 0;
    for (int i = 0; i < count; ++i) {
        screen_field& f = *fields[i];
        kit_window_show(f.window);
        if (f.options & OPT_DISPLAY_ONLY) {
            show_field(f, kit::ATTR_LTXT);
            ++display_only;
        } else if (i == index) {
            show_active_field(f, kit::ATTR_LDYNA);
        } else {
            show_field(f, kit::ATTR_LDYNI);
        }
    }
    if (display_only == count) return read_display_only_page();

    // Lets a page that starts on a display-only field move on to the next one.
    int key = KEY_TAB;
    int cur = index;
    int passed_over = 0;  // display-only fields passed in a row
    for (;;) {
        screen_field& f = *fields[cur];
        if (f.options & OPT_DISPLAY_ONLY) {
            // key still holds the move that led here and is repeated in the same direction. Home
            // and End would come back to the same field for ever, so they go on as Tab and
            // Shift-Tab: with field 0 display-only, Home ends on field 1 if that is editable.
            if (key == KEY_HOME)
                key = KEY_TAB;
            else if (key == KEY_END)
                key = KEY_SHIFT_TAB;
            // Up and Down can circle between display-only fields: after as
            // many steps as the page has fields, go on as Tab.
            if (++passed_over >= count) key = KEY_TAB;
        } else {
            passed_over = 0;
            // edit_field writes with the window's attribute and does not set it, so it is set
            // first.
            f.window.attr = kit::ATTR_LDYNA;
            key = edit_field(f);
            show_field(f, kit::ATTR_LDYNI);
        }

        switch (key) {
        case KEY_TAB:
        case KEY_ENTER: cur = cur + 1 < count ? cur + 1 : 0; break;
        case KEY_SHIFT_TAB: cur = cur > 0 ? cur - 1 : count - 1; break;
        case KEY_HOME: cur = 0; break;
        case KEY_END: cur = count - 1; break;
        case KEY_UP: cur = nearest_field(fields, count, cur, NEAREST_UP); break;
        case KEY_DOWN: cur = nearest_field(fields, count, cur, NEAREST_DOWN); break;
        case KEY_CTRL_LEFT: cur = nearest_field(fields, count, cur, NEAREST_LEFT); break;
        case KEY_CTRL_RIGHT: cur = nearest_field(fields, count, cur, NEAREST_RIGHT); break;
        case KEY_F10:
        case KEY_PGUP:
        case KEY_PGDN: {
            int stop = page_check(fields, count, extra_check);
            if (stop < 0) {
                index = cur;
                return key;
            }
            // Goes to the refused field, which is editable because page_check skips the
            // display-only ones.
            cur = stop;
            break;
        }
        case KEY_ALT_D:
            // The form only asks: on yes the key goes back to the caller with the values as they
            // are, on no the same field is edited again.
            if (ask_yes_no("All fields will be set to defaults.  Are you sure?")) {
                index = cur;
                return key;
            }
            break;
        case KEY_ALT_O:
            if (ask_yes_no("All fields will be set to original strings.  Are you sure?")) {
                index = cur;
                return key;
            }
            break;
        default:
            // These keys end the page without page_check, so the caller may get values that were
            // not tested; with other keys the loop edits the same field again.
            if (ends_page(key)) {
                index = cur;
                return key;
            }
            break;
        }
    }
}

}  // namespace scr
