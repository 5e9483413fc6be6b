// The library's routines for kit key tables: the help window's scrolling keys
// (bound by show_help) and the key help, help and DOS shell keys that the
// print queue program's menus bind to Alt-K, Alt-H and Alt-X. Each returns 1,
// so the kit goes on reading keys.
#pragma once

#include <string>
#include <utility>

#include "kit/kit.h"

namespace scr {

int help_scroll_down(kit::KitEvent& ev);
int help_scroll_up(kit::KitEvent& ev);
int help_scroll_left(kit::KitEvent& ev);
int help_scroll_right(kit::KitEvent& ev);
int help_scroll_end(kit::KitEvent& ev);
int help_scroll_home(kit::KitEvent& ev);

int key_help_key(kit::KitEvent& ev);      // show_help "keys.hlp"
int field_help_key(kit::KitEvent& ev);    // show_help of the current help name
int shell_key_action(kit::KitEvent& ev);  // run_dos_shell for the event's window

// Cursor rows above this one show the help in the top window, the others in
// the bottom one.
constexpr int HELP_SPLIT_ROW = 12;

// The current help name that field_help_key shows; none at start.
struct KeyRoutineState {
    bool has_help_name = false;
    std::string help_name;
};
KeyRoutineState& key_routine_state();

// A name, or null for none.
void set_current_help_name(const char* name);
// The name, or null when there is none.
const char* current_help_name();

// Sets the current help name (or none) for a scope and puts back the one
// before on every end of the scope.
class ScopedHelpName {
public:
    explicit ScopedHelpName(const char* name) : kept_(key_routine_state()) { set_current_help_name(name); }
    ~ScopedHelpName() { key_routine_state() = std::move(kept_); }
    ScopedHelpName(const ScopedHelpName&) = delete;
    ScopedHelpName& operator=(const ScopedHelpName&) = delete;

private:
    KeyRoutineState kept_;
};

}  // namespace scr
