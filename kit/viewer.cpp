// The viewer loop: a window's view of its memory file run on the current
// key table.
#include "kit/state.h"

namespace kit {

int kit_run_viewer(KitWindow& w) {
    if (!w.shown) kit_window_show(w);
    if (w.view.mf) kit_mf_show(w, w.view.top, w.view.left);
    kit_cursor_restore(w);
    int code = 0;
    for (;;) {
        int key = kit_read_key();
        KitKeyTable* table = kit_key_table_current();
        if (!table) {
            if (key == KEY_ESC) {
                code = KIT_EVENT_ESC;
                break;
            }
            continue;
        }
        KitKeyAction action = kit_key_lookup(table, key);
        if (!action) continue;
        KitEvent ev;
        ev.key = key;
        ev.window = &w;
        if (!action(ev)) {
            code = ev.code;
            break;
        }
    }
    kit_window_hide(w);
    return code;
}

}  // namespace kit
