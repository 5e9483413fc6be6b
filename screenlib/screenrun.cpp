/*
 * Shows a cached screen page by page and runs its form until a key ends it. run_screen finds the
 * cache entry of the field table and lets a ScreenRun draw the page of the current field, hand
 * that page to run_form and act on the key that comes back. Page windows are kept in a small ring
 * of records in the shared ScreenRunState, while the mark that a page is drawn sits in the state
 * of the page's first field. These two must agree, since a later run uses them to find a page left
 * on the screen. Titles and labels are written to the base window, which is made before a page is
 * drawn.
 */
#include "screenlib/screenrun.h"

#include <algorithm>
#include <cstring>

#include "screenlib/checks.h"
#include "screenlib/convert.h"
#include "screenlib/form.h"
#include "screenlib/keyline.h"
#include "screenlib/messages.h"
#include "screenlib/screencache.h"

namespace scr {

using namespace kit;

// One state for the whole library, created at the first call and shared by all runs; it outlives
// the ScreenRun objects, so a page can stay on the screen between runs.
ScreenRunState& screen_run_state() {
    static ScreenRunState state;
    return state;
}

void reset_screen_run_state() { screen_run_state() = ScreenRunState{}; }

void make_base_window() {
    ScreenRunState& s = screen_run_state();
    // Later calls do nothing, so the base window is not painted over pages that are still
    // standing.
    if (s.base_made) return;
    kit_window_define(s.base, 0, 0, kit_screen_rows(), kit_screen_cols(), kit::ATTR_LTXT, nullptr);
    s.base.options &= ~(KIT_WOPT_CLEAR_EOL | KIT_WOPT_SAVE_UNDER);
    kit_window_show(s.base);
    s.base_made = true;
}

KitWindow& base_window() { return screen_run_state().base; }

void close_page_window(PageWindow& page, int title_flag, KitWindow& base) {
    kit_window_hide(page.window);
    // With title flag 0 the title stands one row above the window, so hiding the window does not
    // remove it and it is blanked here. Otherwise it lies in the window's own top row. A title_row
    // of -1 means that no title was written.
    if (title_flag == 0 && page.title_row >= 0 && !page.title.empty()) {
        kit_cursor_set(base, page.title_row, page.title_col);
        kit_put_chars(base, ' ', static_cast<int>(page.title.size()));
    }
    page.title_row = -1;
    page.title.clear();
    clear_key_help();
}

namespace {

// The cast brings the result back to 16 bits, since & works on int.
void clear_bit(std::uint16_t& word, std::uint16_t bit) { word = static_cast<std::uint16_t>(word & ~bit); }

// A value buffer (width + 1 bytes) padded with blanks to the width.
void pad_value(char* dest, const char* text, int width) {
    int i = 0;
    for (; i < width && text[i] != '\0'; ++i) dest[i] = text[i];
    for (; i < width; ++i) dest[i] = ' ';
    dest[width] = '\0';
}

// Copies all width + 1 bytes, including those behind an early end of the text, so both buffers
// must have the full size.
void copy_text(char* dest, const char* text, int width) {
    std::memcpy(dest, text, static_cast<std::size_t>(std::max(0, width)) + 1);
}

// One run of one screen: its cache entry, its fields and the page shown.
class ScreenRun {
public:
    ScreenRun(screen_cache_entry& entry, screen_field** table, int count, int flags)
        : e_(entry), t_(table), count_(count), flags_(flags), s_(screen_run_state()) {}

    int run(int start);

private:
    screen_field& field(int i) { return *t_[i]; }
    int page_of(int slot) const;
    // The page must have fields: a first_slot of -1 would index before the table. Callers test
    // this first or use a page that is known to have fields.
    std::uint16_t& page_state(int p) { return t_[e_.first_slot[p]]->state; }
    int last_page() const;
    void draw_page(int p);
    void close_page(int p);
    void start_fields();
    // Makes the field current; another page than p is then drawn instead.
    void go_to(int slot, int& p);
    int failing_field(int extra_check);

    screen_cache_entry& e_;
    screen_field** t_;
    const int count_;
    int flags_;
    ScreenRunState& s_;
    int cur_ = 0;
};

// Finds the page whose range of slots holds the slot. With first slots 0, 5 and then -1, slot 3 is
// on page 0 and slot 6 on page 1, because no further page limits it. If no earlier page fits, it
// is the last possible one.
int ScreenRun::page_of(int slot) const {
    for (int p = 0; p < MAX_PAGES - 1; ++p) {
        if (e_.first_slot[p] < 0 || e_.first_slot[p] > slot) continue;
        if (e_.first_slot[p + 1] < 0 || slot < e_.first_slot[p + 1]) return p;
    }
    return MAX_PAGES - 1;
}

int ScreenRun::last_page() const {
    for (int p = MAX_PAGES - 1; p > 0; --p)
        if (e_.first_slot[p] >= 0) return p;
    return 0;
}

void ScreenRun::draw_page(int p) {
    PageWindow& pw = s_.pages[static_cast<std::size_t>(s_.page_index)];
    const page_geometry& g = e_.geometry[p];
    // The record may still stand on the screen under another screen's page:
    // let go of it there without painting.
    kit_window_release(pw.window);
    kit_window_define(pw.window, g.row, g.col, g.height, g.width, kit::ATTR_LTXT, &KIT_BORDER_DOUBLE);
    if (flags_ & RS_NO_TITLE) kit_window_set_title(pw.window, nullptr);
    pw.window.border_attr = kit::ATTR_LBDR;
    pw.window.options &= ~KIT_WOPT_SAVE_UNDER;
    kit_window_set_options(pw.window, 1, 1);
    kit_window_show(pw.window);

    pw.file = e_.file;
    pw.screen = e_.screen;
    pw.title_row = -1;
    pw.title.clear();
    const std::string title = e_.title[p] ? *e_.title[p] : std::string();
    if (!title.empty()) {
        int row = g.row - (g.title_flag == 0 ? 1 : 0);
        // Centres the title over the window: column 10, width 40 and a title of 11 characters give
        // 10 + 20 - 5 = 25.
        int col = g.col + g.width / 2 - static_cast<int>(title.size()) / 2;
        // A window in row 0 with title flag 0 would put the title in row -1. It is then left out,
        // and title_row stays -1 so that closing blanks nothing.
        if (row >= 0 && col >= 0 && col < kit_screen_cols()) {
            kit_window_write_at(s_.base, row, col, title.c_str());
            pw.title_row = row;
            pw.title_col = col;
            // Just the part that fits up to the right edge is remembered, so closing the page
            // blanks no more than that.
            pw.title = title.substr(0, static_cast<std::size_t>(kit_screen_cols() - col));
        }
    }
    // The labels of a page hang on its first field, where the loader put them.
    for (const field_label* l = t_[e_.first_slot[p]]->labels.get(); l; l = l->next.get())
        kit_window_write_at(s_.base, l->row, l->col, l->text.c_str());
    // The record holds this page now: another page of the screen left
    // standing in it is drawn again when the form comes back to it.
    for (int q = 0; q < MAX_PAGES; ++q)
        if (q != p && e_.first_slot[q] >= 0) clear_bit(page_state(q), ST_PAGE_DRAWN);
    page_state(p) |= ST_PAGE_DRAWN;
}

void ScreenRun::close_page(int p) {
    clear_bit(page_state(p), ST_PAGE_DRAWN);
    close_page_window(s_.pages[static_cast<std::size_t>(s_.page_index)], e_.geometry[p].title_flag, s_.base);
}

// Closes the old page but does not draw the new one. The main loop draws it on its next turn, when
// it finds the drawn mark missing.
void ScreenRun::go_to(int slot, int& p) {
    cur_ = slot;
    int target = page_of(slot);
    if (target != p) {
        close_page(p);
        p = target;
    }
}

void ScreenRun::start_fields() {
    for (int i = 0; i < count_; ++i) {
        screen_field& f = field(i);
        clear_bit(f.state, ST_CHANGED);
        // The starting value is kept for Alt-O and Esc. It is padded because Alt-D later compares
        // it by strcmp with the default text, which is padded to the width.
        pad_value(f.original, f.value, f.width);
        trim_leading_blanks(f.original);
        if (f.options & OPT_FULL_WIDTH) {
            // The edit buffer serves as a scratch copy here, so that the padding doesn't read from
            // the buffer it writes. A value "AB" in a field of width 5 gets three blanks.
            copy_text(f.edit, f.value, f.width);
            pad_value(f.value, f.edit, f.width);
        }
    }
}

// The first field of the screen that F10 sends the operator back to: a blank
// required field or one whose check fails; -1 when all pass.
int ScreenRun::failing_field(int extra_check) {
    for (int i = 0; i < count_; ++i) {
        screen_field& f = field(i);
        if (f.options & OPT_DISPLAY_ONLY) {
            // The check is still called for a display-only field, but its result is ignored, as
            // the operator could not correct the value there.
            check_field(f, f.value, extra_check);
            continue;
        }
        if (!value_passes(f, extra_check)) return i;
    }
    return -1;
}

int ScreenRun::run(int start) {
    int record = -1;
    bool standing = false;
    for (int p = 0; p < MAX_PAGES; ++p)
        if (e_.first_slot[p] >= 0 && (page_state(p) & ST_PAGE_DRAWN)) standing = true;
    if (standing) {
        // Still on the screen (any of its pages): its page is closed in the
        // record it was drawn in, also when another screen was run since.
        // When that record has gone to a later screen, the page is drawn
        // anew.
        for (int r = 0; r < PAGE_WINDOWS; ++r) {
            const PageWindow& pw = s_.pages[static_cast<std::size_t>(r)];
            if (pw.file == e_.file && pw.screen == e_.screen) record = r;
        }
        if (record < 0)
            for (int p = 0; p < MAX_PAGES; ++p)
                if (e_.first_slot[p] >= 0) clear_bit(page_state(p), ST_PAGE_DRAWN);
    }
    // A standing page keeps its record; otherwise the next one in the ring is used, so the pages
    // of the previous runs stay as long as possible.
    s_.page_index = record >= 0 ? record : (s_.page_index + 1) % PAGE_WINDOWS;
    // The start counts over the whole screen, not within a page; page_of then picks the page, so a
    // run may begin on a later one.
    cur_ = e_.first_slot[0] + start;
    start_fields();
    const int extra_check = (flags_ & RS_NO_EXTRA_CHECK) ? 0 : 1;

    int key = 0;
    int p = 0;
    for (;;) {
        p = page_of(cur_);
        const int first = e_.first_slot[p];
        if (!(page_state(p) & ST_PAGE_DRAWN)) draw_page(p);
        // Returns with the drawn mark still set, so the next run finds the page standing and goes
        // on in its record.
        if (flags_ & RS_DISPLAY_ONLY) return 0;
        if (flags_ & RS_DEFAULTS) {
            for (int i = 0; i < count_; ++i) {
                copy_text(field(i).value, field(i).default_text, field(i).width);
                // The defaults also become the originals, so Alt-O and Esc go back to them. The
                // flag is cleared below because the loop comes by again, and a second pass would
                // overwrite what was typed.
                copy_text(field(i).original, field(i).default_text, field(i).width);
            }
            flags_ &= ~RS_DEFAULTS;
        }
        // run_form sees one page and counts its fields from 0. With a first slot of 5, slot 7 goes
        // in as 2, and the index that comes back is turned into a slot again.
        int index = cur_ - first;
        key = run_form(t_ + first, index, e_.field_count[p], extra_check);
        cur_ = first + index;

        if (key == KEY_ALT_D || key == KEY_ALT_O) {
            for (int i = 0; i < count_; ++i) {
                screen_field& f = field(i);
                if (f.options & OPT_DISPLAY_ONLY) continue;
                if (key == KEY_ALT_D) {
                    copy_text(f.value, f.default_text, f.width);
                    // Changed means different from the original, not from the default, so a
                    // default equal to the starting value clears the bit.
                    if (std::strcmp(f.default_text, f.original) != 0)
                        f.state |= ST_CHANGED;
                    else
                        clear_bit(f.state, ST_CHANGED);
                } else {
                    copy_text(f.value, f.original, f.width);
                    clear_bit(f.state, ST_CHANGED);
                }
            }
            continue;
        }
        if (key == KEY_PGUP || key == KEY_PGDN) {
            // The page stays on the screen and marked as drawn, so the caller can run the screen
            // again without a redraw.
            if (flags_ & RS_RETURN_PAGE_KEYS) return key;
            int target;
            // Paging wraps around. With three pages PgDn leads from index 2 to 0 and PgUp from 0
            // to 2; with a single page the target is the same page and nothing is closed.
            if (key == KEY_PGUP)
                target = p > 0 ? p - 1 : last_page();
            else
                target = p + 1 < MAX_PAGES && e_.first_slot[p + 1] >= 0 ? p + 1 : 0;
            if (target != p) go_to(e_.first_slot[target], p);
            continue;
        }
        if (key == KEY_F10) {
            // All pages are checked, not just the one shown, so F10 may lead to a field on another
            // page.
            int stop = failing_field(extra_check);
            if (stop >= 0) {
                go_to(stop, p);
                continue;
            }
            break;
        }
        if (key == KEY_ESC) {
            int changed = -1;
            for (int i = 0; i < count_ && changed < 0; ++i)
                if (field(i).state & ST_CHANGED) changed = i;
            // With nothing changed Esc ends the run without a question.
            if (changed < 0) break;
            go_to(changed, p);
            // The question is asked over the changed field's page.
            if (!(page_state(p) & ST_PAGE_DRAWN)) draw_page(p);
            // After a no the form goes on at the changed field; after a yes the values of the run
            // are put back to their originals.
            if (!ask_yes_no(MSG_ESCAPE_CHANGED)) continue;
            for (int i = 0; i < count_; ++i) copy_text(field(i).value, field(i).original, field(i).width);
            break;
        }
        // Any other key goes to the caller with the page still visible but no longer marked, so
        // the next run draws it anew.
        clear_bit(page_state(p), ST_PAGE_DRAWN);
        return key;
    }
    if ((key == KEY_F10 && !(flags_ & RS_KEEP_AFTER_F10)) || (key == KEY_ESC && !(flags_ & RS_KEEP_AFTER_ESC)))
        close_page(p);
    // close_page has done this already if it was called. The line matters when a keep flag leaves
    // the page visible, as the next run must not take it for a standing page.
    clear_bit(page_state(p), ST_PAGE_DRAWN);
    return key;
}

}  // namespace

namespace {

// The cached screen whose table this is, from its first field: a pointer
// into the middle of a table would shift every page's first slot.
screen_cache_entry* owner_of(screen_field** fields) {
    screen_cache_entry* entry = fields ? find_screen_of_table(fields) : nullptr;
    if (!entry || entry->total_fields <= 0 || fields != entry->fields.data()) return nullptr;
    return entry;
}

}  // namespace

int run_screen(screen_field** fields, int start, int count, int flags) {
    make_base_window();
    if (!fields) return 0;
    screen_cache_entry* entry = owner_of(fields);
    // A table that doesn't belong to a cached screen is answered like Esc, so the caller sees a
    // run that was given up.
    if (!entry) return KEY_ESC;
    count = std::clamp(count, 0, static_cast<int>(entry->total_fields));
    // owner_of refuses screens without fields, so total_fields - 1 is at least 0 and clamp gets a
    // valid range.
    start = std::clamp(start, 0, entry->total_fields - 1);
    return ScreenRun(*entry, fields, count, flags).run(start);
}

// Draws the first page without running the form and then shows its fields. The run behind it still
// goes through start_fields, so the changed bits are cleared and the present values become the
// originals.
void redisplay_screen(screen_field** fields, int count, int flags) {
    if (run_screen(fields, 0, count, flags | RS_DISPLAY_ONLY) != 0) return;
    screen_cache_entry* entry = owner_of(fields);
    // A null table also gives 0 from run_screen and is stopped here.
    if (!entry) return;
    for (int i = 0; i < entry->field_count[0]; ++i) {
        screen_field& f = *fields[entry->first_slot[0] + i];
        kit_window_show(f.window);
        show_field(f, (f.options & OPT_DISPLAY_ONLY) ? kit::ATTR_LTXT : kit::ATTR_LDYNI);
    }
}

}  // namespace scr
