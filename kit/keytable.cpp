// Key tables: key codes bound to routines that the kit calls back.
#include <new>

#include "kit/kit.h"
#include "kit/runs.h"
#include "kit/state.h"

namespace kit {

// Binds key codes to routines and runs the loop that reads keys and calls them. The caller
// creates, fills and frees a table, while the shared state holds just a pointer to the current
// one. A routine's return value decides whether the loop goes on, and the code it leaves in the
// event becomes the run's result.
KitKeyTable* kit_key_table_create(int size) {
    if (size < 1) return nullptr;
    auto* t = new (std::nothrow) KitKeyTable;
    if (!t) return nullptr;
    t->size = size;
    return t;
}

int kit_key_bind(KitKeyTable* table, int key, KitKeyAction action) {
    if (!table) return 0;
    // Searched before the size check, so a full table still accepts a new routine for a key it
    // already holds.
    for (auto& b : table->bindings)
        if (b.key == key) {
            b.action = action;
            return 1;
        }
    if (static_cast<int>(table->bindings.size()) >= table->size) return 0;
    table->bindings.push_back({key, action});
    return 1;
}

void kit_key_table_free(KitKeyTable* table) {
    // Keeps the shared state from pointing at freed memory.
    if (state().current_table == table) state().current_table = nullptr;
    delete table;
}

KitKeyTable* kit_key_table_current() { return state().current_table; }

void kit_key_table_set(KitKeyTable* table) { state().current_table = table; }

KitKeyAction kit_key_lookup(const KitKeyTable* table, int key) {
    if (!table) return nullptr;
    KitKeyAction fallback = nullptr;
    for (const auto& b : table->bindings) {
        if (b.key == key) return b.action;
        // Only remembered, since an exact binding may still follow.
        if (b.key == KIT_KEY_DEFAULT) fallback = b.action;
    }
    return fallback;
}

int run_on_key_table(KitWindow& window, KitPickMenu* menu, bool enter_selects) {
    for (;;) {
        int key = kit_read_key();
        // Fetched anew for each key, so a routine that changes the current table affects the next
        // key.
        KitKeyTable* table = kit_key_table_current();
        if (!table) {
            if (key == KEY_ESC) return KIT_EVENT_ESC;
            if (enter_selects && key == KEY_ENTER) return KIT_EVENT_SELECT;
            continue;
        }
        KitKeyAction action = kit_key_lookup(table, key);
        if (!action) continue;
        KitEvent ev;
        ev.key = key;
        ev.window = &window;
        ev.menu = menu;
        if (!action(ev)) return ev.code;
    }
}

int kit_key_escape(KitEvent& ev) {
    ev.code = KIT_EVENT_ESC;
    return 0;
}

int kit_key_select(KitEvent& ev) {
    ev.code = KIT_EVENT_SELECT;
    return 0;
}

int kit_key_beep(KitEvent&) {
    kit_tone(250, 10);
    return 1;
}

}  // namespace kit
