// The kit's pick menus: a window of choices from a memory file. Part of the
// kit's interface (kit/kit.h).
#pragma once

#include "kit/keytables.h"
#include "kit/memfiles.h"
#include "kit/windows.h"

namespace kit {

// ---------------------------------------------------------------- pick menus

constexpr unsigned KIT_PICK_HIGHLIGHT = 0x0001;  // the current row is drawn in the highlight attribute
constexpr unsigned KIT_PICK_LETTERS = 0x0004;    // a key equal to a row's first non-blank character
                                                 // (any case) moves the choice there

// A pick menu: a window of one row a choice showing the rows of a memory
// file (each row drawn as a blank and the row's text), with the current
// choice highlighted.
struct KitPickMenu {
    KitWindow window;
    KitMemFile* mf = nullptr;  // not owned
    int count = 0;             // number of choices
    int current = 0;           // row of the current choice (0 = first)
    int highlight_attr = 16;
    unsigned options = 0;
};

// A pick menu at (row, col) with `count` rows and `width` columns, the given
// border and title (either may be null), its rows from the memory file. The
// window has attribute code 0 until the caller stores one. nullptr when
// memory runs out or the arguments are bad.
KitPickMenu* kit_pick_menu_define(int row, int col, int count, int width, const KitBorder* border, const char* title,
                                  KitMemFile* mf);
// Shows the menu's window and draws its rows.
int kit_pick_menu_show(KitPickMenu* pm);
// Shows it if needed, makes `start` the current row and reads keys through
// the current key table until a routine ends the run; returns the event code
// (KIT_EVENT_SELECT, KIT_EVENT_ESC). The menu stays on the screen.
int kit_pick_menu_run(KitPickMenu* pm, int start);
int kit_pick_menu_hide(KitPickMenu* pm);
void kit_pick_menu_free(KitPickMenu* pm);

}  // namespace kit
