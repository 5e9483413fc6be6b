// The screen runner: a loaded screen shown page by page in one of five page
// windows, each page handed to the form runner, and the keys that end a page
// acted on (page changes, resets, the final check on F10, the question before
// an Esc that would lose changes). Titles and labels are written on the base
// window, a full-screen window defined once for the run.
#pragma once

#include <array>
#include <string>

#include "kit/kit.h"
#include "screenlib/fields.h"

namespace scr {

// Flags of run_screen.
constexpr int RS_DEFAULTS = 0x0001;          // every field starts from its default
constexpr int RS_KEEP_AFTER_F10 = 0x0002;    // the page stays when F10 ends the screen
constexpr int RS_RETURN_PAGE_KEYS = 0x0004;  // PgUp and PgDn end the screen and are returned
constexpr int RS_NO_TITLE = 0x0008;          // no kit title on the page window
constexpr int RS_KEEP_AFTER_ESC = 0x0010;    // the page stays when Esc ends the screen
constexpr int RS_NO_EXTRA_CHECK = 0x0020;    // the page checks skip the extra check routines
constexpr int RS_DISPLAY_ONLY = 0x8000;      // draw the start field's page and return 0

inline constexpr const char* MSG_ESCAPE_CHANGED = "Field has been changed.  Do you still want to escape ?";

// The base and page windows are drawn in kit::ATTR_LTXT, page borders in
// kit::ATTR_LBDR.
constexpr int PAGE_WINDOWS = 5;

// One page-window record with the place its page's title was written at
// (row -1: no title written there).
struct PageWindow {
    kit::KitWindow window;
    int title_row = -1;
    int title_col = 0;
    std::string title;
    // The screen whose page was drawn in it last (file -1: none).
    int file = -1;
    int screen = -1;
};

struct ScreenRunState {
    bool base_made = false;
    kit::KitWindow base;
    std::array<PageWindow, PAGE_WINDOWS> pages;
    int page_index = -1;  // record of the screen drawn last; -1 before the first
};

// Runs the screen that owns the field table (as setup_screen handed it out)
// from the start field, over count fields: the key that ended it (F10 after
// the whole screen passed its checks, Esc, PgUp and PgDn with
// RS_RETURN_PAGE_KEYS, and the Alt and Shift keys the fields let end their
// edit), or 0 with RS_DISPLAY_ONLY. Without a table it only makes the base
// window (0). A table no cached screen owns (or a pointer into the middle
// of one) gives 27 at once, drawing nothing.
int run_screen(screen_field** fields, int start, int count, int flags);

// Shows page 1 of the screen that owns the table, not edited, with the
// values of its fields.
void redisplay_screen(screen_field** fields, int count, int flags);

// Takes the page of the record off the screen: hides the window, blanks its
// title where it was written (title flag 0: above the page, outside the
// window) and clears the key-help line.
void close_page_window(PageWindow& page, int title_flag, kit::KitWindow& base);

// The module's state, so a test can start from a fresh one.
ScreenRunState& screen_run_state();
void reset_screen_run_state();

// Defines and shows the base window the first time (whole screen, attribute
// 43, no border, without blanking rows behind its texts and without a copy of
// what lay under it); later calls do nothing. Whichever comes first, the
// library's set-up or a run of a screen, makes it.
void make_base_window();
kit::KitWindow& base_window();

}  // namespace scr
