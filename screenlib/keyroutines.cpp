#include "screenlib/keyroutines.h"

#include "screenlib/help.h"

namespace scr {
namespace {

using namespace kit;

KeyRoutineState& state() {
    static KeyRoutineState s;
    return s;
}

// Bottom flag of show_help for a key pressed on the window: a cursor row
// above the split row shows the help in the top window.
int bottom_flag_for(const KitEvent& ev) { return (ev.window && ev.window->cursor_row > HELP_SPLIT_ROW) ? 0 : 1; }

}  // namespace

KeyRoutineState& key_routine_state() { return state(); }

void set_current_help_name(const char* name) {
    state().has_help_name = name != nullptr;
    state().help_name = name ? name : "";
}

const char* current_help_name() { return state().has_help_name ? state().help_name.c_str() : nullptr; }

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
