// The kit's key tables: keys bound to routines that the viewer and the pick
// menus call back, the kit's routines to bind, and the viewer loop. Part of
// the kit's interface (kit/kit.h).
#pragma once

#include <vector>

#include "kit/keys.h"
#include "kit/memfiles.h"
#include "kit/windows.h"

namespace kit {

// ---------------------------------------------------------------- key tables

constexpr int KIT_KEY_DEFAULT = 0x1002;  // binding for every key not bound otherwise
constexpr int KIT_EVENT_SELECT = 32001;  // a run ended with a choice (Enter)
constexpr int KIT_EVENT_ESC = 32002;     // a run ended with Esc

struct KitPickMenu;

// What a key routine gets: the key, the window the key was pressed on, the
// pick menu when the run is one, and the code that ends the run.
struct KitEvent {
    int key = 0;
    KitWindow* window = nullptr;
    KitPickMenu* menu = nullptr;
    int code = 0;  // set by a routine that ends the run
};

// A key routine returns 1 to go on reading keys, 0 to end the run (with
// event.code saying why).
using KitKeyAction = int (*)(KitEvent&);

struct KitKeyBinding {
    int key = 0;
    KitKeyAction action = nullptr;
};
struct KitKeyTable {
    int size = 0;  // entries it can hold
    std::vector<KitKeyBinding> bindings;
};

// A table of `size` entries (nullptr when size < 1 or memory runs out).
KitKeyTable* kit_key_table_create(int size);
// Binds the key (or KIT_KEY_DEFAULT) to the routine; binding a key again
// replaces its routine. 0 when the table is full or null.
int kit_key_bind(KitKeyTable* table, int key, KitKeyAction action);
void kit_key_table_free(KitKeyTable* table);
// The kit's current key table, which the viewer and pick menus run on.
KitKeyTable* kit_key_table_current();
void kit_key_table_set(KitKeyTable* table);

// Makes a table current for a scope and puts back the table that was current
// on every end of the scope (a throw included), so a run inside a run (help
// inside a menu inside a form) leaves the outer run's keys in place.
class ScopedKeyTable {
public:
    explicit ScopedKeyTable(KitKeyTable* table) : kept_(kit_key_table_current()) { kit_key_table_set(table); }
    ~ScopedKeyTable() { kit_key_table_set(kept_); }
    ScopedKeyTable(const ScopedKeyTable&) = delete;
    ScopedKeyTable& operator=(const ScopedKeyTable&) = delete;

private:
    KitKeyTable* kept_;
};
// The routine bound to the key in the table (its default when the key is not
// bound), or nullptr.
KitKeyAction kit_key_lookup(const KitKeyTable* table, int key);

// Kit routines to bind. Views: they move the window cursor and scroll the
// window's view (or move a pick menu's choice).
int kit_view_line_up(KitEvent& ev);      // cursor up a row; at the top row the view scrolls
int kit_view_line_down(KitEvent& ev);    // cursor down; at the last visible row it scrolls
int kit_view_column_left(KitEvent& ev);  // the same sideways
int kit_view_column_right(KitEvent& ev);
int kit_view_page_up(KitEvent& ev);    // the view up by its rows (not above row 0)
int kit_view_page_down(KitEvent& ev);  // the view down by its rows (not past the end)
// Home and End go one step further at each call, taking the first step that
// changes something: first (last) column, then top (bottom) row of the window,
// then top (end) of the text.
int kit_view_home_step(KitEvent& ev);
int kit_view_end_step(KitEvent& ev);
int kit_key_escape(KitEvent& ev);  // ends the run with KIT_EVENT_ESC
int kit_key_select(KitEvent& ev);  // ends the run with KIT_EVENT_SELECT
int kit_key_beep(KitEvent& ev);    // a short tone; goes on
// In a pick menu with KIT_PICK_LETTERS it moves the choice to the row whose
// first non-blank character is the key (any case); otherwise nothing. Goes on.
int kit_key_default_action(KitEvent& ev);

// Runs the kit's viewer on a window with an attached memory file: shows the
// window if it is not shown, draws the view, then reads keys and calls the
// current key table's routines until one ends the run; hides the window and
// returns the event code (KIT_EVENT_ESC ...). Without a key table, Esc ends.
int kit_run_viewer(KitWindow& w);

}  // namespace kit
