// The library's routines for kit key tables: the key help, help and DOS shell
// keys that the print queue program's menus bind to Alt-K, Alt-H and Alt-X.
// Each returns 1, so the kit goes on reading keys. (The help window's own
// scrolling keys are in help.h.)
#pragma once

#include <string>

#include "kit/kit.h"

namespace scr {

int key_help_key(kit::KitEvent& ev);      // show_help "keys.hlp"
int field_help_key(kit::KitEvent& ev);    // show_help of the current help name
int shell_key_action(kit::KitEvent& ev);  // run_dos_shell for the event's window

// Cursor rows above this one show the help in the top window, the others in
// the bottom one.
constexpr int HELP_SPLIT_ROW = 12;

// The current help name that field_help_key shows; none at start. Only the
// print queue program's menus set it, and it stays after the menu.
struct KeyRoutineState {
    bool has_help_name = false;
    std::string help_name;
};
KeyRoutineState& key_routine_state();

// A name, or null for none.
void set_current_help_name(const char* name);
// The name, or null when there is none.
const char* current_help_name();

}  // namespace scr
