#include "screenlib/listpage.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "screenlib/help.h"
#include "screenlib/keyline.h"
#include "screenlib/messages.h"
#include "screenlib/selectorstate.h"
#include "screenlib/worklist.h"

namespace scr {
namespace {

inline constexpr const char* KEY_LINE = "Alt-H,Help";
inline constexpr const char* MSG_BAD_EXTENSION = "File with Invalid Extension to Select/Deselect";
inline constexpr const char* ASK_EXIT_UNSELECTED = "No files selected.  Do you still wish to exit?";
inline constexpr const char* ASK_REMOVE_UNSELECTED = "Request to remove non selected. Are you sure?";

ListPageState& page() { return list_page_state(); }
FileListState& lists() { return file_list_state(); }

int slot_count() { return PAGE_ROWS * page().columns; }
// A slot off the grid gives null like an empty one, so callers can probe the row below the page's
// last without a test of their own.
file_node* slot(int s) { return s >= 0 && s < slot_count() ? page().slots[s] : nullptr; }
int row_of(int s) { return s / page().columns; }
int col_of(int s) { return s % page().columns; }
bool is_header(const file_node* n) { return n && n->dir_text; }
bool is_dir_row(int row) { return is_header(slot(row * page().columns)); }
int last_used_row() { return page().used > 0 ? row_of(page().used - 1) : 0; }
// Files fill a row from the left without gaps, so the first empty slot ends it. A header row
// counts 1.
int row_length(int row) {
    int n = 0;
    while (n < page().columns && slot(row * page().columns + n)) ++n;
    return n;
}
// A page may lack its last row and still count as full: with 5 columns the limit is 75 used slots,
// which is 15 complete rows or a last row just begun.
bool page_full() { return page().used >= (PAGE_ROWS - 1) * page().columns; }
bool shows_end() { return page().last_shown == lists().tail; }
bool starts_at_head() { return lists().top == lists().head; }
bool selected(const file_node* n) { return test_flag_bit(n->flags, FLAG_SELECTED); }

// The first node of the row that holds the node: a header is a row of its
// own; a run's files lie in rows of C from its first file.
file_node* row_start(file_node* n) {
    if (!n || n->dir_text) return n;
    int index = 0;  // files before n in its run
    for (file_node* p = n->prev; p && !p->dir_text; p = p->prev) ++index;
    for (int back = index % page().columns; back > 0; --back) n = n->prev;
    return n;
}

// The first node of the row above the row that starts with the node.
file_node* previous_row_start(file_node* start) { return start && start->prev ? row_start(start->prev) : nullptr; }

// The node k rows after the row that starts with the node (null past the end).
file_node* rows_after(file_node* n, int k) {
    const int c = page().columns;
    for (; n && k > 0; --k) {
        if (n->dir_text) {
            n = n->next;
            continue;
        }
        // A run's short last row stops at the next header, so it counts as one row however few
        // files it holds.
        for (int i = 0; i < c && n && !n->dir_text; ++i) n = n->next;
    }
    return n;
}

// Numbers the nodes as fill_page would and gives the one that lands on the first slot of row
// "rows", or null when the list ends sooner. Page down passes 15, which makes the old page's last
// row the new top.
file_node* rows_forward(file_node* n, int rows) {
    const int c = page().columns;
    int s = 0;
    for (; n; n = n->next) {
        if (n->dir_text && s % c != 0) s += c - s % c;
        if (s >= rows * c) return n;
        s += n->dir_text ? c : 1;
    }
    return nullptr;
}

// The node's own row counts as one of the rows, so 16 from the tail puts the tail on the page's
// last row. A list with fewer rows above gives its head.
file_node* rows_back(file_node* n, int rows) {
    file_node* start = row_start(n);
    for (int k = 1; k < rows; ++k) {
        file_node* up = previous_row_start(start);
        if (!up) break;
        start = up;
    }
    return start;
}

void fill_page(file_node* p) {
    ListPageState& pg = page();
    const int c = pg.columns, total = slot_count();
    // Slots skipped at the end of a short row are not written below, so they must be null already
    // or they would keep nodes of the page before.
    for (int i = 0; i < total; ++i) pg.slots[i] = nullptr;
    lists().top = p;
    pg.last_shown = nullptr;
    pg.used = 0;
    int s = 0;
    while (p && s < total) {
        pg.slots[s] = p;
        pg.last_shown = p;
        pg.used = s + 1;
        // With 5 columns, a header in slot 0 puts its first file in slot 5. Seven files take slots
        // 5 to 11 and leave s at 12; a header that follows is moved on to 15, the start of the
        // next row.
        s += p->dir_text ? c : 1;
        p = p->next;
        if (p && p->dir_text && s % c != 0) s += c - s % c;
    }
}

file_node* last_page() { return rows_back(lists().tail, PAGE_ROWS); }

// The list window's cursor at a slot's item.
void window_cursor_at(int s) { kit::kit_cursor_set(page().list, row_of(s), page().positions[col_of(s)]); }

// The page's cursor slot, and the window cursor there.
void place_cursor(int s) {
    page().cursor = s;
    window_cursor_at(s);
}

// The bar goes where the list window's cursor stands, turned into screen coordinates, so the
// caller has to set that cursor first, as paint_slot does.
void paint_bar(kit::KitWindow& bar, int attr) {
    kit::KitWindow& list = page().list;
    kit::kit_window_goto(bar, list.first_row + list.cursor_row, list.first_col + list.cursor_col);
    kit::kit_cursor_restore(list);
    kit::kit_paint_attribute(bar, attr, -1);
}

void paint_header_bar(int row) {
    ListPageState& pg = page();
    if (!pg.header_bar_made) {
        kit::kit_window_define(pg.header_bar, 0, 0, 1, HEADER_BAR_WIDTH, kit::ATTR_LTXT, nullptr);
        pg.header_bar_made = true;
    }
    kit::KitWindow& list = pg.list;
    kit::kit_window_goto(pg.header_bar, list.first_row + row, list.first_col + 1);
    kit::kit_paint_attribute(pg.header_bar, kit::ATTR_LTXT, -1);
}

int paint_slot(int kind, int s) {
    file_node* n = slot(s);
    if (kind == PAINT_DIRECTORY) {
        paint_header_bar(row_of(s));
        return 1;
    }
    if (!n) return 0;
    window_cursor_at(s);
    kit::KitWindow& bar = page().cursor_bar;
    if (kind == PAINT_TOGGLE) {
        if (!selected(n)) {
            if (!count_selection()) {
                paint_bar(bar, selected(n) ? kit::ATTR_LDYNAS : kit::ATTR_LDYNA);
                return 0;
            }
            set_flag_bit(&n->flags, FLAG_SELECTED);
        } else {
            --lists().selected;
            clear_flag_bit(&n->flags, FLAG_SELECTED);
        }
        paint_bar(bar, selected(n) ? kit::ATTR_LDYNIS : kit::ATTR_LDYNI);
        return 1;
    }
    if (kind == PAINT_CURSOR)
        paint_bar(bar, selected(n) ? kit::ATTR_LDYNAS : kit::ATTR_LDYNA);
    else
        paint_bar(bar, selected(n) ? kit::ATTR_LDYNIS : kit::ATTR_LDYNI);
    return 1;
}

void draw_slot(int s) {
    ListPageState& pg = page();
    file_node* n = slot(s);
    const int row = row_of(s);
    if (!n->dir_text) {
        std::string text = make_item_text(n->name);
        kit::kit_window_write_at(pg.list, row, pg.positions[col_of(s)], text.c_str());
        if (selected(n)) paint_slot(PAINT_PLAIN, s);
        return;
    }
    const bool hide = selector_state().flags & PF_HIDE_DIR_PATH;
    const char* dir = hide ? " " : n->dir_text.get();
    kit::kit_window_write_at(pg.list, row, 1, dir);
    char count[16];
    std::snprintf(count, sizeof count, "%d files", get_run_count(n));
    const int len = static_cast<int>(std::strlen(count));
    const int dir_len = static_cast<int>(std::strlen(dir));
    // The count ends at column 73, a blank at least after the path; a count
    // that would reach the path follows it after one blank, in the row's
    // colour past the header bar, or is left out when the row has no room.
    if (dir_len + len <= 72) {
        kit::kit_window_write_at(pg.list, row, 74 - len, count);
    } else if (1 + dir_len + 1 + len <= LIST_WINDOW_WIDTH - 2) {  // within the border
        const int attr = pg.list.attr;
        pg.list.attr = kit::ATTR_LTXT;
        kit::kit_window_write_at(pg.list, row, 1 + dir_len + 1, count);
        pg.list.attr = attr;
    }
    kit::kit_cursor_set(pg.list, row, pg.positions[0]);
    paint_slot(PAINT_DIRECTORY, s);
}

void draw_rows(int first, int count) {
    // Only a whole page is cleared first. After a scroll the rows still on show must stay, and
    // just the new ones are drawn.
    if (count == PAGE_ROWS) kit::kit_window_clear(page().list);
    const int c = page().columns;
    for (int s = first * c; s < (first + count) * c && s < slot_count(); ++s)
        if (slot(s)) draw_slot(s);
}

void draw_list_border() {
    ListPageState& pg = page();
    kit::KitWindow& w = pg.list;
    kit::kit_draw_border(w, kit::KIT_BORDER_SINGLE);
    center_in_border(selector_state().title.c_str(), w);
    kit::kit_window_coords(w, 0xFF7F, -1);
    w.attr = kit::ATTR_LTXT;
    char text[32];
    std::snprintf(text, sizeof text, "%d directories", lists().directories);
    kit::kit_window_write_at(w, 0, 3, text);
    std::snprintf(text, sizeof text, "%d files", lists().files);
    kit::kit_window_write_at(w, 0, 76 - static_cast<int>(std::strlen(text)), text);
    kit::kit_window_coords(w, 0x80, 0);
    w.attr = kit::ATTR_LDYNI;
}

// The cursor on the first file row at or below the node's slot (slot 0 for
// null), column 0.
void cursor_to_first_file(const file_node* from) {
    int s = 0;
    if (from)
        for (int i = 0; i < page().used; ++i)
            if (slot(i) == from) {
                s = i;
                break;
            }
    s = row_of(s) * page().columns;
    // The row below a header holds its first files, so one row down from slot 0 is slot 5 with 5
    // columns.
    if (is_header(slot(s))) s += page().columns;
    if (!slot(s)) {
        // A header at the page's foot: the first file row above it.
        for (s = 0; s < page().used && (!slot(s) || is_header(slot(s))); ++s) {
        }
        // An empty page ends here too; paint_slot then finds no node in slot 0 and paints nothing.
        if (s >= page().used) s = 0;
    }
    place_cursor(s);
}

void scroll_page(bool forward, int k) {
    ListPageState& pg = page();
    file_node* top = lists().top;
    file_node* new_top;
    if (forward) {
        new_top = rows_after(top, k);
    } else {
        new_top = previous_row_start(top);
        if (k == 2) new_top = previous_row_start(new_top);
    }
    fill_page(new_top);
    kit::kit_window_scroll(pg.list, k, forward ? 3 : 2);
    if (forward)
        draw_rows(PAGE_ROWS - k, k);
    else
        draw_rows(0, k);
}

// The cursor to a file of the row: its first (column -1: its last), or the
// column, or the row's last when the row is shorter.
void cursor_to_row(int row, int col) {
    int len = row_length(row);
    if (len == 0) return;
    if (col < 0 || col >= len) col = len - 1;
    place_cursor(row * page().columns + col);
}

// Moves to the next file row; false when nothing moves.
bool next_file_row(int col) {
    int r = row_of(page().cursor);
    const int last = last_used_row();
    int target;
    if (r == last) {
        if (shows_end()) return false;
        file_node* after = page().last_shown->next;
        // A header next in the list needs two rows, its own and its first files, or the cursor
        // would have no file to land on. The last used row is read after the scroll because the
        // grid has been rebuilt.
        scroll_page(true, is_header(after) ? 2 : 1);
        target = last_used_row();
    } else if (r == last - 1 && is_dir_row(last)) {
        // The files of a header at the foot are not on the page yet. With the cursor on row 14,
        // one scroll lifts the header from row 15 to 14 and brings its first files to row 15.
        scroll_page(true, 1);
        target = r + 1;
    } else {
        target = is_dir_row(r + 1) ? r + 2 : r + 1;
    }
    cursor_to_row(target, col);
    return true;
}

// Moves to the previous file row; false when nothing moves (also when the
// list's first header only comes into view: the cursor stays on its file).
bool previous_file_row(int col) {
    int r = row_of(page().cursor);
    // The file is remembered by its node, since a scroll rebuilds the grid and gives it another
    // slot.
    file_node* on = slot(page().cursor);
    if (r == 1 && is_dir_row(0)) {
        if (starts_at_head()) return false;
        // The row above this header is the last file row of the directory before it, so one scroll
        // puts that row at 0 and the header at 1.
        scroll_page(false, 1);
        cursor_to_row(0, col);
        return true;
    }
    if (r == 0) {
        file_node* before = lists().top->prev;
        if (!before) return false;
        if (!before->dir_text) {
            scroll_page(false, 1);
            cursor_to_row(0, col);
        } else if (before->prev) {
            // Two rows come in: the header above the cursor's file and, over it, the previous
            // directory's last file row, which takes the cursor.
            scroll_page(false, 2);
            cursor_to_row(0, col);
        } else {
            scroll_page(false, 1);
            for (int s = 0; s < page().used; ++s)
                if (slot(s) == on) place_cursor(s);
            return false;
        }
        return true;
    }
    int target = is_dir_row(r - 1) ? r - 2 : r - 1;
    cursor_to_row(target, col);
    return true;
}

void move_right() {
    int s = page().cursor;
    if (col_of(s) + 1 < row_length(row_of(s)))
        place_cursor(s + 1);
    else
        next_file_row(0);
}

void move_left() {
    int s = page().cursor;
    if (col_of(s) > 0)
        place_cursor(s - 1);
    else
        previous_file_row(-1);
}

// Every move paints the old cursor slot plain and the new one as the cursor.
template <class Move>
void move_cursor(Move move) {
    // The old slot must lose its cursor colour before the move, because a scroll would carry the
    // colour along to another row.
    paint_slot(PAINT_PLAIN, page().cursor);
    move();
    place_cursor(page().cursor);
    paint_slot(PAINT_CURSOR, page().cursor);
}

void show_page_from(file_node* top) {
    fill_page(top);
    draw_rows(0, PAGE_ROWS);
}

void page_key(int key) {
    FileListState& l = lists();
    file_node* old_top = l.top;
    const bool at_end = shows_end() && (page_full() || starts_at_head());
    switch (key) {
    case kit::KEY_PGDN:
        if (at_end) break;
        fill_page(rows_forward(l.top, PAGE_ROWS - 1));
        if (!l.top) fill_page(last_page());
        if (!page_full() && !starts_at_head()) fill_page(last_page());
        break;
    case kit::KEY_END:
        if (!at_end) fill_page(last_page());
        break;
    case kit::KEY_PGUP:
        if (!starts_at_head()) fill_page(rows_back(l.top->prev, PAGE_ROWS - 1));
        break;
    case kit::KEY_HOME:
        if (!starts_at_head()) fill_page(l.head);
        break;
    }
    if (l.top != old_top)
        draw_rows(0, PAGE_ROWS);
    else
        paint_slot(PAINT_PLAIN, page().cursor);
    cursor_to_first_file(nullptr);
    paint_slot(PAINT_CURSOR, page().cursor);
}

void leave() {
    paint_slot(PAINT_PLAIN, page().cursor);
    page().saved_row = page().list.cursor_row;
    page().saved_col = page().list.cursor_col;
    clear_key_help();
}

}  // namespace

ListPageState& list_page_state() {
    static ListPageState state;
    return state;
}

void reset_list_page_state() { list_page_state() = ListPageState{}; }

int compute_layout(int name_first, int name_count, int ext_first, int ext_count) {
    ListPageState& pg = page();
    pg.name_first = name_first;
    pg.name_count = name_count;
    pg.ext_first = ext_first;
    pg.ext_count = ext_count;
    // The extension's point takes a column of its own. Names of 8 and extensions of 3 give w = 12
    // and 72 / 14 = 5 columns.
    int w = name_count + ext_count + (ext_count > 0 ? 1 : 0);
    if (w > 12) w = 12;
    pg.item_width = w;
    pg.columns = 72 / (w + 2);
    pg.gap = 2;
    pg.margin = 0;
    int n = 74 - pg.columns * (w + 2);
    // Shares out the columns left over: one more between all items costs columns - 1, one more
    // margin costs 2 for both sides. For w = 12, n is 74 - 70 = 4, so the gap becomes 3 and items
    // start at 1, 16, 31, 46 and 61. For w = 8 with 7 columns, n = 4 is too little for a gap and
    // the margin becomes 2.
    while (n > 0) {
        if (n >= pg.columns - 1) {
            ++pg.gap;
            n -= pg.columns - 1;
        }
        if (n > 0) {
            ++pg.margin;
            n -= 2;
        }
    }
    pg.positions.reset(new (std::nothrow) short[pg.columns]);
    pg.slots.reset(new (std::nothrow) file_node*[PAGE_ROWS * pg.columns]());
    // Both tables exist or neither does, whichever allocation failed.
    if (!pg.positions || !pg.slots) {
        pg.positions.reset();
        pg.slots.reset();
        return 0;
    }
    for (int i = 0; i < pg.columns; ++i) pg.positions[i] = static_cast<short>(i * (w + pg.gap) + pg.margin + 1);
    return 1;
}

std::string make_item_text(const char* name) {
    const ListPageState& pg = page();
    std::string full(name);
    size_t point = full.find('.');
    std::string base = full.substr(0, point);
    std::string text;
    // A part that starts beyond the name's end is left out, which also keeps substr from throwing.
    // From "REPORT.TXT", first 2 and count 3 give "POR"; the extension is cut in the same way.
    if (static_cast<size_t>(pg.name_first) < base.size()) text = base.substr(pg.name_first, pg.name_count);
    if (pg.ext_count > 0 && point != std::string::npos) {
        std::string ext = full.substr(point + 1);
        if (static_cast<size_t>(pg.ext_first) < ext.size()) text += "." + ext.substr(pg.ext_first, pg.ext_count);
    }
    if (static_cast<int>(text.size()) > pg.item_width) text.resize(pg.item_width);
    return text;
}

void define_cursor_bar() {
    ListPageState& pg = page();
    kit::kit_window_release(pg.cursor_bar);
    kit::kit_window_define(pg.cursor_bar, 0, 0, 1, pg.item_width, kit::ATTR_LTXT, nullptr);
}

int open_list_page(const char* title) {
    ListPageState& pg = page();
    kit::KitWindow& w = pg.list;
    kit::kit_window_release(w);
    kit::kit_window_define(w, LIST_WINDOW_ROW, LIST_WINDOW_COL, LIST_WINDOW_HEIGHT, LIST_WINDOW_WIDTH, kit::ATTR_LDYNI,
                           &kit::KIT_BORDER_SINGLE);
    kit::kit_window_set_options(w, 1, 1);
    w.border_attr = kit::ATTR_LBDR;
    kit::kit_window_show(w);
    center_in_border(title, w);
    kit::kit_cursor_set(w, 0, 0);
    FileListState& l = lists();
    if (l.head) {
        int r = to_working_list();
        if (r != 0) return r;
        show_page_from(l.head);
        draw_list_border();
        cursor_to_first_file(nullptr);
    } else {
        draw_list_border();
    }
    pg.saved_row = w.cursor_row;
    pg.saved_col = w.cursor_col;
    selector_state().refresh_pending = false;
    return 0;
}

void close_list_page() {
    ListPageState& pg = page();
    kit::kit_window_release(pg.list);
    // The column count stays while the tables go, so no slot may be looked up until compute_layout
    // has made new ones.
    pg.positions.reset();
    pg.slots.reset();
    pg.last_shown = nullptr;
    pg.used = 0;
}

int file_select_keys(const std::string& default_pattern, int message_flag) {
    ListPageState& pg = page();
    FileListState& l = lists();
    SelectorState& sel = selector_state();
    if (!sel.refresh_pending && !l.page_stale && !l.head) return kit::KEY_F1;

    kit::KitWindow& w = pg.list;
    w.cursor_row = pg.saved_row;
    w.cursor_col = pg.saved_col;
    kit::kit_cursor_shape(0);
    kit::kit_cursor_restore(w);

    const file_node* target = nullptr;
    if (sel.refresh_pending || l.page_stale) {
        sel.refresh_pending = false;
        l.page_stale = false;
        file_node* old_top = l.top;
        fill_page(l.top);
        if (shows_end() && !starts_at_head() && !page_full()) {
            fill_page(last_page());
            target = old_top;
        }
        draw_rows(0, PAGE_ROWS);
        draw_list_border();
        if (!l.head) return kit::KEY_F1;
    }
    if (!message_flag) key_help_line(KEY_LINE);
    cursor_to_first_file(target);
    paint_slot(PAINT_CURSOR, pg.cursor);

    for (;;) {
        int key = kit::kit_read_key();
        if (message_flag) {
            hide_status();
            key_help_line(KEY_LINE);
            message_flag = 0;
        }
        switch (key) {
        case kit::KEY_TAB:
        case kit::KEY_RIGHT: move_cursor(move_right); break;
        case kit::KEY_SHIFT_TAB:
        case kit::KEY_LEFT: move_cursor(move_left); break;
        case kit::KEY_DOWN: move_cursor([] { next_file_row(col_of(page().cursor)); }); break;
        case kit::KEY_UP: move_cursor([] { previous_file_row(col_of(page().cursor)); }); break;
        case kit::KEY_ENTER:
        case kit::KEY_CTRL_ENTER: {
            file_node* n = slot(pg.cursor);
            if (!n) break;
            if (!extension_matches(n->name, default_pattern)) {
                msg_continue(MSG_BAD_EXTENSION, MSG_WAIT);
                kit::kit_cursor_restore(w);
                message_flag = 1;
                break;
            }
            if (paint_slot(PAINT_TOGGLE, pg.cursor)) {
                if (key == kit::KEY_ENTER)
                    move_cursor(move_right);
                else
                    move_cursor([] { next_file_row(col_of(page().cursor)); });
            }
            break;
        }
        case kit::KEY_PGDN:
        case kit::KEY_PGUP:
        case kit::KEY_HOME:
        case kit::KEY_END: page_key(key); break;
        case kit::KEY_F5:
            if (!ask_yes_no(ASK_REMOVE_UNSELECTED)) {
                kit::kit_cursor_restore(w);
                break;
            }
            remove_unselected();
            show_page_from(l.head);
            draw_list_border();
            if (!l.head) {
                clear_key_help();
                return kit::KEY_F1;
            }
            cursor_to_first_file(nullptr);
            paint_slot(PAINT_CURSOR, pg.cursor);
            break;
        case kit::KEY_F6:
            l.dir_tail = sort_directory_records(&l.dir_head);
            relink_runs_by_records();
            show_page_from(l.head);
            cursor_to_first_file(nullptr);
            paint_slot(PAINT_CURSOR, pg.cursor);
            break;
        case kit::KEY_F10:
            if (!any_selected() && !ask_yes_no(ASK_EXIT_UNSELECTED)) {
                kit::kit_cursor_restore(w);
                break;
            }
            leave();
            return key;
        case kit::KEY_ESC:
        case kit::KEY_F1:
        case kit::KEY_F2: leave(); return key;
        case kit::KEY_ALT_H:
            show_help("file_sel.hlp", 1);
            kit::kit_cursor_restore(w);
            break;
        case kit::KEY_ALT_K:
            show_help("keys.hlp", 1);
            kit::kit_cursor_restore(w);
            break;
        case kit::KEY_ALT_X: run_dos_shell(&w); break;
        default: break;
        }
    }
}

}  // namespace scr
