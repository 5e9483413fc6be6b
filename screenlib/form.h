// The form runner and the field editor.
//
// run_form runs one page of a screen: it draws the page's fields, moves the
// operator from field to field, edits each editable one with edit_field,
// checks the page before it is left and returns the key that ended it.
// edit_field edits one field in its one-row window (overwrite and insert
// typing, cursor keys, resets, help, key help, the DOS shell, the field's
// choice list), then checks the text and stores it as the field's value.
#pragma once

#include "screenlib/fields.h"

namespace scr {

// Display-only fields are drawn in kit::ATTR_LTXT, the field being edited in
// kit::ATTR_LDYNA, the others in kit::ATTR_LDYNI.

inline constexpr const char* MSG_ENTRY_REQUIRED = "Entry required";

// Directions of nearest_field.
enum { NEAREST_UP = 1, NEAREST_DOWN = 2, NEAREST_LEFT = 3, NEAREST_RIGHT = 4 };

// Runs the page (count fields from fields[0]) from the field at index; the
// field the operator was on is left in index. extra_check: whether the
// fields' extra check routines run in the page check.
int run_form(screen_field** fields, int& index, int count, int extra_check);

// Edits the field; the key that ended the edit.
int edit_field(screen_field& field);

// The check of a field's value before its page or screen is left: a blank
// required field gets "Entry required" as its pending message (shown when
// its edit starts), any other value goes through check_field. 1 passed.
int value_passes(screen_field& field, int extra_check);

// Writes the field's value into its window in the attribute, justified as
// the stored value (show_field) or as the editor shows it
// (show_active_field). Both use the edit copy as their work buffer.
void show_field(screen_field& field, int attr);
void show_active_field(screen_field& field, int attr);

// The field to move to from current in the direction (NEAREST_*).
int nearest_field(screen_field* const* fields, int count, int current, int direction);

// At the window's cursor column c: mode 1 opens a blank (the last
// character is lost), mode 0 deletes the character (a blank comes in at the
// last column); the copy is written again and the cursor stays.
void edit_insert_char(char* edit, int last_col, kit::KitWindow& window, int mode);

// 1 when the key ends the editor's first-key state (editing keys, keys that
// leave and every field character); F8 and Alt-K, for example, leave it.
int is_edit_key(int key);

}  // namespace scr
