// The kit's own part of its runs on the current key table (the viewer and
// the pick menus): the key loop they share, and the pick-menu step that the
// view routines take on a menu.
#pragma once

#include "kit/keytables.h"
#include "kit/pickmenus.h"

namespace kit {

// Reads keys and calls the current key table's routine for each (the table
// is looked up again at every key, a routine may change it) with an event on
// the window and the menu (may be null), until a routine ends the run: its
// event code. While no table is current, Esc ends the run with
// KIT_EVENT_ESC, Enter with KIT_EVENT_SELECT when enter_selects, and other
// keys are passed over.
int run_on_key_table(KitWindow& window, KitPickMenu* menu, bool enter_selects);

// Makes row the current choice (clamped) and redraws the old and new rows.
void pick_menu_move(KitPickMenu* pm, int row);

}  // namespace kit
