// The file selector's two screens (screen file i_scr999.dsc): path, pattern
// and action letter, D (load) and R (remove) on screen 1, S (select) and D
// (deselect) on screen 2. The tables and what was typed live in the
// selector's state (selectorstate.h).
#pragma once

#include <string>

#include "screenlib/fields.h"

namespace scr {

// Sets the field's value to the text, left-justified, cut right after it: 0;
// a text wider than the field leaves width asterisks and gives -1.
int set_window_text(screen_field& field, const char* text);

// The field's value without its trailing blanks.
std::string selector_field_text(const screen_field& f);

// Loads screens 2 and 1 and fills their fields: 0, or setup_screen's
// negative result (-1 too for a screen of fewer than three fields).
int setup_selector_screens(const char* path);

// Runs the current screen from the start field: the key it ended with.
int run_selector_screen();

// Checks the values of the screen that ran: true with path, pattern and
// action stored; false after the message, with the start field set.
bool check_selector_entry();

}  // namespace scr
