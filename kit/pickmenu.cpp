// Pick menus: a window of one row a choice over a memory file, with the
// current choice highlighted, run on the current key table.
#include "kit/pickmenus.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "kit/geometry.h"
#include "kit/kit.h"
#include "kit/runs.h"

namespace kit {
namespace {

// Paints the row over the full inner width, so shorter text is padded and old characters vanish.
// Rows that the memory file lacks are drawn blank, and without KIT_PICK_HIGHLIGHT the current row
// looks like the others.
void draw_row(KitPickMenu* pm, int row) {
    KitWindow& w = pm->window;
    if (row < 0 || row >= pm->count) return;
    bool lit = row == pm->current && (pm->options & KIT_PICK_HIGHLIGHT);
    int attr = lit ? pm->highlight_attr : w.attr;
    std::string text = " ";
    if (pm->mf && row < pm->mf->rows) text += pm->mf->text[static_cast<size_t>(row)];
    int cols = inner_area(w).cols();
    bool outer = w.outer;
    w.outer = false;
    for (int c = 0; c < cols; ++c) {
        uint8_t ch = c < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[c]) : ' ';
        put_cell(w, row, c, ch, attr);
    }
    w.outer = outer;
}

void draw_all(KitPickMenu* pm) {
    for (int r = 0; r < pm->count; ++r) draw_row(pm, r);
    // Column 1 is the first character of the row's text, after the leading blank.
    kit_cursor_set(pm->window, pm->current, 1);
}

}  // namespace

void pick_menu_move(KitPickMenu* pm, int row) {
    // An empty menu must leave here, as clamp needs an upper bound that is not below the lower
    // one.
    if (!pm || pm->count < 1) return;
    row = std::clamp(row, 0, pm->count - 1);
    int old = pm->current;
    // Set before either row is drawn, because draw_row() compares with it: the old row loses the
    // highlight and the new one gains it.
    pm->current = row;
    draw_row(pm, old);
    draw_row(pm, row);
    kit_cursor_set(pm->window, pm->current, 1);
}

KitPickMenu* kit_pick_menu_define(int row, int col, int count, int width, const KitBorder* border, const char* title,
                                  KitMemFile* mf) {
    if (count < 1 || width < 1) return nullptr;
    auto* pm = new (std::nothrow) KitPickMenu;
    if (!pm) return nullptr;
    int b = border ? 2 : 0;
    // The window's size includes the border, one cell on each side: 5 choices of width 20 make 7 x
    // 22.
    if (!kit_window_define(pm->window, row, col, count + b, width + b, 0, border)) {
        delete pm;
        return nullptr;
    }
    kit_window_set_title(pm->window, title);
    pm->mf = mf;
    pm->count = count;
    return pm;
}

int kit_pick_menu_show(KitPickMenu* pm) {
    if (!pm) return 0;
    if (!kit_window_show(pm->window)) return 0;
    draw_all(pm);
    return 1;
}

int kit_pick_menu_run(KitPickMenu* pm, int start) {
    if (!pm) return 0;
    if (!pm->window.shown && !kit_pick_menu_show(pm)) return 0;
    pm->current = std::clamp(start, 0, pm->count - 1);
    // Drawn again even after a fresh show, since the current row may just have changed.
    draw_all(pm);
    return run_on_key_table(pm->window, pm, true);
}

int kit_pick_menu_hide(KitPickMenu* pm) { return pm ? kit_window_hide(pm->window) : 0; }

// Takes a shown window off the screen before deleting the menu. The memory file is left to its
// owner.
void kit_pick_menu_free(KitPickMenu* pm) {
    if (!pm) return;
    if (pm->window.shown) kit_window_hide(pm->window);
    delete pm;
}

// Moves the choice to the first row, from the top, whose first non-blank character matches. With
// matches in rows 1 and 4, repeating the key stays on row 1. Negated scan codes are ignored, and
// the result is 1 whether or not a row matched.
int kit_key_default_action(KitEvent& ev) {
    KitPickMenu* pm = ev.menu;
    if (!pm || !(pm->options & KIT_PICK_LETTERS) || !pm->mf || ev.key <= 0 || ev.key > 255) return 1;
    int want = kit_upper_char(ev.key);
    for (int r = 0; r < pm->count && r < pm->mf->rows; ++r) {
        const char* t = kit_skip_blanks(pm->mf->text[static_cast<size_t>(r)].c_str());
        if (*t && kit_upper_char(static_cast<uint8_t>(*t)) == want) {
            pick_menu_move(pm, r);
            break;
        }
    }
    return 1;
}

}  // namespace kit
