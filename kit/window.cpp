// Windows that paint straight into the virtual screen: define, show with
// save-under, hide, write, fill, paint, scroll, cursor.
#include "kit/geometry.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "kit/screen.h"
#include "kit/state.h"

namespace kit {

// Paints windows as character and attribute cells straight into the shared virtual screen in
// state(). A window is defined first, then shown, which can save the cells beneath it, and hiding
// puts those back. Text, fills and attribute painting use positions relative to the window's write
// area and drop cells outside it. These writing calls ask only whether the window is defined, so
// they paint whether or not it is shown. Overlapping windows need hiding in reverse order of
// showing, since each restores the cells as they stood at its own show.
const KitBorder KIT_BORDER_SINGLE = {0xC4, 0xC4, 0xB3, 0xB3, 0xDA, 0xBF, 0xD9, 0xC0};
const KitBorder KIT_BORDER_DOUBLE = {0xCD, 0xCD, 0xBA, 0xBA, 0xC9, 0xBB, 0xBC, 0xC8};

Area inner_area(const KitWindow& w) { return {w.first_row, w.first_col, w.last_row, w.last_col}; }

Area outer_area(const KitWindow& w) {
    Area a = inner_area(w);
    if (w.has_border) {
        --a.top;
        --a.left;
        ++a.bottom;
        ++a.right;
    }
    return a;
}

// The one place that decides what row 0, column 0 means for writes and the cursor: the top-left
// border cell when outer is set, else the first inner cell.
Area write_area(const KitWindow& w) { return w.outer ? outer_area(w) : inner_area(w); }

void put_cell(const KitWindow& w, int row, int col, uint8_t ch, int attr) {
    Area a = write_area(w);
    if (row < 0 || col < 0 || row >= a.rows() || col >= a.cols()) return;
    state().screen.put(a.top + row, a.left + col, ch, attr_byte(attr));
}

namespace {

// An area wholly off the screen comes back with its end before its start, so loops over it do
// nothing.
Area clip_to_screen(Area a) {
    a.top = std::max(a.top, 0);
    a.left = std::max(a.left, 0);
    a.bottom = std::min(a.bottom, KIT_SCREEN_ROWS - 1);
    a.right = std::min(a.right, KIT_SCREEN_COLS - 1);
    return a;
}

void fill_area(Area a, uint8_t ch, uint8_t attr) {
    a = clip_to_screen(a);
    for (int r = a.top; r <= a.bottom; ++r)
        for (int c = a.left; c <= a.right; ++c) state().screen.put(r, c, ch, attr);
}

// Leaves draw_border to the caller; only a window without a border is skipped here.
void draw_frame(const KitWindow& w) {
    if (!w.has_border) return;
    Area o = outer_area(w);
    Screen& s = state().screen;
    uint8_t a = attr_byte(w.border_attr);
    const KitBorder& b = w.border;
    for (int c = o.left + 1; c < o.right; ++c) {
        s.put(o.top, c, b[0], a);
        s.put(o.bottom, c, b[1], a);
    }
    for (int r = o.top + 1; r < o.bottom; ++r) {
        s.put(r, o.left, b[2], a);
        s.put(r, o.right, b[3], a);
    }
    s.put(o.top, o.left, b[4], a);
    s.put(o.top, o.right, b[5], a);
    s.put(o.bottom, o.right, b[6], a);
    s.put(o.bottom, o.left, b[7], a);
    if (!w.title.empty()) {
        int width = o.cols();
        // The title is cut to the width less the two corners, and goes over the top line drawn
        // above. In a 20-column window, 18 characters fit, and a 5-character title starts 7
        // columns from the left.
        std::string t = w.title.substr(0, static_cast<size_t>(std::max(0, width - 2)));
        int col = o.left + (width - static_cast<int>(t.size())) / 2;
        for (size_t i = 0; i < t.size(); ++i) s.put(o.top, col + static_cast<int>(i), static_cast<uint8_t>(t[i]), a);
    }
}

// Writes text at the window cursor, the common path of puts, printf and
// put_char.
int write_text(KitWindow& w, const char* text, size_t len) {
    if (!w.defined) return 0;
    Area a = write_area(w);
    int rows = a.rows(), cols = a.cols();
    int r = w.cursor_row, c = w.cursor_col;
    bool clear_eol = w.options & KIT_WOPT_CLEAR_EOL;
    auto blank_rest = [&](int row, int from) {
        if (row < 0 || row >= rows) return;
        for (int x = std::max(from, 0); x < cols; ++x) put_cell(w, row, x, ' ', w.attr);
    };
    for (size_t i = 0; i < len; ++i) {
        auto ch = static_cast<uint8_t>(text[i]);
        if (ch == '\n') {
            if (clear_eol) blank_rest(r, c);
            ++r;
            c = 0;
            continue;
        }
        if (ch == '\r') {
            c = 0;
            continue;
        }
        // The wrap waits for the next character. Ten characters in a 10-column row leave c at 10
        // on the same row; only an eleventh moves to the next one.
        if (c >= cols) {
            // Without wrapping the character is dropped but the scan goes on, since a later line
            // feed can start a fresh row.
            if (!(w.options & KIT_WOPT_WRAP)) continue;
            ++r;
            c = 0;
        }
        if (r >= rows) continue;
        put_cell(w, r, c, ch, w.attr);
        ++c;
    }
    // After a closing line feed nothing is blanked here: its own row was cleared in the loop, and
    // the row now reached keeps its contents.
    if (clear_eol && len > 0 && text[len - 1] != '\n') blank_rest(r, c);
    if (w.options & KIT_WOPT_ADVANCE) {
        w.cursor_row = std::min(r, rows - 1);
        // Text that ran below the window parks the cursor behind the last column of the last row.
        // The next ordinary character is then dropped as well, instead of overwriting that row.
        w.cursor_col = r >= rows ? cols : c;
    }
    if (w.options & KIT_WOPT_CURSOR_FOLLOWS) kit_cursor_restore(w);
    return 1;
}

}  // namespace

int kit_window_define(KitWindow& w, int row, int col, int height, int width, int attr, const KitBorder* border) {
    // Hiding has to come before the reset, as it needs the old geometry and saved cells. It also
    // empties the saved copy, so only a released window has one to carry over.
    if (w.shown) kit_window_hide(w);
    // A released window's saved-under copy is held for its next show.
    std::vector<uint16_t> held = std::move(w.saved);
    // Place and size travel with the cells because the next show compares all four before it
    // reuses them.
    int held_top = w.saved_top, held_left = w.saved_left, held_rows = w.saved_rows, held_cols = w.saved_cols;
    KitView keep_none;
    w = KitWindow{};
    w.view = keep_none;
    w.saved = std::move(held);
    w.saved_top = held_top;
    w.saved_left = held_left;
    w.saved_rows = held_rows;
    w.saved_cols = held_cols;
    w.attr = attr;
    w.border_attr = attr;
    w.has_border = border != nullptr;
    if (border) w.border = *border;
    int b = w.has_border ? 1 : 0;
    // The arguments give the outer rectangle, the record keeps the inner one. Row 5 with height 10
    // gives rows 6 to 13 with a border and 5 to 14 without.
    w.first_row = row + b;
    w.first_col = col + b;
    w.last_row = row + height - 1 - b;
    w.last_col = col + width - 1 - b;
    if (!w.has_border) {
        w.last_row = std::min(w.last_row, KIT_SCREEN_ROWS - 1);
        w.last_col = std::min(w.last_col, KIT_SCREEN_COLS - 1);
    }
    // A bordered window of height 2 ends here, having no inner row. The record then stays
    // undefined, so show and the writing calls refuse it.
    if (w.last_row < w.first_row || w.last_col < w.first_col) return 0;
    if (w.first_row >= KIT_SCREEN_ROWS || w.first_col >= KIT_SCREEN_COLS || w.last_row < 0 || w.last_col < 0) return 0;
    w.defined = true;
    return 1;
}

void kit_window_set_options(KitWindow& w, int draw_border, int wrap) {
    w.draw_border = draw_border != 0;
    if (wrap)
        w.options |= KIT_WOPT_WRAP;
    else
        w.options &= ~KIT_WOPT_WRAP;
}

void kit_window_set_title(KitWindow& w, const char* title) { w.title = title ? title : ""; }

// The caller owns the result. A null return can also mean that the rectangle was rejected by the
// definition.
KitWindow* kit_window_new(int row, int col, int height, int width, int attr, const KitBorder* border) {
    auto* w = new (std::nothrow) KitWindow;
    if (!w) return nullptr;
    if (!kit_window_define(*w, row, col, height, width, attr, border)) {
        delete w;
        return nullptr;
    }
    return w;
}

void kit_window_free(KitWindow* w) {
    if (!w) return;
    if (w->shown) kit_window_hide(*w);
    delete w;
}

int kit_window_show(KitWindow& w) {
    if (!w.defined) return 0;
    if (w.shown) return 1;
    KitState& s = state();
    // The saved copy covers only the part on the screen, so the comparison below uses the clipped
    // rectangle too.
    Area o = clip_to_screen(outer_area(w));
    bool held_here = !w.saved.empty() && w.saved_top == o.top && w.saved_left == o.left && w.saved_rows == o.rows() &&
                     w.saved_cols == o.cols();
    if (held_here && (w.options & KIT_WOPT_SAVE_UNDER)) {
        // Released in this very place: what lay under it first stays saved.
    } else if (w.options & KIT_WOPT_SAVE_UNDER) {
        w.saved.clear();
        // A non-zero counter makes that many saving shows fail, before anything is painted or the
        // window is marked as shown.
        if (s.failing_shows > 0) {
            --s.failing_shows;
            return 0;
        }
        w.saved_top = o.top;
        w.saved_left = o.left;
        w.saved_rows = o.rows();
        w.saved_cols = o.cols();
        // Row by row, left to right: hide reads the cells back in this same order.
        for (int r = o.top; r <= o.bottom; ++r)
            for (int c = o.left; c <= o.right; ++c) w.saved.push_back(s.screen.at(r, c));
    } else {
        w.saved.clear();
    }
    fill_area(inner_area(w), ' ', attr_byte(w.attr));
    if (w.draw_border) draw_frame(w);
    w.shown = true;
    return 1;
}

int kit_window_hide(KitWindow& w) {
    if (!w.shown) return 0;
    Screen& s = state().screen;
    // The saved copy decides, not the option bit, so clearing the option while the window is up
    // still restores the cells.
    if (!w.saved.empty()) {
        size_t i = 0;
        for (int r = 0; r < w.saved_rows; ++r)
            for (int c = 0; c < w.saved_cols; ++c, ++i)
                s.put(w.saved_top + r, w.saved_left + c, cell_char(w.saved[i]), cell_attr(w.saved[i]));
        // An empty copy is how the next show knows that nothing is held.
        w.saved.clear();
    } else {
        fill_area(outer_area(w), ' ', attr_byte(0));
    }
    w.shown = false;
    return 1;
}

void kit_window_release(KitWindow& w) { w.shown = false; }

void kit_window_clear(KitWindow& w) {
    if (!w.defined) return;
    fill_area(inner_area(w), ' ', attr_byte(w.attr));
    w.cursor_row = 0;
    w.cursor_col = 0;
}

void kit_draw_border(KitWindow& w, const KitBorder& border) {
    w.border = border;
    if (w.defined && w.has_border) draw_frame(w);
}

void kit_window_coords(KitWindow& w, unsigned /*mask*/, int value) { w.outer = value != 0; }

void kit_window_place(KitWindow& w, int row, int col, int height, int width) {
    if (!w.defined) return;
    bool was_shown = w.shown;
    // Must run before the geometry changes, because hiding without saved cells blanks the outer
    // area computed from it.
    if (was_shown) kit_window_hide(w);
    int b = w.has_border ? 1 : 0;
    w.first_row = row + b;
    w.first_col = col + b;
    w.last_row = row + height - 1 - b;
    w.last_col = col + width - 1 - b;
    if (was_shown) kit_window_show(w);
}

void kit_window_goto(KitWindow& w, int row, int col) {
    Area o = outer_area(w);
    // The outer size is passed on because the placing call takes the border off again.
    kit_window_place(w, row, col, o.rows(), o.cols());
}

void kit_window_scroll(KitWindow& w, int n, int direction) {
    if (!w.defined || n <= 0) return;
    Area a = clip_to_screen(inner_area(w));
    Screen& s = state().screen;
    uint16_t blank = make_cell(' ', attr_byte(w.attr));
    int rows = a.rows(), cols = a.cols();
    auto get = [&](int r, int c) { return s.at(a.top + r, a.left + c); };
    auto set = [&](int r, int c, uint16_t v) { s.put(a.top + r, a.left + c, cell_char(v), cell_attr(v)); };
    // The move reads from a copy, since writing in place would overwrite cells still to be read.
    std::vector<uint16_t> copy;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) copy.push_back(get(r, c));
    // Sources outside the area count as blank, which clears the uncovered cells. Moving up by 2,
    // row 0 takes row 2 and the last two rows become blank; an n as large as the area blanks it
    // all.
    auto old = [&](int r, int c) -> uint16_t {
        if (r < 0 || c < 0 || r >= rows || c >= cols) return blank;
        return copy[static_cast<size_t>(r * cols + c)];
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            switch (direction) {
            case 0: set(r, c, old(r, c + n)); break;  // contents left
            case 1: set(r, c, old(r, c - n)); break;  // contents right
            case 2: set(r, c, old(r - n, c)); break;  // contents down
            case 3: set(r, c, old(r + n, c)); break;  // contents up
            default: return;
            }
        }
}

int kit_window_puts(KitWindow& w, const char* text) {
    if (!text) return w.defined ? 1 : 0;
    return write_text(w, text, std::strlen(text));
}

int kit_window_printf(KitWindow& w, const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < 0) return 0;
    // vsnprintf reports the full length wanted, not what was stored: a 2000-character result is
    // written as its first 1023.
    return write_text(w, buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
}

int kit_put_char(KitWindow& w, int ch) {
    char c = static_cast<char>(ch);
    return write_text(w, &c, 1);
}

int kit_put_chars(KitWindow& w, int ch, int count) {
    if (count <= 0) return w.defined ? 1 : 0;
    // Sent as one string, so the rest of the row is blanked once, after the last character.
    std::string s(static_cast<size_t>(count), static_cast<char>(ch));
    return write_text(w, s.data(), s.size());
}

int kit_window_write_at(KitWindow& w, int row, int col, const char* text) {
    if (!w.defined) return 0;
    if (!text) return 1;
    // No byte is special here: a line feed is stored as a character cell, and text past the right
    // edge is dropped rather than wrapped.
    for (int i = 0; text[i]; ++i) put_cell(w, row, col + i, static_cast<uint8_t>(text[i]), w.attr);
    return 1;
}

namespace {

// Bit 4 of kind writes the character and bit 2 the attribute; the half not chosen stays as it is
// on the screen.
void fill_cell(const KitWindow& w, int row, int col, int ch, int attr, int kind) {
    Area a = write_area(w);
    if (row < 0 || col < 0 || row >= a.rows() || col >= a.cols()) return;
    Screen& s = state().screen;
    if (kind & 4) s.put_char(a.top + row, a.left + col, static_cast<uint8_t>(ch));
    if (kind & 2) s.put_attr(a.top + row, a.left + col, attr_byte(attr));
}

}  // namespace

int kit_fill_row(KitWindow& w, int row, int col, int ch, int attr, int count, int kind) {
    if (!w.defined || (count < 0 && count != -1)) return 0;
    // A count of -1 stops at the area's edge; otherwise column 5 with count 3 fills columns 5 to
    // 7. Cells beyond the edge are skipped one by one.
    int end = count == -1 ? write_area(w).cols() : col + count;
    for (int c = col; c < end; ++c) fill_cell(w, row, c, ch, attr, kind);
    return 1;
}

int kit_fill_column(KitWindow& w, int row, int col, int ch, int attr, int count, int kind) {
    if (!w.defined || (count < 0 && count != -1)) return 0;
    int end = count == -1 ? write_area(w).rows() : row + count;
    for (int r = row; r < end; ++r) fill_cell(w, r, col, ch, attr, kind);
    return 1;
}

int kit_paint_attribute(KitWindow& w, int attr, int count) {
    if (!w.defined) return 0;
    Area a = write_area(w);
    int rows = a.rows(), cols = a.cols();
    int r = w.cursor_row, c = w.cursor_col;
    switch (count) {
    case -1:
        for (int x = c; x < cols; ++x) fill_cell(w, r, x, 0, attr, 2);
        return 1;
    case -2:
        for (int y = r; y < rows; ++y) fill_cell(w, y, c, 0, attr, 2);
        return 1;
    // All cells from the cursor's row on, less those before the cursor. In 10 rows of 20 columns
    // with the cursor at 2,5 that is 8 * 20 - 5 = 155.
    case -3: count = (rows - r) * cols - c; break;
    default:
        if (count < 0) return 0;
    }
    for (int i = 0; i < count; ++i) {
        // Painting goes on in the next row whatever the wrap option says, and the window cursor
        // stays put because r and c are copies.
        if (c >= cols) {
            ++r;
            c = 0;
        }
        if (r >= rows) break;
        fill_cell(w, r, c, 0, attr, 2);
        ++c;
    }
    return 1;
}

void kit_cursor_set(KitWindow& w, int row, int col) {
    Area a = write_area(w);
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires for an
    // empty area.
    w.cursor_row = std::clamp(row, 0, std::max(0, a.rows() - 1));
    w.cursor_col = std::clamp(col, 0, std::max(0, a.cols() - 1));
    kit_cursor_restore(w);
}

void kit_cursor_restore(KitWindow& w) {
    Area a = write_area(w);
    // Clamps copies only. After a full row the stored column may equal the width, and it must
    // survive so that the next write wraps; the screen cursor meanwhile sits on the last column.
    int r = std::clamp(w.cursor_row, 0, std::max(0, a.rows() - 1));
    int c = std::clamp(w.cursor_col, 0, std::max(0, a.cols() - 1));
    state().screen.move_cursor(a.top + r, a.left + c);
}

}  // namespace kit
