// The view routines bound in key tables: they move the window cursor and
// scroll the window's view of its memory file, or move a pick menu's choice.
#include <algorithm>

#include "kit/geometry.h"
#include "kit/kit.h"
#include "kit/runs.h"

namespace kit {
namespace {

// Handlers that move the window cursor or scroll its view, called with a key event. With a pick
// menu in the event, the vertical moves shift its choice and the column moves do nothing.
// Otherwise on_view measures the window, lets the handler's step change cursor or origin, and
// hands over to settle, which repaints only after a scroll. The handlers return 1 even when there
// is nothing to move.
struct ViewGeometry {
    int vrows, vcols;  // visible rows and columns
    int last_top, last_left;
};

// Without a memory file both scroll limits stay 0, so steps move the cursor alone.
ViewGeometry geometry(const KitWindow& w) {
    ViewGeometry g{};
    Area a = inner_area(w);
    g.vrows = w.view.mf ? w.view.rows : a.rows();
    g.vcols = w.view.mf ? w.view.cols : a.cols();
    if (KitMemFile* mf = w.view.mf) {
        // With the option set, the view may go one row past the last full page: 100 file rows in
        // 20 visible rows give last_top 81 instead of 80.
        int extra = (mf->options & KIT_MF_SCROLL_PAST_END) ? 1 : 0;
        g.last_top = std::max(0, mf->rows - g.vrows + extra);
        g.last_left = std::max(0, mf->cols - g.vcols);
    }
    return g;
}

// Redraws the view when its origin changed and puts the screen cursor back.
void settle(KitWindow& w, int old_top, int old_left) {
    if (w.view.mf && (w.view.top != old_top || w.view.left != old_left)) kit_mf_show(w, w.view.top, w.view.left);
    kit_cursor_restore(w);
}

template <class F>
int on_view(KitEvent& ev, F&& step) {
    // An event without a window still counts as handled.
    if (!ev.window) return 1;
    KitWindow& w = *ev.window;
    // The old origin must be read before the step runs, because settle compares against it to
    // decide on a repaint.
    int top = w.view.top, left = w.view.left;
    step(w, geometry(w));
    settle(w, top, left);
    return 1;
}

}  // namespace

// The cursor moves first; the view scrolls only once the cursor stands on the top row.
int kit_view_line_up(KitEvent& ev) {
    if (ev.menu) {
        pick_menu_move(ev.menu, ev.menu->current - 1);
        return 1;
    }
    return on_view(ev, [](KitWindow& w, const ViewGeometry&) {
        if (w.cursor_row > 0)
            --w.cursor_row;
        else if (w.view.top > 0)
            --w.view.top;
    });
}

int kit_view_line_down(KitEvent& ev) {
    if (ev.menu) {
        pick_menu_move(ev.menu, ev.menu->current + 1);
        return 1;
    }
    return on_view(ev, [](KitWindow& w, const ViewGeometry& g) {
        if (w.cursor_row < g.vrows - 1)
            ++w.cursor_row;
        else if (w.view.top < g.last_top)
            ++w.view.top;
    });
}

int kit_view_column_left(KitEvent& ev) {
    if (ev.menu) return 1;
    return on_view(ev, [](KitWindow& w, const ViewGeometry&) {
        if (w.cursor_col > 0)
            --w.cursor_col;
        else if (w.view.left > 0)
            --w.view.left;
    });
}

int kit_view_column_right(KitEvent& ev) {
    if (ev.menu) return 1;
    return on_view(ev, [](KitWindow& w, const ViewGeometry& g) {
        if (w.cursor_col < g.vcols - 1)
            ++w.cursor_col;
        else if (w.view.left < g.last_left)
            ++w.view.left;
    });
}

int kit_view_page_up(KitEvent& ev) {
    if (ev.menu) {
        pick_menu_move(ev.menu, 0);
        return 1;
    }
    return on_view(ev, [](KitWindow& w, const ViewGeometry& g) { w.view.top = std::max(0, w.view.top - g.vrows); });
}

int kit_view_page_down(KitEvent& ev) {
    if (ev.menu) {
        pick_menu_move(ev.menu, ev.menu->count - 1);
        return 1;
    }
    // The last page may be a short step: from top 70 with 20 visible rows and last_top 80, the
    // view goes to 80, not 90. The cursor keeps its row.
    return on_view(
        ev, [](KitWindow& w, const ViewGeometry& g) { w.view.top = std::min(g.last_top, w.view.top + g.vrows); });
}

// Repeated calls go further each time: first to column 0, then to the top row, then to the file's
// first row.
int kit_view_home_step(KitEvent& ev) {
    if (ev.menu) {
        pick_menu_move(ev.menu, 0);
        return 1;
    }
    return on_view(ev, [](KitWindow& w, const ViewGeometry&) {
        if (w.cursor_col != 0 || w.view.left != 0) {
            w.cursor_col = 0;
            w.view.left = 0;
        } else if (w.cursor_row != 0) {
            w.cursor_row = 0;
        } else {
            w.view.top = 0;
        }
    });
}

int kit_view_end_step(KitEvent& ev) {
    if (ev.menu) {
        pick_menu_move(ev.menu, ev.menu->count - 1);
        return 1;
    }
    return on_view(ev, [](KitWindow& w, const ViewGeometry& g) {
        int text_cols = w.view.mf ? w.view.mf->cols : g.vcols;
        // Window column of the file's last column once scrolled fully right. With 78 visible
        // columns, a 100-column file has last_left 22 and gives 77; a 30-column file gives 29; a
        // file with no columns gives 0.
        int last_col = std::clamp(text_cols - 1 - g.last_left, 0, g.vcols - 1);
        if (w.cursor_col != last_col || w.view.left != g.last_left) {
            w.view.left = g.last_left;
            w.cursor_col = last_col;
        } else if (w.cursor_row != g.vrows - 1) {
            w.cursor_row = g.vrows - 1;
        } else {
            w.view.top = g.last_top;
        }
    });
}

}  // namespace kit
