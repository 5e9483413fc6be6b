/*
 * Runs a paged grid in which the user marks entries, and writes the status texts around it.
 * select_modules sets up one Selection and feeds it keys until on_key returns 0 or 1. The key
 * handlers change the cursor, the page and its bounds, then repaint through draw_module_page. The
 * marks live in the caller's list, where toggle_matching flips them, so they outlast Esc; only F10
 * hands the list to build_module_tree. The status writers share the position and attribute kept in
 * the whole-screen window, so both must be set before a text is put.
 */
#include "mpick/screen.h"

#include <algorithm>
#include <cstdio>

#include "screenlib/help.h"
#include "screenlib/messages.h"

namespace mpick {
namespace {

// Indexed by the SelectionMode value, so the order must follow that enum.
constexpr const char* kModeWords[] = {"JOB", "RING", "PCU", "MODULE"};
constexpr size_t kExtensionLen = 4;  // ".MHD", ".CFG"

// Rounds up: 210 entries give 209 / 210 + 1 = 1 page, 211 give 2. Division truncates toward zero,
// so a count of 0 still gives 1.
int pages_of(int count) { return (count - 1) / PAGE_ITEMS + 1; }

int item_attr(const AllmodEntry& e, bool under_cursor) {
    if (e.selected) return under_cursor ? ATTR_ITEM_SELECTED_CURSOR : ATTR_ITEM_SELECTED;
    return under_cursor ? ATTR_ITEM_CURSOR : ATTR_ITEM;
}

// k counts over the whole list; the remainders drop the page. Item 25 lands on row 4, column 3 + 7
// * 1 = 10, and item 235, one page on, lands on the same cell.
void item_place(kit::KitWindow& w, int k) {
    kit::kit_cursor_set(w, k % PAGE_ROWS, ITEM_FIRST_COLUMN + ITEM_PITCH * ((k / PAGE_ROWS) % PAGE_COLUMNS));
}

// One call's state. Counts and indices are int, so lists past 32,767
// entries page like short ones.
struct Selection {
    std::FILE* log;
    AllmodList& list;
    kit::KitWindow& window;
    int mode = MODE_MODULE;
    int count = 0;
    int page = 0;
    // Bounds of the shown page, both inclusive and counted over the whole list.
    int first = 0;
    int last = 0;
    int cursor = 0;

    void draw(int from, int to) { draw_module_page(window, list, from, to, cursor); }

    // The cursor must already hold the new index, so that the first draw gives the old item its
    // attributes without the cursor.
    void repaint_move(int old) {
        if (old != cursor) draw(old, old);
        draw(cursor, cursor);
    }

    void clear_window() {
        window.attr = ATTR_SCREEN_TEXT;
        kit::kit_window_clear(window);
    }

    // With 250 entries, page 1 runs from 210 to min(419, 249) = 249.
    void bounds_of(int p) {
        first = PAGE_ITEMS * p;
        last = std::min(first + PAGE_ITEMS - 1, count - 1);
    }

    // Shows page p with the cursor at the given item; a page that is not
    // full is drawn on a cleared window.
    void show_page(int p, int new_cursor) {
        page = p;
        bounds_of(p);
        if ((last + 1) % PAGE_ITEMS != 0) clear_window();
        show_page_number(page, count);
        // Page Down can aim past a short last page: from item 100 of 250 it asks for 310 and gets
        // 249.
        cursor = std::clamp(new_cursor, first, last);
        draw(first, last);
    }

    // Home and End: the new page is always drawn on a cleared window.
    void jump(int p, int new_cursor) {
        int old = cursor;
        // Not clamped as in show_page, so the caller must pass an index that lies on page p.
        cursor = new_cursor;
        bounds_of(p);
        if (p != page) {
            clear_window();
            page = p;
            show_page_number(page, count);
            draw(first, last);
        } else {
            repaint_move(old);
        }
    }

    void move_to(int target) {
        int old = cursor;
        cursor = target;
        repaint_move(old);
    }

    void tab() {
        // On the last entry next equals the cursor, which is redrawn in place; Tab does not wrap
        // to the start.
        int next = std::min(cursor + 1, count - 1);
        if (next > last)
            show_page(page + 1, PAGE_ITEMS * (page + 1));
        else
            move_to(next);
    }

    void shift_tab() {
        int prev = std::max(cursor - 1, 0);
        if (prev < first)
            show_page(page - 1, PAGE_ITEMS * page - 1);
        else
            move_to(prev);
    }

    void enter() {
        // A copy, because toggle_matching changes entries of the list while it compares them with
        // the key.
        AllmodEntry key = list[static_cast<size_t>(cursor)];
        toggle_matching(mode, key, list);
        // In module mode the step to the next item also repaints the one just flipped. The wider
        // modes can change many items of the page, so all of it is redrawn and the cursor stays.
        if (mode == MODE_MODULE)
            tab();
        else
            draw(first, last);
    }

    // Returns 0 or 1 when the key ends the screen, else -1.
    int on_key(int key) {
        switch (key) {
        case kit::KEY_TAB: tab(); break;
        case kit::KEY_SHIFT_TAB: shift_tab(); break;
        case kit::KEY_ENTER: enter(); break;
        case kit::KEY_DOWN: {
            int next = cursor + 1;
            // A multiple of 21 is the top of the next column, so Down stops at a column's foot:
            // from item 20 the cursor stays.
            move_to(next < count && next <= last && next % PAGE_ROWS != 0 ? next : cursor);
            break;
        }
        case kit::KEY_UP: move_to(cursor % PAGE_ROWS != 0 && cursor != first ? cursor - 1 : cursor); break;
        case kit::KEY_RIGHT:
            // One column is 21 items: on a page ending at 249, Right from 230 would need 251 and
            // stays.
            move_to(cursor + PAGE_ROWS <= last && cursor + PAGE_ROWS < count ? cursor + PAGE_ROWS : cursor);
            break;
        case kit::KEY_LEFT:
            move_to(cursor - PAGE_ROWS >= first && cursor - PAGE_ROWS >= 0 ? cursor - PAGE_ROWS : cursor);
            break;
        case kit::KEY_PGDN:
            if (page < (count - 1) / PAGE_ITEMS) show_page(page + 1, cursor + PAGE_ITEMS);
            break;
        case kit::KEY_PGUP:
            if (page > 0) show_page(page - 1, cursor - PAGE_ITEMS);
            break;
        case kit::KEY_HOME: jump(0, 0); break;
        case kit::KEY_END: jump((count - 1) / PAGE_ITEMS, count - 1); break;
        case kit::KEY_F1:
        case kit::KEY_F2:
        case kit::KEY_F3:
        case kit::KEY_F4:
            // Relies on the codes of F1 to F4 falling by one each, which gives 0 to 3 in the order
            // of SelectionMode.
            mode = kit::KEY_F1 - key;
            show_selection_mode(mode);
            break;
        case kit::KEY_F10: return 0;
        case kit::KEY_ESC: return 1;
        case kit::KEY_ALT_H:
        case kit::KEY_ALT_K:
            scr::show_help(HELP_FILE, 1);
            kit::kit_cursor_restore(window);  // the help leaves the screen cursor in its window
            break;
        default: scr::beep(); break;
        }
        return -1;
    }
};

}  // namespace

int select_modules(std::FILE* log, AllmodList& list, ModuleNode& root, const std::string&, kit::KitWindow& window) {
    Selection s{log, list, window};
    s.count = count_allmod_entries(list);
    // Ends before anything is drawn, so the key handlers can count on at least one entry.
    if (s.count == 0) return 1;
    s.bounds_of(0);
    show_selection_mode(s.mode);
    show_page_number(s.page, s.count);
    s.draw(s.first, s.last);
    for (;;) {
        int result = s.on_key(kit::kit_read_key());
        if (result == 1) return 1;
        if (result == 0) {
            build_module_tree(log, list, root, 1);
            return 0;
        }
    }
}

std::string item_text(const AllmodEntry& entry) {
    const std::string& name = entry.file_name;
    // A name of four characters or fewer gives an empty text instead of a length wrapped below
    // zero. A 12-character name leaves 8 and is then cut to 7.
    size_t len = name.size() > kExtensionLen ? name.size() - kExtensionLen : 0;
    return name.substr(0, std::min<size_t>(len, ITEM_PITCH));
}

void draw_module_page(kit::KitWindow& w, const AllmodList& list, int from, int to, int cursor) {
    // With the rest of the row blanked, each item would wipe its neighbours.
    w.options &= ~kit::KIT_WOPT_CLEAR_EOL;
    for (int k = from; k <= to && k < static_cast<int>(list.size()); ++k) {
        const AllmodEntry& e = list[static_cast<size_t>(k)];
        item_place(w, k);
        w.attr = item_attr(e, k == cursor);
        kit::kit_window_printf(w, "%s", item_text(e).c_str());
    }
    // The loop leaves the window cursor behind the last item printed. The option is set afterwards
    // whatever it was on entry.
    item_place(w, cursor);
    w.options |= kit::KIT_WOPT_CLEAR_EOL;
}

void show_selection_mode(int mode) {
    put_cursor(55, 0);
    set_text_attr(ATTR_SCREEN_TEXT, 0);
    put_string("  Selection by ");
    set_text_attr(ATTR_SCREEN_VALUE, 0);
    // A mode outside 0 to 3 shows the nearest word instead of reading past the table.
    put_string(kModeWords[std::clamp(mode, 0, 3)]);
}

void show_page_number(int page, int count) {
    put_cursor(60, 24);
    set_text_attr(ATTR_SCREEN_TEXT, 0);
    put_string("Page ");
    set_text_attr(ATTR_SCREEN_VALUE, 0);
    put_number(page + 1, 2);
    set_text_attr(ATTR_SCREEN_TEXT, 0);
    put_string(" of ");
    set_text_attr(ATTR_SCREEN_VALUE, 0);
    put_number(pages_of(count), 2);
}

void toggle_matching(int mode, const AllmodEntry& key, AllmodList& list) {
    // Each flag flips on its own, so a group with mixed marks comes out inverted, not uniform.
    for (AllmodEntry& e : list) {
        const std::string& name = e.file_name;
        std::string a, b;
        switch (mode) {
        case MODE_JOB: a = b = name; break;
        case MODE_RING:
            a = name.substr(0, 1);
            b = key.file_name.substr(0, 1);
            break;
        case MODE_PCU:
            a = key.file_name.substr(0, 3);
            b = name.substr(0, 3);
            break;
        case MODE_MODULE:
            a = key.file_name;
            b = name;
            break;
        default: continue;
        }
        // Tests whether b begins with a: in PCU mode the key A12B.MHD gives A12, which matches
        // A123.MHD but not A13B.MHD. In job mode both are the same string, so every entry flips.
        if (b.compare(0, a.size(), a) == 0) e.selected = e.selected ? 0 : 1;
    }
}

// ---------------------------------------------------------------- whole screen

void put_cursor(int x, int y) {
    // A position off the screen is ignored, and the next text goes to the old place.
    if (x < 0 || x >= kit::KIT_SCREEN_COLS || y < 0 || y >= kit::KIT_SCREEN_ROWS) return;
    kit::KitWindow& w = kit::kit_whole_screen();
    w.cursor_col = x;
    w.cursor_row = y;
    kit::kit_screen_cursor_move(y, x);
}

int cursor_x() {
    // The screen cursor may stand in another window, so it is first brought back to this window's
    // position.
    kit::kit_cursor_restore(kit::kit_whole_screen());
    int row, col;
    kit::kit_screen_cursor_get(row, col);
    return col;
}

int cursor_y() {
    kit::kit_cursor_restore(kit::kit_whole_screen());
    int row, col;
    kit::kit_screen_cursor_get(row, col);
    return row;
}

void clear_whole_screen() { kit::kit_window_clear(kit::kit_whole_screen()); }

void set_text_attr(int code, int mode) {
    if (code < 0 || code > 255 || (mode != 0 && mode != 128)) return;
    kit::kit_whole_screen().attr = code;
}

void put_string(const char* text) { kit::kit_window_puts(kit::kit_whole_screen(), text); }

void put_number(int value, int width) {
    char text[32];
    // The width is a minimum: 7 at width 2 gets one leading blank, 123 is written whole.
    std::snprintf(text, sizeof text, "%*d", width, value);
    put_string(text);
}

void put_blanks(int fill, int count) {
    if (count <= 0 || fill < 1 || fill > 255) return;
    const char* blanks = kit::kit_blank_string(count);
    if (!blanks) return;
    kit::KitWindow& w = kit::kit_whole_screen();
    // Remembered so that the next text starts where the blanks began.
    int row = w.cursor_row, col = w.cursor_col;
    put_string(blanks);
    w.cursor_row = row;
    w.cursor_col = col;
}

void clear_to_row_end() { put_blanks(' ', kit::KIT_SCREEN_COLS - cursor_x()); }

void clear_row(int y) {
    if (y < 0 || y >= kit::KIT_SCREEN_ROWS) return;
    put_cursor(0, y);
    clear_to_row_end();
    // put_blanks resets only the position recorded in the window; this moves the screen cursor to
    // column 0 as well.
    put_cursor(0, y);
}

void say_unreadable_directories(const std::vector<std::string>& dirs, const std::string& start_dir) {
    for (const std::string& dir : dirs) {
        // Named from the start directory, as the scan sees the tree.
        const std::string prefix = start_dir.back() == '\\' ? start_dir : start_dir + "\\";
        // The backslash in the prefix keeps C:\OLD from matching a start of C:\OL, while
        // C:\OL\DESC is shown as DESC. A directory outside the start is shown whole.
        const std::string shown = dir.compare(0, prefix.size(), prefix) == 0 ? dir.substr(prefix.size()) : dir;
        const std::string text = "Cannot read directory " + shown + " ... skipping";
        scr::msg_continue(text.c_str(), scr::MSG_WAIT);
    }
}

}  // namespace mpick
