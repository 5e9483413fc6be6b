#include "screenlib/keyroutines.h"

#include "screenlib/help.h"

namespace scr {
namespace {

using namespace kit;

KeyRoutineState& state() {
    static KeyRoutineState s;
    return s;
}

// The last visible row and column of the event's window, window-relative:
// the text view's size when it shows a memory file, else the window's.
int last_visible_row(const KitWindow& w) {
    return w.view.mf ? w.view.rows - 1 : w.last_row - w.first_row;
}
int last_visible_col(const KitWindow& w) {
    return w.view.mf ? w.view.cols - 1 : w.last_col - w.first_col;
}

// Bottom flag of show_help for a key pressed on the window: a cursor row
// above the split row shows the help in the top window.
int bottom_flag_for(const KitEvent& ev) {
    return (ev.window && ev.window->cursor_row > HELP_SPLIT_ROW) ? 0 : 1;
}

}  // namespace

KeyRoutineState& key_routine_state() { return state(); }

void set_current_help_name(const char* name) {
    state().has_help_name = name != nullptr;
    state().help_name = name ? name : "";
}

const char* current_help_name() { return state().has_help_name ? state().help_name.c_str() : nullptr; }

int help_scroll_down(KitEvent& ev) {
    if (ev.window) kit_cursor_set(*ev.window, last_visible_row(*ev.window), ev.window->cursor_col);
    kit_view_line_down(ev);
    return 1;
}

int help_scroll_up(KitEvent& ev) {
    if (ev.window) kit_cursor_set(*ev.window, 0, ev.window->cursor_col);
    kit_view_line_up(ev);
    return 1;
}

int help_scroll_left(KitEvent& ev) {
    if (ev.window) kit_cursor_set(*ev.window, ev.window->cursor_row, 0);
    kit_view_column_left(ev);
    return 1;
}

int help_scroll_right(KitEvent& ev) {
    if (ev.window) kit_cursor_set(*ev.window, ev.window->cursor_row, last_visible_col(*ev.window));
    kit_view_column_right(ev);
    return 1;
}

int help_scroll_end(KitEvent& ev) {
    for (int i = 0; i < 3; ++i) kit_view_end_step(ev);
    kit_view_home_step(ev);
    return 1;
}

int help_scroll_home(KitEvent& ev) {
    for (int i = 0; i < 3; ++i) kit_view_home_step(ev);
    return 1;
}

int key_help_key(KitEvent& ev) {
    show_help("keys.hlp", bottom_flag_for(ev));
    return 1;
}

int field_help_key(KitEvent& ev) {
    show_help(current_help_name(), bottom_flag_for(ev));
    return 1;
}

int shell_key_action(KitEvent& ev) {
    run_dos_shell(ev.window);
    return 1;
}

}  // namespace scr
