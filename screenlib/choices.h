// A field's choice list: drawn in its own bordered window with the current
// choice highlighted, taken down again, and matched against a typed text.
//
// Rows: with a data column the first data value stands at column 0 and the
// text at column data width + 1; without one the text at column 0. Rows are
// drawn on blanks of attribute 43, data values in 44, texts in 43; the
// highlighted row's data value in 16, or its text in 50 without data.
#pragma once

#include <cstdint>

#include "screenlib/fields.h"

namespace scr {

// What an editor keeps of an open list.
struct choice_list_state {
    std::int16_t open = 0;        // the list is on the screen
    std::int16_t current = 0;     // highlighted choice
    std::int16_t cursor_row = 0;  // its row in the window
    std::int16_t last_row = 0;    // rows the window shows on the screen, less one
    std::int16_t last_index = 0;  // choices less one
};

// Shows the list with choice 0 highlighted. "Inconsistent number of data
// choices in .DSC file" when some C line never came, "set window error" when
// the window cannot be shown; the list then stays closed.
void open_choice_list(choice_window& cw, choice_list_state& st);

// Draws the choices from first_index on, from first_row on, as many as the
// window shows, and highlights the first.
void draw_choice_list(int first_index, int first_row, choice_window& cw);
void show_choice_selected(int index, int row, choice_window& cw);
void show_choice_normal(int index, int row, choice_window& cw);

// 1 when a list was open and is now taken down (what lay under it comes
// back), else 0.
int close_choice_list(std::int16_t& open, choice_window& cw);

// Matches the field's edit text against its choices (text, then data
// values, trailing blanks ignored, A to Z in any case). A match puts the
// choice's text in the edit text, blank-padded to the window width, and sets
// the chosen index; a blank text chooses none. 1 accepted (the list is
// taken down); 0 refused: "Entry must exist in choice help list", the list
// open, the cursor at the field's start. Without a list, 1.
int match_choice(screen_field& field, choice_window* cw, choice_list_state& st);

// The same on another text of the field's width + 1 bytes (check_field's).
int match_choice_text(screen_field& field, char* text, choice_window* cw, choice_list_state& st);

}  // namespace scr
